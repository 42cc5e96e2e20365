/*
 * Renders flares over black or plain images and checks the effect's axis angle, its elements and
 * its limits. The handle position sets the axis relative to the frame's centre, and a render
 * leaves the angle it used in lastAngle, so the angle checks must render first. The integer part
 * of the variation chooses the elements and the fraction turns only their hue. Version 1 reads the
 * handle in pixels and version 2 in fractions of the frame, which the helper leaves to its caller.
 */
#include "mods/photographic/ImageModLensFlare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mods/ImageModVarAnimator.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

std::unique_ptr<ImageModLensFlare> flare(float amount, float variation, float hx, float hy, int version = 2)
{
    auto mod = std::make_unique<ImageModLensFlare>(amount, version);
    mod->parameterAt(1)->asFloat()->value = variation;
    ImageModVariableDataPixel* handle = mod->parameterAt(2)->asPixel();
    handle->points.items[0].x = hx;
    handle->points.items[0].y = hy;
    return mod;
}

// On black, a sample above 0 is light added by the flare, which lets a test find the lit pixels.
FloatImage black(int w, int h)
{
    FloatImage image(w, h, 3);
    image.setAllSamples(0.0f);
    return image;
}

FloatImage rendered(ImageModLensFlare& mod, const FloatImage& input)
{
    FloatImage image(input);
    mod.renderFloat(image, nullptr);
    return image;
}

TEST(ImageModLensFlare, AmountZeroLeavesTheImage)
{
    auto mod = flare(0.0f, 3.0f, 0.2f, 0.3f);
    const FloatImage input = toFloat(randomByteImage(60, 40, 3, 1));
    EXPECT_TRUE(sameSamples(rendered(*mod, input), input));
}

TEST(ImageModLensFlare, TheAxisAngle)
{
    // A handle at the frame's centre: the axis has no length and the angle is 180.
    auto centre = flare(1.0f, 2.0f, 0.5f, 0.5f);
    rendered(*centre, black(100, 60));
    EXPECT_EQ(centre->lastAngle, 180.0f);
    // At (0, 0) version 1 (pixels) and version 2 (fractions) both mean the top-left corner.
    const float expected = -float(std::acos(50.0 / std::sqrt(50.0 * 50.0 + 30.0 * 30.0)) * 57.295779513082195);
    for (const int version : {1, 2}) {
        auto corner = flare(1.0f, 2.0f, 0.0f, 0.0f, version);
        const FloatImage out = rendered(*corner, black(100, 60));
        EXPECT_FLOAT_EQ(corner->lastAngle, expected) << version;
        EXPECT_FALSE(sameSamples(out, black(100, 60))) << version;
    }
    // Version 2 at (1, 1) is the bottom-right corner: the axis points up and left.
    auto far = flare(1.0f, 2.0f, 1.0f, 1.0f, 2);
    rendered(*far, black(100, 60));
    EXPECT_NEAR(far->lastAngle, 180.0f + expected, 1e-3f);
}

TEST(ImageModLensFlare, TheFractionOfVariationOnlyTurnsTheHue)
{
    // The same integer part: the same elements at the same places, in other colours.
    auto a = flare(1.0f, 11.0f, 0.15f, 0.2f), b = flare(1.0f, 11.75f, 0.15f, 0.2f);
    // A separate effect with the same values shows that the picture comes from the entries and not
    // from the object.
    auto again = flare(1.0f, 11.0f, 0.15f, 0.2f);
    const FloatImage base = black(160, 100);
    const FloatImage ra = rendered(*a, base), rb = rendered(*b, base);
    EXPECT_TRUE(sameSamples(ra, rendered(*again, base)));
    EXPECT_FALSE(sameSamples(ra, rb));
    int lit = 0;
    for (int i = 0; i < 160 * 100; ++i) {
        const bool litA = ra.data[i * 3] > 0 || ra.data[i * 3 + 1] > 0 || ra.data[i * 3 + 2] > 0;
        const bool litB = rb.data[i * 3] > 0 || rb.data[i * 3 + 1] > 0 || rb.data[i * 3 + 2] > 0;
        ASSERT_EQ(litA, litB) << i;
        lit += litA;
    }
    // Two black pictures would pass the pixel comparison too, so some light is required.
    EXPECT_GT(lit, 0);
    // Another integer part gives other elements.
    auto c = flare(1.0f, 12.0f, 0.15f, 0.2f);
    EXPECT_FALSE(sameSamples(ra, rendered(*c, base)));
}

TEST(ImageModLensFlare, EightBitSaturatesAndTinyPicturesRender)
{
    ByteImage white(80, 50, 3);
    for (size_t i = 0; i < white.sampleCount(); ++i)
        white.data[i] = 240;
    auto mod = flare(1.0f, 5.0f, 0.1f, 0.1f);
    ByteImage out(white);
    mod->render8(out, nullptr);
    bool reached = false;
    for (size_t i = 0; i < out.sampleCount(); ++i) {
        // A byte that wrapped would fall below its start: 240 + 20 would be stored as 4.
        ASSERT_GE(out.data[i], 240);
        reached |= out.data[i] == 255;
    }
    EXPECT_TRUE(reached);
    for (const int size : {1, 2, 3, 5}) {
        FloatImage tiny = toFloat(randomByteImage(size, size, 3, 2));
        // 1e30 does not fit a 32-bit integer and NaN has no integer part, yet both must give
        // samples in range. NaN samples would fail the check, since both comparisons are then
        // false.
        for (const float v : {0.0f, 7.0f, 1e30f, NAN}) {
            auto m = flare(1.0f, v, 0.3f, 0.6f);
            FloatImage image(tiny);
            m->renderFloat(image, nullptr);
            for (size_t i = 0; i < image.sampleCount(); ++i)
                ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f);
        }
    }
}

TEST(ImageModLensFlare, VersionsAndEntries)
{
    ImageModLensFlare mod;
    EXPECT_EQ(mod.version, 2);
    EXPECT_EQ(mod.parameterAt(2)->controlStyle, 14);
    // The handle's control style follows the version, 14 for version 2 and 13 for version 1, and a
    // new instance must be made with the matching pair.
    mod.setVersion(1);
    EXPECT_EQ(mod.parameterAt(2)->controlStyle, 13);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1);
    EXPECT_EQ(fresh->parameterAt(2)->controlStyle, 13);
    EXPECT_TRUE(mod.dependsOnFraming());
    ASSERT_EQ(mod.animators.count, 2);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[0])->period, 149);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[1])->period, 25);
}

} // namespace
