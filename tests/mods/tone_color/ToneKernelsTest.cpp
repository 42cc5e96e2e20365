#include "mods/tone_color/ToneKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

FloatImage greyImage(int width, float value)
{
    FloatImage image(width, 1, 3);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = value;
    return image;
}

TEST(DynamicsKernels, OverlayKeepsPixelsOverAMidGreyNeighbourhood)
{
    FloatImage image = toFloat(pixels8({{200, 100, 30}, {0, 255, 128}}));
    const FloatImage input(image);
    const FloatImage blurred = greyImage(2, 127.5f);
    dynamicsRowFloat(image, blurred, 0, 0.8f, 0, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        EXPECT_NEAR(image.data[i], input.data[i], 1e-3) << i;
}

TEST(DynamicsKernels, OverlayDarkensOverBrightAndLightensOverDarkNeighbourhoods)
{
    const float bright = 230.0f, dark = 20.0f;
    for (float e : {bright, dark}) {
        FloatImage image = toFloat(pixels8({{100, 160, 60}}));
        const float k = 0.5f;
        const float b = 127.5f + k * (e - 127.5f);
        dynamicsRowFloat(image, greyImage(1, e), 0, k, 0, nullptr);
        EXPECT_NEAR(image.data[0], 100.0f * 0.007843138f * (255.0f - b), 1e-3);
        EXPECT_NEAR(image.data[1], 255.0f - (255.0f - 160.0f) * 0.007843138f * b, 1e-3);
        if (e == bright)
            EXPECT_LT(image.data[0], 100.0f);
        else
            EXPECT_GT(image.data[0], 100.0f);
    }
    // The 8-bit rows truncate the product, subtracting from 255 for the upper half.
    ByteImage image8 = pixels8({{100, 160, 60}});
    ByteImage blurred8 = pixels8({{230, 230, 230}});
    dynamicsRow8(image8, blurred8, 0, 0.5f, 0, nullptr);
    const float b = 127.5f + 0.5f * (230.0f - 127.5f);
    EXPECT_EQ(image8.data[0], int(100.0f * 2.0f * (255.0f - b) * 0.003921569f));
    EXPECT_EQ(image8.data[1], 255 - int((255.0f - 160.0f) * 2.0f * b * 0.003921569f));
}

TEST(DynamicsKernels, LuminancePushesTheLumaAwayFromTheNeighbourhood)
{
    FloatImage image = toFloat(pixels8({{150, 150, 150}, {90, 90, 90}}));
    FloatImage blurred = toFloat(pixels8({{120, 120, 120}, {90, 90, 90}}));
    dynamicsRowFloat(image, blurred, 0, 0.6f, 1, nullptr);
    const float g = tone::contrastExponent(1.6f);
    EXPECT_NEAR(image.data[0], 255.0f - std::pow(105.0f / 135.0f, g) * 135.0f, 1e-2);
    EXPECT_EQ(image.data[3], 90.0f); // equal to its neighbourhood: untouched
}

TEST(DynamicsKernels, MaskScalesTheAmountAndOddInputsAreRefused)
{
    TestMask none(0.0f);
    const ApplyContext context = maskContext(&none);
    FloatImage image = toFloat(pixels8({{100, 160, 60}}));
    const FloatImage input(image);
    dynamicsRowFloat(image, greyImage(1, 230.0f), 0, 0.9f, 1, &context);
    dynamicsRowFloat(image, greyImage(1, 230.0f), 0, 0.9f, 0, &context);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(image.data[i], input.data[i], 1e-3);
    // A blurred copy of another size, or a row outside the image, changes nothing.
    const FloatImage before(image);
    dynamicsRowFloat(image, greyImage(5, 230.0f), 0, 0.9f, 0, nullptr);
    dynamicsRowFloat(image, greyImage(1, 230.0f), 3, 0.9f, 0, nullptr);
    EXPECT_TRUE(sameSamples(image, before));
}

TEST(ToneKernels, PixelBlocksCoverEachPixelOnce)
{
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(14), int64_t(15), int64_t(16), int64_t(100003)}) {
        std::vector<std::atomic<int>> seen(size_t(n > 0 ? n : 1));
        tone::forEachPixelBlock(n, [&](int64_t first, int64_t last) {
            for (int64_t i = first; i < last; ++i)
                seen[size_t(i)]++;
        });
        for (int64_t i = 0; i < n; ++i)
            ASSERT_EQ(seen[size_t(i)].load(), 1) << n << " " << i;
    }
}

TEST(ToneKernels, PixelBlocksStayWithinTheirCeilingAndAreCutFinerForLargeImages)
{
    struct Case {
        int64_t pixels;
        int threads;
        int64_t size, count;
    };
    const Case cases[] = {
        {0, 15, 0, 0},
        {1, 15, 1, 1},
        {100, 15, 7, 15},            // small images: the ceiling, one block per thread
        {10, 64, 1, 10},
        {1000000, 15, 32768, 31},    // no block below 32768 pixels
        {24000000, 15, 200000, 120}, // a 24 MP photo: eight blocks per thread
        {24000000, 1, 3000000, 8},
    };
    for (const Case& c : cases) {
        const tone::PixelBlocks b = tone::pixelBlocks(c.pixels, c.threads);
        EXPECT_EQ(b.size, c.size) << c.pixels << " / " << c.threads;
        EXPECT_EQ(b.count, c.count) << c.pixels << " / " << c.threads;
        if (c.pixels > 0) {
            EXPECT_LE(b.size, (c.pixels + c.threads - 1) / c.threads);
            EXPECT_GE(b.size * b.count, c.pixels);
            EXPECT_LT(b.size * (b.count - 1), c.pixels);
        }
    }
}

// The effects on pixel blocks, cut into many blocks, render every sample bit for bit as the
// whole image taken as one block does (with and without a mask that varies per pixel).
TEST(ToneKernels, BlockSplitRendersMatchTheOneBlockRender)
{
    const int width = 1024, height = 640; // 655,360 pixels: many blocks on any machine
    ASSERT_GT(tone::pixelBlocks(int64_t(width) * height, 2).count, 2);
    TestMask mask;
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 9) * 0.125f; };
    const ApplyContext masked = maskContext(&mask);
    std::vector<std::function<std::unique_ptr<ImageMod>()>> makers = {
        [] { return std::unique_ptr<ImageMod>(new ImageModExposure(0.6f)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModExposure(1.4f)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModContrast(1.4f, 120.0f, 1)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModContrast(0.7f, 60.0f, 2)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModAdvancedContrast(1.3f, 100.0f, 1)); },
    };
    const ByteImage input8 = randomByteImage(width, height, 3, 77);
    FloatImage inputF = toFloat(input8);
    for (size_t i = 0; i < inputF.sampleCount(); i += 7)
        inputF.data[i] += 0.37f; // float values an 8-bit image cannot hold
    for (size_t m = 0; m < makers.size(); ++m)
        for (const ApplyContext* context : {static_cast<const ApplyContext*>(nullptr), &masked}) {
            std::unique_ptr<ImageMod> mod = makers[m]();
            ByteImage split8(input8), whole8(input8);
            FloatImage splitF(inputF), wholeF(inputF);
            mod->render8(split8, context);
            mod->renderFloat(splitF, context);
            platform::setForceSerial(true);
            mod->render8(whole8, context);
            mod->renderFloat(wholeF, context);
            platform::setForceSerial(false);
            EXPECT_FALSE(sameSamples(split8, input8)) << m; // the effect did something
            EXPECT_EQ(std::memcmp(split8.data, whole8.data, split8.sampleCount()), 0) << m;
            EXPECT_EQ(std::memcmp(splitF.data, wholeF.data, splitF.sampleCount() * sizeof(float)), 0) << m;
        }
}

} // namespace

namespace {

// The tone curves as their formulas state them, written out here in single precision (as
// the Parts compute them): Exposure's gamma of a sample held to 0..255, and the contrast
// curve around c of a sample held to 0..255.
double literalGamma(float v, float x)
{
    const float c = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    if (x < 1.0f)
        return 255.0f * std::pow(c / 255.0f, 1.0f / x);
    if (x > 1.0f)
        return 255.0f - 255.0f * std::pow((255.0f - c) / 255.0f, 1.0f / (2.0f - x));
    return v;
}

double literalContrast(float v, float c, float g)
{
    const float s = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    if (s > c)
        return 255.0f - std::pow((255.0f - s) / (255.0f - c), g) * (255.0f - c);
    if (s < c)
        return std::pow(s / c, g) * c;
    return s;
}

// Distinct samples over the range and past both ends: a fine sweep, the ends and their
// neighbours, and samples far outside.
std::vector<float> sweepSamples()
{
    std::vector<float> out;
    for (float v = -3.0f; v <= 262.0f; v += 0.0137f)
        out.push_back(v);
    for (const float v : {-1000.0f, -0.5f, 0.0f, 1e-6f, 0.03125f, 0.999f, 1.0f, 89.99f, 90.0f, 90.01f, 254.0f,
                          254.9999f, 255.0f, 255.5f, 262.0f, 1e4f})
        out.push_back(v);
    return out;
}

TEST(SampleCurveTable, ExposureStaysWithinAHundredthOfALevelOfItsFormula)
{
    const std::vector<float> samples = sweepSamples();
    for (const float x : {0.0f, 0.001f, 0.01f, 0.02f, 0.05f, 0.1f, 0.3f, 0.5f, 0.7f, 0.99f, 0.999f, 1.001f, 1.01f,
                          1.3f, 1.5f, 1.9f, 1.98f, 1.99f, 1.999f, 2.0f}) {
        const float power = gammaPower(x);
        const auto exact = [x, power](float c) { return gammaSampleF(c, x, power); };
        const auto table = std::make_unique<tone::SampleCurveTable>(exact);
        double worst = 0.0;
        float at = 0.0f;
        for (const float v : samples) {
            const double gap = std::fabs(double((*table)(v, exact)) - literalGamma(v, x));
            if (!(gap <= worst)) {
                worst = gap;
                at = v;
            }
        }
        EXPECT_LE(worst, 0.01) << "amount " << x << " at " << at;
        // Integer samples (a photo from an 8-bit file) land on nodes: the formula's own result.
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ((*table)(float(c), exact), gammaSampleF(float(c), x)) << x << " " << c;
    }
}

TEST(SampleCurveTable, ContrastStaysWithinAHundredthOfALevelOfItsFormula)
{
    const std::vector<float> samples = sweepSamples();
    for (const float a : {0.0f, 0.01f, 0.1f, 0.5f, 0.9f, 1.1f, 1.5f, 1.9f, 1.99f, 2.0f})
        for (const float c : {0.0f, 1.0f, 40.0f, 90.0f, 127.5f, 200.0f, 254.0f, 255.0f}) {
            const float g = tone::contrastExponent(a);
            const auto exact = [c, g](float v) { return v == c ? v : tone::contrastMap(v, c, g, 255.0f); };
            const auto table = std::make_unique<tone::SampleCurveTable>(exact);
            double worst = 0.0;
            float at = 0.0f;
            for (const float v : samples) {
                const double gap = std::fabs(double((*table)(v, exact)) - literalContrast(v, c, g));
                if (!(gap <= worst)) {
                    worst = gap;
                    at = v;
                }
            }
            EXPECT_LE(worst, 0.01) << "amount " << a << " around " << c << " at " << at;
        }
}

// The renders take the table on large float images: every sample of a 512 x 512 picture of
// distinct samples (some outside 0..255) within 0.01 of a level of the formulas.
TEST(SampleCurveTable, LargeFloatRendersStayWithinAHundredthOfALevel)
{
    FloatImage source(512, 512, 3);
    for (size_t k = 0; k < source.sampleCount(); ++k)
        source.data[k] = float(k % 104729) * (265.0f / 104729.0f) - 5.0f;
    for (const float amount : {0.05f, 0.7f, 1.4f, 1.95f}) {
        FloatImage exposed(source);
        ImageModExposure(amount).renderFloat(exposed, nullptr);
        FloatImage contrasted(source);
        ImageModContrast(amount, 90.0f, 2).renderFloat(contrasted, nullptr);
        double worstExposure = 0.0, worstContrast = 0.0;
        const float g = tone::contrastExponent(amount);
        for (size_t k = 0; k < source.sampleCount(); ++k) {
            // Below 1 Exposure also takes colour out, a step of its own: its curve alone is
            // compared from 1 on.
            if (amount > 1.0f)
                worstExposure =
                    std::max(worstExposure, std::fabs(double(exposed.data[k]) - literalGamma(source.data[k], amount)));
            worstContrast = std::max(worstContrast,
                                     std::fabs(double(contrasted.data[k]) - literalContrast(source.data[k], 90.0f, g)));
        }
        EXPECT_LE(worstExposure, 0.01) << amount;
        EXPECT_LE(worstContrast, 0.01) << amount;
    }
}

} // namespace

// Samples around the 256 whole levels and the ones no level table may answer for.
std::vector<float> awkwardSamples()
{
    std::vector<float> out = {std::nanf(""),
                              -std::nanf(""),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -0.0f,
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(),
                              255.5f,
                              256.0f,
                              257.0f,
                              -1.0f,
                              -255.0f,
                              3.0e38f,
                              -3.0e38f,
                              1e-30f};
    for (int level = 0; level <= 256; ++level) {
        const float v = float(level);
        out.push_back(v);
        out.push_back(std::nextafter(v, -1.0f));
        out.push_back(std::nextafter(v, 300.0f));
        out.push_back(v + 0.5f);
    }
    return out;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LevelTable, AnswersEverySampleWithTheFunctionsOwnBits)
{
    // A function that tells -0 from 0 and keeps a NaN's sign, as the curves' "keep the
    // sample at the centre" does.
    const auto f = [](float c) { return c == 0.0f ? c : std::pow(std::fabs(c) / 255.0f, 1.7f) * 255.0f - c; };
    int fallbacks = 0;
    const auto table = tone::makeLevelTable(f);
    for (const float c : awkwardSamples()) {
        const float answer = table(c, [&](float v) {
            ++fallbacks;
            return f(v);
        });
        const float expected = f(c);
        EXPECT_TRUE(sameBits(answer, expected) || (std::isnan(answer) && std::isnan(expected))) << c;
        // A whole level from 0 to 255 reads the table; nothing else does.
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        const bool level = c >= 0.0f && c <= 255.0f && std::floor(c) == c && !(bits >> 31);
        EXPECT_EQ(table(c, [](float) { return -12345.0f; }) == -12345.0f, !level) << c;
    }
    EXPECT_GT(fallbacks, 0);

    // Four at a time along a row, with every length of the last short group: each sample as
    // the one-sample look-up answers it.
    const std::vector<float> samples = awkwardSamples();
    // Stride 4 from the first level walks the whole levels (and 256) alone.
    const size_t firstLevel = samples.size() - 257 * 4;
    for (size_t length : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(7), samples.size()})
        for (size_t stride : {size_t(1), size_t(4), size_t(5)})
            for (size_t shift : {size_t(0), size_t(1), size_t(2), firstLevel, firstLevel + 1, firstLevel + 2}) {
                std::vector<float> row(length);
                for (size_t k = 0; k < length; ++k)
                    row[k] = samples[(k * stride + shift) % samples.size()];
                std::vector<float> expected(row);
                for (float& v : expected)
                    v = table(v, f);
                table.apply(row.data(), int64_t(row.size()), f);
                for (size_t k = 0; k < length; ++k)
                    EXPECT_TRUE(sameBits(row[k], expected[k]) || (std::isnan(row[k]) && std::isnan(expected[k])))
                        << length << " " << stride << " " << shift << " " << k;
            }
}

// The RGB method on a float picture answers the 256 levels from a table and remembers other
// samples: every sample, odd ones included, equals the curve applied sample by sample.
TEST(ImageModAdvancedContrast, RgbFloatRendersBitForBitTheWrittenCurve)
{
    const std::vector<float> samples = awkwardSamples();
    FloatImage source(300, 240, 3);
    for (size_t k = 0; k < source.sampleCount(); ++k)
        source.data[k] = k % 3 == 0 ? float((k * 7) % 256) : samples[(k * 13) % samples.size()];
    for (const float amount : {0.0f, 0.35f, 1.6f, 2.0f})
        for (const float center : {0.0f, 90.0f, 255.0f}) {
            FloatImage image(source);
            ImageModAdvancedContrast(amount, center, 0).renderFloat(image, nullptr);
            const float g = tone::contrastExponent(amount);
            size_t wrong = 0;
            for (size_t k = 0; k < source.sampleCount(); ++k) {
                const float v = source.data[k];
                const float expected = v == center ? v : static_cast<float>(literalContrast(v, center, g));
                if (!sameBits(image.data[k], expected) && !(std::isnan(image.data[k]) && std::isnan(expected)))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0u) << amount << " " << center;
        }
}
