// Dynamics: the owned blur kept in step with Radius, the tile margin, neutral settings,
// and the render against the kernel over a blurred copy.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModDynamics.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

using namespace tonetest;

namespace {
// Reads the first entry of the owned blur, the one that has to mirror Radius, so the tests can
// tell whether the two have come apart.
float blurAmount(const ImageModDynamics& d)
{
    return floatParameterValue(*d.blurMod()->parameterAt(0));
}
} // namespace

TEST(Dynamics, EntriesAndTheOwnedBlur)
{
    // createInstance gives an effect at its default settings, so the 10, 20 and 1 passed here must
    // not show up in the checks below.
    std::unique_ptr<ImageMod> made(ImageModDynamics(10, 20, 1).createInstance());
    ImageModDynamics& d = static_cast<ImageModDynamics&>(*made);
    EXPECT_STREQ(d.name.c_str(), "Dynamics");
    ASSERT_EQ(d.parameterCount(), 3);
    EXPECT_EQ(floatParameterValue(*d.parameterAt(0)), 0.0f);
    EXPECT_EQ(floatParameterValue(*d.parameterAt(1)), 50.0f);
    EXPECT_EQ(d.parameterAt(2)->asChoice()->selectedIndex, 0);
    EXPECT_EQ(blurAmount(d), 50.0f);
    EXPECT_EQ(d.blurMod()->method(), 0);
    EXPECT_EQ(floatParameterValue(*d.blurMod()->parameterAt(1)), 100.0f);

    // This writes the entry's value directly, and parameterChanged then hands the new Radius to
    // the blur. It has to do so whichever index it is given.
    d.parameterAt(1)->asFloat()->value = 30.0f;
    d.parameterChanged(0); // any index
    EXPECT_EQ(blurAmount(d), 30.0f);

    // Unlike createInstance, clone keeps the settings, and the copy's own blur must come out at 80
    // rather than at the default 50.
    ImageModDynamics other(0, 80, 0);
    std::unique_ptr<ImageMod> clone(other.clone());
    EXPECT_EQ(blurAmount(static_cast<ImageModDynamics&>(*clone)), 80.0f);

    d.parameterAt(1)->ensureChoice(); // no Float: the blur gets 0
    d.parameterChanged(1);
    EXPECT_EQ(blurAmount(d), 0.0f);
}

TEST(Dynamics, TileMarginIsTheGaussianBlursMargin)
{
    ImageModDynamics d(40, 50, 0);
    // ceil(4000 x 50 x 50 x 2e-6 x 1.5) = 30; four times that at twice the radius.
    EXPECT_EQ(d.tileMargin(4000, 3000, 1.0f), 30);
    // Radius enters the margin squared: 4000 x 100 x 100 x 2e-6 = 80, and 80 x 1.5 = 120.
    d.parameterAt(1)->asFloat()->value = 100.0f;
    d.parameterChanged(1);
    EXPECT_EQ(d.tileMargin(4000, 3000, 1.0f), 120);
    EXPECT_EQ(d.tileMargin(4000, 3000, 1.0f), d.blurMod()->tileMargin(4000, 3000, 1.0f));
}

TEST(Dynamics, NeutralCases)
{
    ByteImage input = randomByteImage(24, 18, 3);
    {
        ImageModDynamics d(0, 50, 0); // Amount 0
        ByteImage im(input);
        d.render8(im, nullptr);
        EXPECT_TRUE(sameSamples(im, input));
    }
    {
        ImageModDynamics d(60, 0, 1); // Radius 0, Luminance: every luma is its own mean
        FloatImage f = toFloat(input);
        FloatImage before(f);
        d.renderFloat(f, nullptr);
        // This path does arithmetic on every sample even when the result is neutral, so it is held
        // to a tolerance, while the 8-bit cases around it compare exactly.
        for (size_t i = 0; i < f.sampleCount(); ++i)
            ASSERT_NEAR(f.data[i], before.data[i], 1e-3f);
    }
    {
        ImageModDynamics d(60, 0, 0); // Radius 0, Overlay still raises contrast
        ByteImage im(input);
        d.render8(im, nullptr);
        EXPECT_FALSE(sameSamples(im, input));
    }
    {
        // Amount and Radius are both well away from neutral here, so only the zero mask strength
        // can leave the image unchanged.
        ImageModDynamics d(60, 40, 0);
        TestMask zero(0.0f);
        ApplyContext c;
        c.mask = &zero;
        ByteImage im(input);
        d.render8(im, &c);
        EXPECT_TRUE(sameSamples(im, input));
    }
}

// The 40 x 30 image is rendered with the geometry of an 800 x 600 output, and the blur radius must
// follow that output size, not the size of the image in hand.
TEST(Dynamics, RenderIsTheKernelOverTheFramesBlur)
{
    ByteImage input = randomByteImage(40, 30, 3);
    RenderGeometry g;
    g.outputWidth = 800;
    g.outputHeight = 600;
    ApplyContext c;
    c.geometry = &g;
    for (int method : {0, 1}) {
        ImageModDynamics d(70, 60, method);
        FloatImage f = toFloat(input);
        FloatImage blurred(f);
        // The kernel needs the blurred samples beside the unblurred ones, so the blur runs on a
        // separate copy, and both copies are taken before renderFloat overwrites f.
        blurred.blur(0, d.blurMod()->blurRadius(800, 600), 1.0f);
        FloatImage expected(f);
        // Amount 70 reaches the kernel as the fraction 0.7.
        for (int y = 0; y < expected.height; ++y)
            dynamicsRowFloat(expected, blurred, y, 0.7f, method, nullptr);
        d.renderFloat(f, &c);
        EXPECT_TRUE(sameSamples(f, expected)) << method;
    }
}

TEST(Dynamics, AmountsOutsideTheirLimitsAreHeldToThem)
{
    ByteImage input = randomByteImage(20, 16, 3);
    ImageModDynamics atLimit(100, 40, 1);
    ByteImage expected(input);
    atLimit.render8(expected, nullptr);
    ImageModDynamics wild(100, 40, 1);
    // The value is set on the entry after construction, so the limit has to hold when rendering:
    // 1e9 must give the same bytes as 100.
    wild.parameterAt(0)->asFloat()->value = 1e9f;
    ByteImage im(input);
    wild.render8(im, nullptr);
    EXPECT_TRUE(sameSamples(im, expected));
    // Both values count as Amount 0 and leave the image alone. NaN compares false with everything,
    // so a limit built from plain comparisons can let it through.
    for (float v : {-50.0f, std::nanf("")}) {
        wild.parameterAt(0)->asFloat()->value = v;
        FloatImage f = toFloat(input);
        FloatImage before(f);
        wild.renderFloat(f, nullptr);
        EXPECT_TRUE(sameSamples(f, before)) << v;
    }
}

// The exact quotients would be 60, 51 and 80 frames, but the truncated results are 59, 50 and 79,
// so rounding instead of truncating would break these periods.
TEST(Dynamics, HoverAnimators)
{
    // "Amount" 0 75 0 over 3 s, "Radius" 30 60 over 2.55 s, "Method" 0 1 over 4 s, in frames
    // of 0.05 s truncated.
    ImageModDynamics d(0, 50, 0);
    struct Case {
        int entry;
        std::vector<float> keys;
        int period;
    } cases[] = {{0, {0, 75, 0}, 59}, {1, {30, 60}, 50}, {2, {0, 1, 1}, 79}}; // a choice holds its last option once more
    ASSERT_EQ(d.animators.count, 3);
    for (int i = 0; i < 3; ++i) {
        const auto* a = static_cast<const ImageModVarAnimatorFloat*>(d.animators[i]);
        EXPECT_EQ(a->target(), d.parameterAt(cases[i].entry)) << i;
        EXPECT_EQ(a->period, cases[i].period) << i;
        // The key count is asserted first because the loop below indexes the expected keys by the
        // animator's own count.
        ASSERT_EQ(a->keys.count, int(cases[i].keys.size())) << i;
        for (int k = 0; k < a->keys.count; ++k)
            EXPECT_FLOAT_EQ(a->keys[k], cases[i].keys[size_t(k)]) << i;
    }
}
