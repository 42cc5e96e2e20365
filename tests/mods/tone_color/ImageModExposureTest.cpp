#include "mods/tone_color/ImageModExposure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "mods/ImageModVarAnimator.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModExposure, AmountZeroCollapsesToTheLumaOfTheGammaResult)
{
    ImageModExposure mod(0.0f);
    ByteImage image = pixels8({{255, 100, 0}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 76);
    EXPECT_EQ(image.data[1], 76);
    EXPECT_EQ(image.data[2], 76);
    FloatImage f = toFloat(pixels8({{255, 100, 0}}));
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 76.245f, 1e-3);
    EXPECT_NEAR(f.data[2], 76.245f, 1e-3);
}

TEST(ImageModExposure, AmountTwoTurnsEverySampleAboveZeroWhite)
{
    ImageModExposure mod(2.0f);
    ByteImage image = pixels8({{255, 100, 0}, {1, 0, 254}});
    mod.render8(image, nullptr);
    const int expected[] = {255, 255, 0, 255, 0, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.data[i], expected[i]) << i;
}

// 200, 120, 40 at two amounts. 0.5 darkens: the gamma 255 (c / 255)^2 gives 156.86, 56.47,
// 6.27 (8-bit 156, 56, 6), then the weight s = 0.5^0.4 = 0.7579 mixes each sample with the
// luma L of the gamma result (80.2 in 8-bit, 80.77 in float): c s + L (1 - s). 1.5 brightens
// with 255 - 255 ((255 - c) / 255)^2 and leaves the colour alone; the 8-bit form truncates
// the subtracted term first (11.86, 71.47, 181.27 give 244, 184, 74).
TEST(ImageModExposure, GammaAndSaturationWeightGiveTheWorkedValues)
{
    struct Case {
        float amount;
        int bytes[3];
        float floats[3];
    };
    const Case cases[] = {
        {0.5f, {137, 61, 23}, {138.4364f, 62.3534f, 24.3119f}},
        {1.5f, {244, 184, 74}, {243.1373f, 183.5294f, 73.7255f}},
    };
    for (const Case& c : cases) {
        ImageModExposure mod(c.amount);
        ByteImage image = pixels8({{200, 120, 40}});
        mod.render8(image, nullptr);
        FloatImage f = toFloat(pixels8({{200, 120, 40}}));
        mod.renderFloat(f, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(image.data[k], c.bytes[k]) << c.amount << " sample " << k;
            EXPECT_NEAR(f.data[k], c.floats[k], 1e-3) << c.amount << " sample " << k;
        }
    }
}

// A mask strength of 0.5 draws Amount 0.5 to e = 0.75: the gamma power 1 / 0.75 gives
// 184.44, 93.34, 21.57 and the weight 0.75^0.4 then 176.61, 95.41, 31.45.
TEST(ImageModExposure, MaskStrengthScalesTheAmountTowardOne)
{
    ImageModExposure mod(0.5f);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 120, 40}}));
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], 176.6109f, 1e-3);
    EXPECT_NEAR(image.data[1], 95.4103f, 1e-3);
    EXPECT_NEAR(image.data[2], 31.4450f, 1e-3);
}

// The pixel blocks cover every pixel whatever the size; each pixel gets its own mask position.
TEST(ImageModExposure, PixelBlocksCoverEveryPixelAtItsPosition)
{
    for (auto size : {std::pair<int, int>{1, 1}, {7, 13}, {1000, 3}, {3, 1001}}) {
        ImageModExposure mod(0.3f);
        TestMask mask;
        mask.byPosition = [](int x, int y) { return ((x * 7 + y * 3) % 5) * 0.25f; };
        const ApplyContext context = maskContext(&mask);
        const ByteImage input = randomByteImage(size.first, size.second, 3, 21);
        ByteImage image(input);
        mod.render8(image, &context);
        // Each pixel as the unmasked render of its own amount e = 1 + (0.3 - 1) m gives it.
        ByteImage expected(input);
        for (int y = 0; y < input.height; ++y)
            for (int x = 0; x < input.width; ++x) {
                ImageModExposure own(1.0f + (0.3f - 1.0f) * mask.byPosition(x, y));
                ByteImage pixel(1, 1, 3);
                std::memcpy(pixel.data, input.pixelAt(x, y), 3);
                own.render8(pixel, nullptr);
                std::memcpy(expected.pixelAt(x, y), pixel.data, 3);
            }
        EXPECT_TRUE(sameSamples(image, expected)) << size.first << "x" << size.second;
        EXPECT_EQ(mask.queries.load(), size.first * size.second);
    }
}

TEST(ImageModExposure, GreyImageStaysGreyAndAmountIsTheFirstEntry)
{
    ImageModExposure mod(0.4f);
    ByteImage grey(4, 1, 1);
    grey.data[0] = 0;
    grey.data[1] = 90;
    grey.data[2] = 180;
    grey.data[3] = 255;
    // 255 (c / 255)^2.5; the grey is its own luma, so the saturation step changes nothing.
    mod.render8(grey, nullptr);
    EXPECT_EQ(grey.data[0], 0);
    EXPECT_EQ(grey.data[1], 18);
    EXPECT_EQ(grey.data[2], 106);
    EXPECT_EQ(grey.data[3], 255);
    EXPECT_EQ(mod.amountParameter(), mod.parameterAt(0));
    EXPECT_STREQ(mod.name.c_str(), "Exposure");
    ASSERT_EQ(mod.animators.count, 1);
    // "1.8 .2 1.8" over 3 s at 0.05 s per frame: 59 frames, not 60.
    auto* hover = dynamic_cast<ImageModVarAnimatorFloat*>(mod.animators[0]);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->period, 59);
    EXPECT_EQ(hover->keys.count, 3);
}

TEST(ImageModExposure, AnEntryOfAnotherTypeCountsAsZero)
{
    ImageModExposure mod(1.0f);
    mod.parameterAt(0)->ensureChoice();
    ByteImage image = pixels8({{255, 100, 0}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 76);
}

} // namespace

namespace {

// Without a mask the renders remember the result per sample value (or compute directly once
// values prove not to repeat); with a full-strength mask they compute every sample. Both must
// give the same bits.
TEST(ImageModExposure, UnmaskedAndFullyMaskedRendersAgreeBitForBit)
{
    for (int channels : {1, 3, 4}) {
        const FloatImage input = memoTestImage(channels, 7);
        for (float amount : {0.25f, 0.75f, 1.625f}) { // 1 + (a - 1) x 1 gives a back exactly
            ImageModExposure mod(amount);
            TestMask full(1.0f);
            const ApplyContext context = maskContext(&full);
            FloatImage plain(input), masked(input);
            mod.renderFloat(plain, nullptr);
            mod.renderFloat(masked, &context);
            EXPECT_TRUE(sameSamples(plain, masked)) << amount << " on " << channels << " channels";
            const ByteImage input8 = randomByteImage(300, 200, channels, 5);
            ByteImage plain8(input8), masked8(input8);
            mod.render8(plain8, nullptr);
            mod.render8(masked8, &context);
            EXPECT_TRUE(sameSamples(plain8, masked8)) << amount << " on " << channels << " channels";
        }
    }
}

// Samples from a linear congruential sequence: one in 16 x awkwardIn16 from awkward, the rest
// spread over -3 .. 259.
FloatImage awkwardImage(int width, int height, int channels, uint32_t state, const float* awkward, size_t count,
                        uint32_t awkwardIn16)
{
    FloatImage image(width, height, channels);
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = (state >> 28) < awkwardIn16 ? awkward[(state >> 8) % count]
                                                    : float(state >> 8) * (262.0f / 16777216.0f) - 3.0f;
    }
    return image;
}

// A masked float render of Exposure at Amount a, each pixel written out: the Amount drawn
// toward 1 by the pixel's strength, the curve's table where it is the render's own Amount and
// the image is large, the exact gamma elsewhere, then the colour step below 1.
FloatImage maskedWrittenOut(const FloatImage& source, float a, const std::function<float(int, int)>& strength)
{
    const ExposureFloatCurve curve(a, int64_t(source.width) * source.height);
    FloatImage expected(source);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            float* p = expected.pixelAt(x, y);
            const float e = 1.0f + (a - 1.0f) * strength(x, y);
            for (int c = 0; c < expected.colorChannels; ++c)
                p[c] = curve.tabulated() && e == a ? curve(p[c]) : gammaSampleF(p[c], e);
            if (e < 1.0f)
                saturateSamples(p, expected.fPixelWidth, expected.colorChannels,
                                std::pow(1.0f - std::fabs(e - 1.0f), 0.4f));
        }
    return expected;
}

// A masked float render against each pixel written out: the Amount drawn toward 1 by the mask,
// the curve's table where the pixel's Amount is the render's own and the image is large, the
// exact gamma elsewhere, then the colour step below 1; on awkward samples, 1, 3 and 4 channels.
TEST(ImageModExposure, MaskedFloatRowsGiveTheBitsOfEachPixelWrittenOut)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {0.0f, 255.0f, 127.5f, 1e-40f, -3.0f, 262.0f, 1e6f, inf, -inf, std::nanf(""), 0.5f, -0.0f};
    for (const int channels : {1, 3, 4}) {
        for (const int width : {37, 301}) {
            const int height = width == 37 ? 23 : 230; // the larger reads the curve's table
            const FloatImage source =
                awkwardImage(width, height, channels, 5, awkward, sizeof awkward / sizeof awkward[0], 2);
            TestMask mask;
            mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; };
            const ApplyContext context = maskContext(&mask);
            for (const float a : {0.0f, 0.3f, 0.77f, 0.999f, 1.5f, 2.0f}) {
                FloatImage rendered(source);
                ImageModExposure(a).renderFloat(rendered, &context);
                const ExposureFloatCurve curve(a, int64_t(width) * height);
                ASSERT_EQ(curve.tabulated(), width != 37);
                const FloatImage expected = maskedWrittenOut(source, a, mask.byPosition);
                ASSERT_TRUE(sameSamples(rendered, expected)) << "amount " << a << ", " << channels << " channels, "
                                                              << width << " wide";
            }
        }
    }
}

// The masked float rows, eight pixels at a time and in the baseline form, against each pixel
// written out, under masks whose strengths come in runs: whole runs of eight pixels that take
// the exact gamma, the curve's table or nothing, runs broken one pixel short or long, and
// strengths that change at every pixel, with awkward samples and 3 and 4 channels.
TEST(ImageModExposure, MaskedFloatRowsInLanesGiveTheBitsOfEachPixelWrittenOut)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {0.0f,  255.0f, 127.5f, 1e-40f, -3.0f, 262.0f, 1e6f, inf, -inf, std::nanf(""), 0.5f,
                             -0.0f, 1e-45f, 254.99998f, 0.00001f};
    const int width = 301, height = 230; // large enough to read the curve's table
    const std::function<float(int, int)> masks[] = {
        [](int, int) { return 0.37f; },
        [](int x, int) { return float(x) / 300.0f; },
        [](int x, int y) { return (x / 7 + y) % 3 == 0 ? 1.0f : ((x / 9 + y) % 4 == 0 ? 0.0f : 0.61f); },
        [](int x, int y) { return (x / 8 + y) % 3 == 0 ? 1.0f : ((x + y) % 17 == 0 ? 0.0f : 0.2f); },
        [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; },
    };
    for (const int channels : {3, 4}) {
        const FloatImage source =
            awkwardImage(width, height, channels, 11, awkward, sizeof awkward / sizeof awkward[0], 3);
        for (size_t m = 0; m < sizeof masks / sizeof masks[0]; ++m) {
            TestMask mask;
            mask.byPosition = masks[m];
            const ApplyContext context = maskContext(&mask);
            for (const float a : {0.0f, 0.3f, 0.999f, 1.0001f, 1.5f, 2.0f}) {
                const ExposureFloatCurve curve(a, int64_t(width) * height);
                ASSERT_TRUE(curve.tabulated());
                const FloatImage expected = maskedWrittenOut(source, a, mask.byPosition);
                for (const bool baseline : {false, true}) {
                    std::optional<lanes8::BaselineForced> forced;
                    if (baseline)
                        forced.emplace();
                    FloatImage rendered(source);
                    ImageModExposure(a).renderFloat(rendered, &context);
                    ASSERT_TRUE(sameSamples(rendered, expected))
                        << "amount " << a << ", mask " << m << ", " << channels << " channels"
                        << (baseline ? ", baseline" : "");
                }
            }
        }
    }
}

// Rows whose strengths mirror each other about a row (or between two) take their pair's
// Amounts: every row still gets its own bits, with the centre at the middle, halfway between
// two rows, near the top and bottom edges and past the bottom, and rows of a width that runs
// to no whole eight.
TEST(ImageModExposure, MaskedFloatRowsMirroredAboutARowGiveEachRowsOwnBits)
{
    const int width = 45, height = 61;
    FloatImage source(width, height, 3);
    for (size_t i = 0; i < source.sampleCount(); ++i)
        source.data[i] = float((i * 37) % 263) - 4.0f;
    for (const int mirror : {60, 61, 1, 2, 119, 118, 150, 0}) {
        // Strengths of |2 y - mirror| and x, so a row given its wrong pair has other strengths.
        const auto strength = [mirror](int x, int y) {
            const int apart = std::abs(2 * y - mirror);
            return float((apart * 5 + x * 3) % 23) / 22.0f;
        };
        for (const float a : {0.4f, 1.7f}) {
            FloatImage rendered(source);
            renderExposureMaskedRows(rendered, a, [&](int y, float* s) {
                for (int x = 0; x < width; ++x)
                    s[x] = strength(x, y);
            }, mirror);
            ASSERT_TRUE(sameSamples(rendered, maskedWrittenOut(source, a, strength))) << "mirror " << mirror << ", amount " << a;
        }
    }
}

} // namespace
