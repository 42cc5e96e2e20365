#include "mods/tone_color/ImageModContrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/CubeFiles.h"

namespace {

using namespace tonetest;

float contrast(float v, float c, float g)
{
    if (v > c)
        return 255.0f - std::pow((255.0f - v) / (255.0f - c), g) * (255.0f - c);
    if (v < c)
        return std::pow(v / c, g) * c;
    return v;
}

TEST(ImageModContrast, Version2WorksAround90WhateverCenterHolds)
{
    ImageModContrast mod(1.5f, 200.0f, 2);
    FloatImage image = toFloat(pixels8({{90, 200, 30}}));
    mod.renderFloat(image, nullptr);
    EXPECT_EQ(image.data[0], 90.0f);
    EXPECT_NEAR(image.data[1], contrast(200, 90, 2.0f), 1e-3);
    EXPECT_NEAR(image.data[2], contrast(30, 90, 2.0f), 1e-3);
}

TEST(ImageModContrast, Version1UsesCenterAndNeverMovesTheCenterSample)
{
    ImageModContrast mod(0.5f, 200.0f, 1);
    ByteImage image = pixels8({{200, 90, 250}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 200);
    EXPECT_EQ(image.data[1], int(contrast(90, 200, 0.5f)));
    EXPECT_EQ(image.data[2], int(contrast(250, 200, 0.5f)));
}

TEST(ImageModContrast, AmountTwoSplitsAtTheCenter)
{
    ImageModContrast mod(2.0f, 90.0f, 2);
    ByteImage image = pixels8({{91, 89, 90}, {0, 255, 200}});
    mod.render8(image, nullptr);
    const int expected[] = {255, 0, 90, 0, 255, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.data[i], expected[i]) << i;
}

TEST(ImageModContrast, SetVersionShowsCenterAndChangesTheHelp)
{
    ImageModContrast mod(1.0f, 90.0f, 2);
    EXPECT_FALSE(mod.parameterAt(1)->visible);
    EXPECT_STREQ(mod.description.c_str(), "Adjust contrast between the light and dark regions of your image.");
    mod.setVersion(1);
    EXPECT_EQ(mod.version, 1);
    EXPECT_TRUE(mod.parameterAt(1)->visible);
    EXPECT_STREQ(mod.description.c_str(),
                 "Adjust contrast. The Contrast Origin slider determines the brightness value from which the contrast "
                 "emanates.");
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1);
    EXPECT_TRUE(fresh->parameterAt(1)->visible);
    EXPECT_STREQ(mod.parameterAt(1)->caption().c_str(), "Contrast Origin");
}

TEST(ImageModContrast, MaskScalesTheAmount)
{
    ImageModContrast mod(1.5f, 90.0f, 2);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 30, 90}}));
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], contrast(200, 90, tone::contrastExponent(1.25f)), 1e-3);
    EXPECT_NEAR(image.data[1], contrast(30, 90, tone::contrastExponent(1.25f)), 1e-3);
}

} // namespace

namespace {

TEST(ImageModContrast, UnmaskedAndFullyMaskedRendersAgreeBitForBit)
{
    for (int channels : {1, 3, 4}) {
        FloatImage input = memoTestImage(channels, 9);
        input.data[0] = 90.0f;
        for (float amount : {0.5f, 0.75f, 1.625f}) { // 1 + (a - 1) x 1 gives a back exactly
            ImageModContrast mod(amount, 90.0f, 2);
            TestMask full(1.0f);
            const ApplyContext context = maskContext(&full);
            FloatImage plain(input), masked(input);
            mod.renderFloat(plain, nullptr);
            mod.renderFloat(masked, &context);
            EXPECT_TRUE(sameSamples(plain, masked)) << amount << " on " << channels << " channels";
            ByteImage input8 = randomByteImage(40, 30, channels, 5);
            ByteImage plain8(input8), masked8(input8);
            mod.render8(plain8, nullptr);
            mod.render8(masked8, &context);
            EXPECT_TRUE(sameSamples(plain8, masked8)) << amount << " on " << channels << " channels";
        }
    }
}

} // namespace

namespace {

// The curve fixes 0 and 255, so a float sample outside 0..255 (a Cube LUT's result, say)
// renders as the nearest end: never NaN, never past the end it lies beyond. Entry values
// beyond their limits render as the nearest limit.
TEST(ImageModContrast, SamplesOutsideTheRangeRenderAsTheNearestEnd)
{
    const struct {
        float amount, center;
        int version;
        float in, out;
    } rows[] = {
        {1.5f, 90.0f, 2, -3.0f, 0.0f},      {1.5f, 90.0f, 2, -0.5f, 0.0f},    {1.5f, 90.0f, 2, -1000.0f, 0.0f},
        {1.5f, 90.0f, 2, 255.5f, 255.0f},   {1.5f, 90.0f, 2, 262.0f, 255.0f}, {1.5f, 90.0f, 2, 1e4f, 255.0f},
        {1.2f, 90.0f, 2, 267.75f, 255.0f},  {0.5f, 90.0f, 2, -3.0f, 0.0f},    {0.5f, 90.0f, 2, 262.0f, 255.0f},
        {2.0f, 90.0f, 2, -3.0f, 0.0f},      {2.0f, 90.0f, 2, 1e4f, 255.0f},   {0.0f, 90.0f, 2, -3.0f, 90.0f},
        {0.0f, 90.0f, 2, 262.0f, 90.0f},    {0.5f, 255.0f, 1, 262.0f, 255.0f}, {0.5f, 0.0f, 1, -3.0f, 0.0f},
        {1.5f, 0.0f, 1, 255.5f, 255.0f},    {1.5f, 255.0f, 1, -1000.0f, 0.0f},
        // Beyond the limits: Amount 22 as 2, -20 as 0; Center 2805 as 255, -2550 as 0.
        {22.0f, 90.0f, 2, 91.0f, 255.0f},   {22.0f, 90.0f, 2, 89.0f, 0.0f},   {-20.0f, 90.0f, 2, 200.0f, 90.0f},
        {1.5f, 2805.0f, 1, 51.0f, 10.2f},   {1.5f, -2550.0f, 1, 204.0f, 244.8f},
    };
    for (const auto& row : rows) {
        ImageModContrast mod(1.0f, 90.0f, row.version);
        mod.parameterAt(0)->asFloat()->value = row.amount;
        mod.parameterAt(1)->asFloat()->value = row.center;
        for (const bool masked : {false, true}) {
            TestMask full(1.0f);
            const ApplyContext context = maskContext(&full);
            FloatImage image(1, 1, 3);
            image.data[0] = image.data[1] = image.data[2] = row.in;
            mod.renderFloat(image, masked ? &context : nullptr);
            EXPECT_NEAR(image.data[0], row.out, 1e-3f)
                << row.amount << " around " << row.center << " v" << row.version << ": " << row.in
                << (masked ? " masked" : "");
        }
    }
}

class ContrastAfterLut : public testsupport::CubeFileFolder {};

// A 1-D table from -0.02 to 1.05 sends 255 to 267.75 and 0 to -5.1; Contrast 1.2 after it
// keeps the brightest input the brightest output (white) and the darkest the darkest.
TEST_F(ContrastAfterLut, TheBrightestInputStaysTheBrightestOutput)
{
    ImageModLUT3D lut{GrowString(write("lift.cube", "LUT_1D_SIZE 2\n-0.02 -0.02 -0.02\n1.05 1.05 1.05\n").c_str())};
    ASSERT_EQ(lut.tableCount(), 1);
    const float levels[] = {0.0f, 3.0f, 64.0f, 128.0f, 192.0f, 240.0f, 250.0f, 255.0f};
    FloatImage image(8, 1, 3);
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c)
            image.data[x * 3 + c] = levels[x];
    lut.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[7 * 3], 267.75f, 1e-3f);
    EXPECT_NEAR(image.data[0], -5.1f, 1e-3f);
    ImageModContrast(1.2f, 90.0f, 2).renderFloat(image, nullptr);
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c) {
            const float v = image.data[x * 3 + c];
            ASSERT_TRUE(std::isfinite(v)) << levels[x];
            EXPECT_LE(v, image.data[7 * 3 + c]) << levels[x];
            if (x > 0)
                EXPECT_GE(v, image.data[(x - 1) * 3 + c]) << levels[x];
        }
    EXPECT_EQ(image.data[7 * 3], 255.0f);
    EXPECT_EQ(image.data[0], 0.0f);
}

// Contrast v2 of Amount amount renders every colour sample of source with the bits of the
// render's table read one sample at a time (the centre kept as it is), alpha untouched.
void expectTheTablesBits(const FloatImage& source, float amount, float center, bool wide)
{
    ImageModContrast mod(amount, center, 2);
    FloatImage rendered(source);
    mod.renderFloat(rendered, nullptr);
    const int channels = source.fPixelWidth;
    const float g = tone::contrastExponent(amount);
    const auto exact = [&](float v) { return v == center ? v : tone::contrastMap(v, center, g, 255.0f); };
    const tone::SampleCurveTable table(exact);
    size_t slips = 0;
    for (size_t i = 0; i < source.sampleCount(); ++i) {
        const float v = source.data[i];
        const float expected = i % size_t(channels) == 3 ? v : (v == center ? v : table(v, exact));
        if (!sameBitsOrNaN(expected, rendered.data[i]) && slips++ < 5)
            ADD_FAILURE() << "sample " << i << " = " << v << ": " << rendered.data[i] << " instead of " << expected
                          << " (amount " << amount << ", " << channels << " channels, "
                          << (wide ? "AVX2" : "baseline") << " rows)";
    }
    EXPECT_EQ(slips, 0u);
}

// A large float image reads the render's table eight pixels at a time in the AVX2 rows, four
// samples of a channel at a time in the baseline rows; each must keep the bits of the table
// read one sample at a time (the centre kept, the intervals the table computes exactly computed
// so), for awkward samples (every node of the table with its neighbours among them) in any lane
// and in the pixels left over at the end of a row.
TEST(ImageModContrast, LargeFloatImagesReadTheTableBitForBitAsSampleBySample)
{
    std::vector<float> nodes;
    for (int k = 0; k <= tone::SampleCurveTable::kIntervals; ++k) {
        const float node = float(k) / float(tone::SampleCurveTable::kNodesPerLevel);
        nodes.insert(nodes.end(), {node, std::nextafter(node, -1.0f), std::nextafter(node, 300.0f)});
    }
    for (const bool wide : {true, false})
        for (const float amount : {1.9f, 0.35f, 1.3f})
            for (const int channels : {3, 4}) {
                std::optional<lanes8::BaselineForced> baseline;
                if (!wide)
                    baseline.emplace();
                const float center = 90.0f;
                FloatImage source = awkwardSampleImage(371, 181, channels);
                placeSamples(source, nodes, 20011);
                ASSERT_GE(int64_t(source.width) * source.height, tone::SampleCurveTable::kMinPixels);
                expectTheTablesBits(source, amount, center, wide);
            }
}

} // namespace

namespace {

// A photo from an 8-bit file reads the table's results for its whole levels eight pixels at a
// time; from the first eight pixels with a sample that is not a whole level (a fraction, -0,
// 256, -3, not a number) the row goes on through the table's rows. Every sample must keep the
// bits of the table read one sample at a time.
TEST(ImageModContrast, WholeLevelsReadTheTableBitForBitAsSampleBySample)
{
    const float odd[] = {100.5f, -0.0f, 256.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 89.99999f};
    for (const bool wide : {true, false})
        for (const float amount : {1.9f, 0.35f})
            for (const int channels : {3, 4}) {
                std::optional<lanes8::BaselineForced> baseline;
                if (!wide)
                    baseline.emplace();
                const float center = 90.0f;
                FloatImage source(371, 181, channels);
                uint32_t state = 3;
                for (size_t i = 0; i < source.sampleCount(); ++i) {
                    state = state * 1664525u + 1013904223u;
                    source.data[i] = float(state >> 24);
                }
                // One odd sample in most rows, at places inside and at the ends of the eights.
                for (int y = 0; y < source.height; ++y)
                    if (y % 7 != 0)
                        source.row(y)[(y * 13) % (source.width * channels)] = odd[y % 6];
                expectTheTablesBits(source, amount, center, wide);
            }
}

} // namespace
