// The Blur effect: entries, radius and tile margin, mix, masks and unclamped values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/photographic/ImageModBlur.h"
#include "tests/support/PatternedImage.h"

namespace {

// The caller owns the returned image. The second argument of fillPatterned is fixed at 11, so
// callers choose only the sample type, the size and the channels.
template <typename T>
std::unique_ptr<ImageBuffer<T>> patterned(int w, int h, int ch)
{
    std::unique_ptr<ImageBuffer<T>> im(new ImageBuffer<T>(w, h, ch));
    testsupport::fillPatterned(*im, 11);
    return im;
}

// The sample counts are compared first so that std::equal never reads past the shorter buffer.
// Width and height are not compared: 9 x 5 and 5 x 9 with equal channels can count as the same. A
// NaN sample makes the result false, even against a copy of itself.
template <typename T>
bool same(const ImageBuffer<T>& a, const ImageBuffer<T>& b)
{
    return a.sampleCount() == b.sampleCount() && std::equal(a.data, a.data + a.sampleCount(), b.data);
}

} // namespace

TEST(BlurEffect, EntriesAnimatorsAndDefaults)
{
    // The prototype is built with 5, 6 and 1 and dies at the end of this statement. The defaults
    // checked below show that createInstance starts afresh instead of copying the prototype's
    // settings.
    std::unique_ptr<ImageMod> blur(ImageModBlur(5, 6, 1).createInstance());
    EXPECT_STREQ(blur->name.c_str(), "Blur");
    EXPECT_STREQ(blur->label().c_str(), "Blur");
    ASSERT_EQ(blur->parameterCount(), 3);
    EXPECT_STREQ(blur->parameterAt(0)->name.c_str(), "Amount");
    EXPECT_STREQ(blur->parameterAt(1)->name.c_str(), "Mix");
    EXPECT_STREQ(blur->parameterAt(2)->name.c_str(), "Blur Method");
    EXPECT_EQ(floatParameterValue(*blur->parameterAt(0)), 0.0f);
    EXPECT_EQ(floatParameterValue(*blur->parameterAt(1)), 100.0f);
    EXPECT_EQ(blur->parameterAt(2)->asChoice()->selectedIndex, 0);
    EXPECT_FLOAT_EQ(blur->parameterAt(0)->asFloat()->maximum, 100.0f);
    ASSERT_EQ(blur->animators.count, 3);
    const int periods[3] = {59, 51, 114};
    const std::vector<float> keys[3] = {{65, 20, 65}, {100, 50, 100}, {0, 1, 2, 2}};
    for (int i = 0; i < 3; ++i) {
        // The cast is unchecked, so all three animators have to be float animators, including the
        // one that drives the choice entry.
        const auto* a = static_cast<ImageModVarAnimatorFloat*>(blur->animators[i]);
        EXPECT_EQ(a->period, periods[i]) << i;
        // Pointer identity: the animator has to drive this instance's own parameter, not one that
        // merely has the same name.
        EXPECT_EQ(a->target(), blur->parameterAt(i)) << i;
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // keys by the animator's own count.
        ASSERT_EQ(a->keys.count, int(keys[i].size())) << i;
        for (int k = 0; k < a->keys.count; ++k)
            EXPECT_FLOAT_EQ(a->keys[k], keys[i][size_t(k)]) << i;
    }
}

TEST(BlurEffect, RadiusAndTileMarginFollowTheFrame)
{
    // At Amount 100 the longer side of 4000 gives 4000 x 100 x (100 x 0.000002) = 80. Methods 1
    // and 2 add 1 for a radius of 81; method 0 first multiplies by 1.5, for 120 + 1 = 121. The
    // margin is the radius without that 1, and swapping width and height does not change it.
    struct Case {
        int method;
        float radius;
        int margin;
    } cases[] = {{0, 121.0f, 120}, {1, 81.0f, 80}, {2, 81.0f, 80}};
    for (const Case& c : cases) {
        ImageModBlur blur(100.0f, 100.0f, c.method);
        EXPECT_NEAR(blur.blurRadius(4000, 3000), c.radius, 1e-3f) << c.method;
        EXPECT_EQ(blur.tileMargin(4000, 3000, 1.0f), c.margin) << c.method;
        EXPECT_EQ(blur.tileMargin(3000, 4000, 7.0f), c.margin) << c.method; // scale unused
        // A half-size frame blurs over half as many pixels.
        EXPECT_NEAR(blur.blurRadius(2000, 1500) - 1.0f, (c.radius - 1.0f) / 2.0f, 1e-3f);
    }
    ImageModBlur gentle(10.0f, 100.0f, 0);
    // 4000 x 10 x 0.00002 = 0.8, times 1.5 is 1.2, plus 1 is 2.2. Rounding up the whole radius
    // would give a margin of 3, so the 2 below shows that the added 1 is left out.
    EXPECT_NEAR(gentle.blurRadius(4000, 3000), 4000 * 10 * (10 * 0.000002f) * 1.5f + 1.0f, 1e-4f);
    EXPECT_EQ(gentle.tileMargin(4000, 3000, 1.0f), 2); // ceil(1.2)
}

TEST(BlurEffect, RegionRenderTakesTheRadiusFromTheGeometry)
{
    // A 60 x 40 region of a 600 x 400 output, Box at Amount 50: the radius is that of the
    // whole frame, 600 x 50 x (50 x 0.000002) + 1 = 3 + 1 = 4 (the region alone would give
    // 60 x 50 x 0.0001 + 1 = 1.3).
    std::unique_ptr<FloatImage> im = patterned<float>(60, 40, 3);
    // Both copies are taken before the render, which overwrites its image in place.
    FloatImage expected(*im);
    FloatImage regionAlone(*im);
    ImageModBlur blur(50.0f, 100.0f, 1);
    RenderGeometry g;
    g.outputWidth = 600;
    g.outputHeight = 400;
    g.regionX = 120;
    ApplyContext c;
    c.geometry = &g;
    blur.renderFloat(*im, &c);
    // The arguments are the method, the radius and the mix as a fraction, so Mix 100 becomes 1.0.
    expected.blur(1, 4.0f, 1.0f);
    EXPECT_TRUE(same(*im, expected));
    // The same pixels without geometry must come out differently; otherwise the match above would
    // not show that the output size was used.
    blur.renderFloat(regionAlone, nullptr);
    EXPECT_FALSE(same(*im, regionAlone));
}

TEST(BlurEffect, NeutralSettingsLeaveTheImage)
{
    // Each case has a single reason to do nothing: no Amount, no Mix, a method above 2, a method
    // below 0, or an Amount that is not a number.
    struct Case {
        float amount, mix;
        int method;
    } cases[] = {{0.0f, 100.0f, 0}, {40.0f, 0.0f, 0}, {40.0f, 100.0f, 3}, {40.0f, 100.0f, -1},
                 {std::nanf(""), 100.0f, 0}};
    for (const Case& c : cases) {
        // The constructor gets harmless values and the fields are then written directly, so the
        // odd values reach the render whatever the constructor does with its arguments.
        ImageModBlur blur(0.0f, 100.0f, 0);
        blur.parameterAt(0)->asFloat()->value = c.amount;
        blur.parameterAt(1)->asFloat()->value = c.mix;
        blur.parameterAt(2)->asChoice()->selectedIndex = c.method;
        std::unique_ptr<ByteImage> b = patterned<uint8_t>(30, 20, 4);
        ByteImage before(*b);
        blur.render8(*b, nullptr);
        EXPECT_TRUE(same(*b, before)) << c.amount << " " << c.mix << " " << c.method;
    }
    // An Amount that holds no Float renders nothing either.
    ImageModBlur blur(40.0f, 100.0f, 0);
    blur.parameterAt(0)->ensureChoice();
    std::unique_ptr<FloatImage> f = patterned<float>(30, 20, 3);
    FloatImage before(*f);
    blur.renderFloat(*f, nullptr);
    EXPECT_TRUE(same(*f, before));
}

TEST(BlurEffect, UnclampedAmountsStayBounded)
{
    const float wild[] = {1e6f, 1e30f, std::numeric_limits<float>::infinity()};
    for (float a : wild)
        for (int method = 0; method <= 2; ++method) {
            ImageModBlur blur(0.0f, 100.0f, method);
            blur.parameterAt(0)->asFloat()->value = a;
            const int m = blur.tileMargin(4000, 3000, 1.0f);
            EXPECT_GE(m, 0);
            // A loose ceiling of the longer side plus 1. It keeps a huge or infinite Amount from
            // turning into a meaningless integer margin.
            EXPECT_LE(m, 4001);
            std::unique_ptr<FloatImage> f = patterned<float>(16, 12, 3);
            blur.renderFloat(*f, nullptr);
            // Both comparisons are false for NaN, so this rejects NaN samples as well as values
            // out of range.
            for (size_t i = 0; i < f->sampleCount(); ++i)
                ASSERT_TRUE(f->data[i] >= 0.0f && f->data[i] <= 255.0f);
        }
    ImageModBlur nan(0.0f, 100.0f, 0);
    nan.parameterAt(0)->asFloat()->value = std::nanf("");
    EXPECT_EQ(nan.tileMargin(4000, 3000, 1.0f), 0);
}

TEST(BlurEffect, MaskMixesPixelByPixel)
{
    std::unique_ptr<FloatImage> im = patterned<float>(40, 40, 3);
    FloatImage unprocessed(*im);
    ImageModBlur blur(60.0f, 70.0f, 0);
    ImageModGradientSelector mask;
    // The mask is prepared once for a 40 x 40 image; every image it is asked about below has that
    // size.
    mask.prepareMask(*im, nullptr);
    ApplyContext c;
    c.mask = &mask;
    blur.renderFloat(*im, &c);

    FloatImage blurred(unprocessed);
    // The expected blur already contains the Mix of 70 as 0.7, and the mask then mixes that result
    // with the input. The radius is 40 x 60 x 0.00012 x 1.5 + 1 = 1.432.
    blurred.blur(0, blur.blurRadius(40, 40), 0.7f);
    int zero = 0, one = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const float m = mask.maskValueFloat(unprocessed, x, y);
            zero += m == 0.0f;
            one += m == 1.0f;
            for (int k = 0; k < 3; ++k) {
                const float u = unprocessed.pixelAt(x, y)[k];
                const float b = blurred.pixelAt(x, y)[k];
                ASSERT_FLOAT_EQ(im->pixelAt(x, y)[k], u * (1.0f - m) + b * m) << x << "," << y;
                if (m == 0.0f)
                    ASSERT_EQ(im->pixelAt(x, y)[k], u);
            }
        }
    // The default ramp runs from 0.8 to 0.2 of the height, roughly rows 32 to 8 here, so both ends
    // exist. Without them the exact checks for strength 0 could pass without having run.
    EXPECT_GT(zero, 0);
    EXPECT_GT(one, 0);

    // The 8-bit twin: strength 0 keeps the input exactly, strength 1 takes the blur.
    std::unique_ptr<ByteImage> b8 = patterned<uint8_t>(40, 40, 3);
    ByteImage u8(*b8);
    ByteImage full8(*b8);
    full8.blur(0, blur.blurRadius(40, 40), 0.7f);
    blur.render8(*b8, &c);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const float m = mask.maskValue8(u8, x, y);
            for (int k = 0; k < 3; ++k) {
                // Only the two end strengths are checked for 8-bit; the rounding in between is
                // covered by MaskMixArithmetic.
                if (m == 0.0f)
                    ASSERT_EQ(b8->pixelAt(x, y)[k], u8.pixelAt(x, y)[k]);
                if (m == 1.0f)
                    ASSERT_EQ(b8->pixelAt(x, y)[k], full8.pixelAt(x, y)[k]);
            }
        }
}

TEST(BlurEffect, ValuesBeyondTheEntryLimitsAreTakenAtTheLimits)
{
    // Amount and Mix are 0..100 entries; a filter file can still store anything. A huge
    // Amount blurs like 100 (not with a kernel as wide as the picture), a Mix above 100 like
    // 100 and a negative one like 0.
    struct Case {
        // The stored values come first, then the in-range values they must act like. The radius
        // grows with the square of Amount, so an unlimited -5 would blur like +5 instead of not at
        // all.
        float amount, mix;
        float asAmount, asMix;
    } cases[] = {{1e6f, 100.0f, 100.0f, 100.0f}, {1e30f, 100.0f, 100.0f, 100.0f}, {-5.0f, 100.0f, 0.0f, 100.0f},
                 {60.0f, 1e9f, 60.0f, 100.0f}, {60.0f, -40.0f, 60.0f, 0.0f}};
    for (const Case& c : cases)
        for (int method = 0; method <= 2; ++method) {
            ImageModBlur wild(0.0f, 100.0f, method);
            wild.parameterAt(0)->asFloat()->value = c.amount;
            wild.parameterAt(1)->asFloat()->value = c.mix;
            ImageModBlur tame(c.asAmount, c.asMix, method);
            EXPECT_EQ(wild.tileMargin(4000, 3000, 1.0f), tame.tileMargin(4000, 3000, 1.0f)) << c.amount;
            // Exact equality is intended: a limited value must go through the same arithmetic as
            // the limit itself.
            EXPECT_EQ(wild.blurRadius(4000, 3000), tame.blurRadius(4000, 3000)) << c.amount;
            std::unique_ptr<FloatImage> a = patterned<float>(40, 30, 3);
            FloatImage b(*a);
            wild.renderFloat(*a, nullptr);
            tame.renderFloat(b, nullptr);
            EXPECT_TRUE(same(*a, b)) << c.amount << " " << c.mix << " " << method;
        }
}

namespace {
// A mask whose strength steps through a few values by position, some outside 0..1.
class SteppedMask : public ImageModSelector {
public:
    SteppedMask() : ImageModSelector("Stepped", "") {}
    ImageMod* createInstance() const override { return new SteppedMask; }
    float at(int x, int y) const
    {
        const float steps[] = {0.0f, 0.3f, 0.5f, 0.77f, 1.0f, 1.25f, -0.2f};
        // Pixel (4, 2) gives (4 + 6) % 7 = 3, hence 0.77. A row of seven or more pixels meets
        // every strength. Coordinates must not be negative, or the index would be too.
        return steps[(x + 3 * y) % 7];
    }
    // Both overrides ignore the image and the geometry, so a test can recompute the strength from
    // the position alone.
    float maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const override { return at(x, y); }
    float maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const override
    {
        return at(x, y);
    }
};
} // namespace

TEST(BlurEffect, MaskMixArithmetic)
{
    // unprocessed x (1 - m) + processed x m: for 8-bit the first product in double, the
    // second in single precision, the sum truncated (held to 0..255); for float all single.
    SteppedMask mask;
    std::unique_ptr<ByteImage> u8 = patterned<uint8_t>(9, 5, 4);
    std::unique_ptr<ByteImage> p8 = patterned<uint8_t>(9, 5, 4);
    // Both images were filled with the same arguments. Reversing one makes them differ, since
    // mixing equal values would hide a wrong weight.
    std::reverse(p8->data, p8->data + p8->sampleCount());
    // The mix writes its result into the processed image, so its input values have to be saved
    // first.
    ByteImage before8(*p8);
    ASSERT_TRUE(mask.mixByMask8(*u8, *p8, nullptr));
    std::unique_ptr<FloatImage> uf = patterned<float>(9, 5, 4);
    std::unique_ptr<FloatImage> pf = patterned<float>(9, 5, 4);
    std::reverse(pf->data, pf->data + pf->sampleCount());
    FloatImage beforeF(*pf);
    ASSERT_TRUE(mask.mixByMaskFloat(*uf, *pf, nullptr));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            for (int k = 0; k < 4; ++k) {
                const float m = mask.at(x, y);
                // The precision matters once the sum is truncated. With 200 unprocessed, 100
                // processed and strength 0.3 the sum falls just under 170 and gives 169; single
                // precision throughout would round to 170.
                const double v = double(u8->pixelAt(x, y)[k]) * (1.0 - double(m)) +
                                 double(float(before8.pixelAt(x, y)[k]) * m);
                // Strengths outside 0..1 can leave the byte range: 0 mixed with 255 gives 318.75
                // at 1.25 and -51 at -0.2. The limits are applied before the conversion to int.
                const int expected = v <= 0.0 ? 0 : (v >= 255.0 ? 255 : int(v));
                ASSERT_EQ(p8->pixelAt(x, y)[k], expected) << x << "," << y << "," << k;
                // The float mix has no limits, so the same strengths may take samples below 0 or
                // above 255.
                const float f = uf->pixelAt(x, y)[k] * (1.0f - m) + beforeF.pixelAt(x, y)[k] * m;
                ASSERT_EQ(pf->pixelAt(x, y)[k], f) << x << "," << y << "," << k;
            }
    // Images that differ in size or channels are left alone.
    ByteImage other(9, 5, 3);
    // This image has the right size but three channels instead of four; the float one below has
    // the right channels but is a column short. Each must be refused and keep its constant fill.
    std::fill(other.data, other.data + other.sampleCount(), uint8_t(9));
    ByteImage keep(other);
    EXPECT_FALSE(mask.mixByMask8(*u8, other, nullptr));
    EXPECT_TRUE(same(other, keep));
    FloatImage narrow(8, 5, 4);
    std::fill(narrow.data, narrow.data + narrow.sampleCount(), 9.0f);
    FloatImage keepF(narrow);
    EXPECT_FALSE(mask.mixByMaskFloat(*uf, narrow, nullptr));
    EXPECT_TRUE(same(narrow, keepF));
}
