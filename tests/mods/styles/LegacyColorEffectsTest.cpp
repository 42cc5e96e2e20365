// Tint, White Balance, RGB Swap, Selective Saturation, Color Correction, Color Filter,
// Colorize and Dye.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModColorize.h"
#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModRGBSwap.h"
#include "mods/styles/ImageModSelectiveColor.h"
#include "mods/styles/ImageModTint.h"
#include "mods/styles/ImageModWhiteBalance.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/styles/LegacyTestSupport.h"

namespace {

using namespace tonetest;

const ColorRGBA kRed(255.0f, 0.0f, 0.0f, 255.0f);
const ColorRGBA kGreen(0.0f, 255.0f, 0.0f, 255.0f);
const ColorRGBA kBlue(0.0f, 0.0f, 255.0f, 255.0f);

using Case = legacytest::NeutralCase;

TEST(LegacyColorEffects, NeutralSettingsLeaveTheImageAndAskNoMask)
{
    const std::vector<legacytest::NeutralCase> cases = {
        {"Tint", [] { return new ImageModTint(0.0f, kBlue); }},
        {"White Balance at 0", [] { return new ImageModWhiteBalance(0.0f, kRed); }},
        {"White Balance grey", [] { return new ImageModWhiteBalance(1.0f, ColorRGBA(90, 90, 90, 255)); }},
        {"Color Filter", [] { return new ImageModColorFilter(0.0f, kGreen); }},
        {"Colorize", [] { return new ImageModColorize(0.0f, kGreen); }},
        {"Dye", [] { return new ImageModDye(2, 0.0f, kBlue); }},
        {"Dye v1", [] { return new ImageModDye(1, 0.0f, kBlue); }},
        {"Color Correction", [] { return new ImageModColorCorrector(0.0f, kRed, kGreen, kBlue); }},
        {"Color Correction grey", [] {
             const ColorRGBA g(70, 70, 70, 255);
             return new ImageModColorCorrector(1.0f, g, g, g);
         }},
        {"RGB Swap", [] { return new ImageModRGBSwap(); }},
        {"Selective Saturation", [] { return new ImageModSelectiveColor(kRed, 50.0f, 1.0f); }},
    };
    const ByteImage bytes = randomByteImage(11, 7, 4, 31);
    legacytest::expectNeutral(cases, bytes, toFloat(bytes));
}

TEST(LegacyColorEffects, ThreeSampleEffectsLeaveGreyImages)
{
    const Case cases[] = {
        {"Tint", [] { return new ImageModTint(0.5f, kBlue); }},
        {"Colorize", [] { return new ImageModColorize(0.5f, kGreen); }},
        {"Color Correction", [] { return new ImageModColorCorrector(1.0f, kRed, kGreen, kBlue); }},
        {"RGB Swap", [] { return new ImageModRGBSwap(kBlue, kGreen, kRed); }},
        {"Selective Saturation", [] { return new ImageModSelectiveColor(kRed, 50.0f, 0.0f); }},
    };
    for (const int channels : {1, 2}) {
        const ByteImage bytes = randomByteImage(6, 4, channels, 3);
        for (const Case& c : cases) {
            std::unique_ptr<ImageMod> mod(c.make());
            ByteImage b(bytes);
            mod->render8(b, nullptr);
            EXPECT_TRUE(sameSamples(b, bytes)) << c.what << " " << channels;
        }
    }
}

TEST(LegacyColorEffects, TintMixesTowardTheColour)
{
    ImageModTint full(1.0f, ColorRGBA(10, 20, 30, 255));
    ByteImage image = pixels8({{200, 100, 50, 77}}, 4);
    full.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 10);
    EXPECT_EQ(image.data[1], 20);
    EXPECT_EQ(image.data[2], 30);
    EXPECT_EQ(image.data[3], 77);
    ImageModTint half(0.25f, ColorRGBA(0, 255, 0, 255));
    FloatImage f = toFloat(pixels8({{200, 100, 50}}));
    half.renderFloat(f, nullptr);
    EXPECT_FLOAT_EQ(f.data[0], 0.75f * 200.0f);
    EXPECT_FLOAT_EQ(f.data[1], 0.75f * 100.0f + 0.25f * 255.0f);
}

TEST(LegacyColorEffects, WhiteBalanceAddsTheColoursDepartureFromGrey)
{
    // Mean of (255, 0, 0) is 85: red gains 170 x 0.1, green and blue lose 8.5.
    ImageModWhiteBalance mod(0.1f, kRed);
    FloatImage f = toFloat(pixels8({{100, 100, 100}, {250, 5, 5}}));
    mod.renderFloat(f, nullptr);
    const float mean = 255.0f * 0.33333334f;
    EXPECT_FLOAT_EQ(f.data[0], 100.0f - (mean - 255.0f) * 0.1f);
    EXPECT_FLOAT_EQ(f.data[1], 100.0f - mean * 0.1f);
    EXPECT_EQ(f.data[3], 255.0f); // clamped
    EXPECT_EQ(f.data[4], 0.0f);
}

TEST(LegacyColorEffects, RGBSwapMatrix)
{
    // Dim primaries are scaled to full strength: each pixel maps to itself, up to truncation.
    ImageModRGBSwap dim(ColorRGBA(200, 0, 0, 255), ColorRGBA(0, 200, 0, 255), ColorRGBA(0, 0, 200, 255));
    const ByteImage input = randomByteImage(16, 8, 4, 7);
    ByteImage b(input);
    dim.render8(b, nullptr);
    for (size_t i = 0; i < b.sampleCount(); ++i)
        ASSERT_LE(std::abs(int(b.data[i]) - int(input.data[i])), 1) << i;
    FloatImage f = toFloat(input);
    dim.renderFloat(f, nullptr);
    EXPECT_LT(largestTwinGap(input, f), 1e-3f);
    // Red and Blue swapped exchange the red and blue samples; alpha keeps its value.
    ImageModRGBSwap swapped(kBlue, kGreen, kRed);
    FloatImage s = toFloat(pixels8({{200, 100, 50, 90}}, 4));
    swapped.renderFloat(s, nullptr);
    EXPECT_NEAR(s.data[0], 50.0f, 1e-3f);
    EXPECT_NEAR(s.data[1], 100.0f, 1e-3f);
    EXPECT_NEAR(s.data[2], 200.0f, 1e-3f);
    EXPECT_EQ(s.data[3], 90.0f);
    // Only an alpha that differs is enough to run the matrix (here the identity).
    ImageModRGBSwap alpha(ColorRGBA(255, 0, 0, 0), kGreen, kBlue);
    FloatImage a = toFloat(pixels8({{200, 100, 50}}));
    alpha.renderFloat(a, nullptr);
    EXPECT_NEAR(a.data[0], 200.0f, 1e-3f);
    // Column sums of 255 leave the scale at 1: a half-red channel gives half.
    ImageModRGBSwap mix(ColorRGBA(127.5f, 0, 0, 255), ColorRGBA(127.5f, 255, 0, 255), kBlue);
    FloatImage m = toFloat(pixels8({{200, 100, 50}}));
    mix.renderFloat(m, nullptr);
    EXPECT_NEAR(m.data[0], 0.5f * 200.0f + 0.5f * 100.0f, 1e-3f);
}

TEST(LegacyColorEffects, RGBSwapWithBlackColoursStaysFinite)
{
    const ColorRGBA black;
    ImageModRGBSwap none(black, black, black);
    FloatImage f = toFloat(randomByteImage(5, 5, 3, 2));
    none.renderFloat(f, nullptr);
    for (size_t i = 0; i < f.sampleCount(); ++i)
        ASSERT_EQ(f.data[i], 0.0f) << i;
    // One channel fed by nothing leaves the other channels' scale.
    ImageModRGBSwap twoChannels(ColorRGBA(200, 0, 0, 255), ColorRGBA(0, 200, 0, 255), black);
    FloatImage g = toFloat(pixels8({{100, 100, 100}}));
    twoChannels.renderFloat(g, nullptr);
    EXPECT_NEAR(g.data[0], 100.0f, 1e-3f);
    EXPECT_NEAR(g.data[1], 100.0f, 1e-3f);
    EXPECT_EQ(g.data[2], 0.0f);
}

TEST(LegacyColorEffects, SelectiveSaturationActsNearTheHue)
{
    // Saturation 0 greys the chosen hue; grey counts as red but stays grey.
    // Red's luma: 0.299 x 200 + 0.587 x 50 + 0.114 x 50 = 59.8 + 29.35 + 5.7 = 94.85.
    ImageModSelectiveColor mod(kRed, 10.0f, 0.0f);
    ByteImage image = pixels8({{200, 50, 50}, {50, 200, 50}, {120, 120, 120}});
    const ByteImage input(image);
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 94);
    EXPECT_EQ(image.data[1], 94);
    EXPECT_EQ(image.data[2], 94);
    for (int k = 3; k < 9; ++k)
        EXPECT_EQ(image.data[k], input.data[k]) << k;
    // The soft edge: Tolerance 10 is d = 18 degrees, and the effect ends at 1.5 d = 27.
    // With red 200 and blue 40 the hue is 60 (g - 40) / 160 degrees. Between d and 1.5 d the
    // weight is w = 1 - powerSCurve((u - 18) x 2 / 18, 2), and Saturation 0 makes the factor
    // 1 - w: each sample becomes v (1 - w) + luma w.
    const struct {
        float g;     // hue 60 (g - 40) / 160
        float w;     // the weight at that hue
        float luma;  // 0.299 x 200 + 0.587 g + 0.114 x 40
        float out[3];
    } edge[] = {
        // 22.5 degrees: powerSCurve(0.5, 2) = 1 - 0.5 x 1^2, so w = 0.5.
        {100, 0.5f, 123.06f, {161.53f, 111.53f, 81.53f}},
        // 20.25 degrees: powerSCurve(0.25, 2) = 0.5 x 0.5^2 = 0.125, so w = 0.875.
        {94, 0.875f, 119.538f, {129.59575f, 116.34575f, 109.59575f}},
        // 30 degrees lies beyond 27: untouched.
        {120, 0.0f, 0.0f, {200, 120, 40}},
    };
    for (const auto& e : edge) {
        FloatImage f(1, 1, 3);
        f.data[0] = 200;
        f.data[1] = e.g;
        f.data[2] = 40;
        mod.renderFloat(f, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(f.data[k], e.out[k], 1e-3f) << "green " << e.g << " sample " << k;
    }
    // Tolerance 0 changes only the exact hue.
    ImageModSelectiveColor exact(kRed, 0.0f, 0.0f);
    ByteImage two = pixels8({{200, 50, 50}, {200, 60, 50}});
    exact.render8(two, nullptr);
    EXPECT_EQ(two.data[1], two.data[0]);
    EXPECT_EQ(two.data[4], 60);
}

TEST(LegacyColorEffects, SelectiveSaturationFactorAboveOne)
{
    // 1..2 maps onto 1 / (2 - s): 1.5 gives 2, so (140, 100, 100) on the red hue, luma
    // 41.86 + 58.7 + 11.4 = 111.96, becomes (280 - 111.96, 200 - 111.96, ...) =
    // (168.04, 88.04, 88.04). 2 itself gives 1 / (2 - 1.99999) = 2^23 / 84 = 99864.38: the
    // float pixel (100.001, 100, 100), luma 100.0002975, becomes 100.0002975 + 0.000702 x
    // 99864.38 = 170.10 red and 100.0002975 - 0.0002975 x 99864.38 = 70.29 green and blue,
    // good to a level (the products reach 1e7, where one float step is 1).
    const struct {
        float saturation;
        float in[3], out[3], within;
    } rows[] = {
        {1.5f, {140, 100, 100}, {168.04f, 88.04f, 88.04f}, 1e-3f},
        {2.0f, {100.001f, 100, 100}, {170.10f, 70.29f, 70.29f}, 1.0f},
    };
    for (const auto& row : rows) {
        ImageModSelectiveColor mod(kRed, 20.0f, row.saturation);
        FloatImage f(1, 1, 3);
        std::copy(row.in, row.in + 3, f.data);
        mod.renderFloat(f, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(f.data[k], row.out[k], row.within) << row.saturation << " sample " << k;
    }
}

TEST(LegacyColorEffects, ColorCorrectionShiftsEachBandThreeTimes)
{
    // A black pixel is all shadow: it receives the shadow shift (c - mean) x 0.3 three times,
    // each step clamped (green and blue stay at 0).
    ImageModColorCorrector mod(1.0f, kRed, ColorRGBA(), ColorRGBA());
    FloatImage f = toFloat(pixels8({{0, 0, 0}, {255, 255, 255}}));
    mod.renderFloat(f, nullptr);
    const float shift = (255.0f - 255.0f * 0.33333334f) * float(1.0 * 0.3);
    EXPECT_NEAR(f.data[0], 3.0f * shift, 1e-3f);
    EXPECT_EQ(f.data[1], 0.0f);
    EXPECT_EQ(f.data[2], 0.0f);
    // White has no shadow weight.
    EXPECT_EQ(f.data[4], 255.0f);
    EXPECT_EQ(f.data[5], 255.0f);
}

TEST(LegacyColorEffects, ColorFilterLightensAndDarkens)
{
    ImageModColorFilter white(1.0f, ColorRGBA(255, 255, 255, 255));
    ImageModColorFilter black(1.0f, ColorRGBA(0, 0, 0, 255));
    ImageModColorFilter half(1.0f, ColorRGBA(127.5f, 255, 0, 255));
    ByteImage a = pixels8({{200, 100, 50}}), b(a), c(a);
    white.render8(a, nullptr);
    black.render8(b, nullptr);
    half.render8(c, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.data[k], 255);
        EXPECT_EQ(b.data[k], 0);
    }
    EXPECT_EQ(c.data[0], 200); // 127.5 leaves its channel
    EXPECT_EQ(c.data[1], 255);
    EXPECT_EQ(c.data[2], 0);
}

TEST(LegacyColorEffects, ColorizeAddsTheColoursDeparture)
{
    ImageModColorize mod(0.5f, ColorRGBA(255, 0, 0, 255));
    FloatImage f = toFloat(pixels8({{100, 100, 100, 9}}, 4));
    mod.renderFloat(f, nullptr);
    const float mean = 255.0f * 0.33333334f;
    EXPECT_FLOAT_EQ(f.data[0], 100.0f + (255.0f - mean) * 0.5f);
    EXPECT_FLOAT_EQ(f.data[1], 100.0f - mean * 0.5f);
    EXPECT_EQ(f.data[3], 9.0f);
}

TEST(LegacyColorEffects, DyeByVersion)
{
    // Version 2 keeps the pixel's HSV value and takes the colour's hue and saturation.
    ImageModDye v2(2, 1.0f, ColorRGBA(0, 0, 255, 255));
    FloatImage a = toFloat(pixels8({{200, 100, 50}}));
    v2.renderFloat(a, nullptr);
    EXPECT_NEAR(a.data[0], 0.0f, 1e-3f);
    EXPECT_NEAR(a.data[1], 0.0f, 1e-3f);
    EXPECT_NEAR(a.data[2], 200.0f, 1e-3f);
    // Other versions: value = luma x the colour's value, saturation fading with it.
    ImageModDye v1(1, 1.0f, ColorRGBA(0, 0, 255, 255));
    FloatImage b = toFloat(pixels8({{200, 100, 50}}));
    v1.renderFloat(b, nullptr);
    const float t = float(0.299 * 200 + 0.587 * 100 + 0.114 * 50) / 255.0f;
    ColorRGBA dye;
    dye.setHSV(240.0f, 1.0f - t, t);
    EXPECT_NEAR(b.data[0], dye.r, 1e-3f);
    EXPECT_NEAR(b.data[2], dye.b, 1e-3f);
    EXPECT_EQ(std::unique_ptr<ImageMod>(v1.createInstance())->version, 1);
    EXPECT_EQ(std::unique_ptr<ImageMod>(ImageModDye().createInstance())->version, 2);
}

TEST(LegacyColorEffects, TwinsAgreeUpToTruncation)
{
    const Case cases[] = {
        {"Tint", [] { return new ImageModTint(0.6f, ColorRGBA(30, 200, 120, 255)); }},
        {"White Balance", [] { return new ImageModWhiteBalance(0.7f, ColorRGBA(230, 120, 40, 255)); }},
        {"RGB Swap", [] { return new ImageModRGBSwap(ColorRGBA(90, 40, 200, 255), kGreen, ColorRGBA(220, 0, 30, 255)); }},
        {"Selective Saturation", [] { return new ImageModSelectiveColor(ColorRGBA(229, 182, 171, 255), 40.0f, 1.6f); }},
        {"Color Correction", [] { return new ImageModColorCorrector(0.8f, kBlue, kRed, kGreen); }},
        {"Color Filter", [] { return new ImageModColorFilter(0.7f, ColorRGBA(255, 127, 40, 255)); }},
        {"Colorize", [] { return new ImageModColorize(0.7f, ColorRGBA(255, 127, 40, 255)); }},
        {"Dye", [] { return new ImageModDye(2, 0.7f, ColorRGBA(255, 127, 40, 255)); }},
        {"Dye v1", [] { return new ImageModDye(1, 0.7f, ColorRGBA(255, 127, 40, 255)); }},
    };
    const ByteImage input = randomByteImage(19, 9, 4, 12);
    for (const Case& c : cases) {
        std::unique_ptr<ImageMod> mod(c.make());
        ByteImage b(input);
        mod->render8(b, nullptr);
        FloatImage f = toFloat(input);
        mod->renderFloat(f, nullptr);
        // Color Correction truncates after each of its nine steps, Dye after its tint and
        // after the mix; the others once.
        const std::string what = c.what;
        const float tolerance = what == "Color Correction" ? 9.0f : (what == "Dye" ? 2.0f : 1.0f);
        EXPECT_LT(largestTwinGap(b, f), tolerance) << c.what;
    }
}

// Float pixels run four at a time; each colour sample must keep the bits of the written
// matrix: the samples over 255, each output the sum red x r + green x g + blue x b of the
// scaled colours' components in that order, held to 0..255, alpha untouched, in any lane and
// in the pixels left over at the end of a row.
TEST(LegacyColorEffects, RGBSwapFloatRendersBitForBitTheWrittenArithmetic)
{
    const ColorRGBA sets[][3] = {
        {ColorRGBA(181.71553f, 52.205475f, 42.400295f, 255.0f), ColorRGBA(38.2043f, 156.29033f, 67.985504f, 255.0f),
         ColorRGBA(52.553768f, 70.184723f, 189.19356f, 255.0f)},
        {kBlue, kGreen, kRed},
        {ColorRGBA(200.3f, 17.1f, 0.0f, 255.0f), ColorRGBA(0.7f, 99.9f, 31.3f, 255.0f), ColorRGBA(3.0f, 0.0f, 250.1f, 255.0f)}};
    // Through the baseline build and, where the processor has it, the AVX2 one.
    for (const bool baseline : {true, false})
    for (const auto& colours : sets)
        for (const int channels : {3, 4}) {
            std::optional<lanes8::BaselineForced> forced;
            if (baseline)
                forced.emplace();
            const FloatImage source = legacytest::awkwardPixels(channels);
            FloatImage rendered(source), byHand(source);
            ImageModRGBSwap(colours[0], colours[1], colours[2]).renderFloat(rendered, nullptr);
            const ColorRGBA &R = colours[0], &G = colours[1], &B = colours[2];
            const float sums[3] = {R.r + G.r + B.r, R.g + G.g + B.g, R.b + G.b + B.b};
            const float k = std::min({255.0f / sums[0], 255.0f / sums[1], 255.0f / sums[2]});
            const float red[3] = {R.r * k, R.g * k, R.b * k};
            const float green[3] = {G.r * k, G.g * k, G.b * k};
            const float blue[3] = {B.r * k, B.g * k, B.b * k};
            for (int y = 0; y < byHand.height; ++y)
                for (int x = 0; x < byHand.width; ++x) {
                    float* p = byHand.pixelAt(x, y);
                    const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        p[c] = clampSample(red[c] * r + green[c] * g + blue[c] * b);
                }
            legacytest::expectSameBits(rendered, byHand,
                                       std::to_string(channels) + " channels" + (baseline ? ", baseline" : ""));
            EXPECT_FALSE(sameSamples(rendered, source));
        }
}

// Float pixels run four at a time; each must keep the bits of overlayColor's arithmetic, for
// colour components that lighten, darken and leave a channel, in any lane and in the pixels
// left over at the end of a row.
TEST(LegacyColorEffects, ColorFilterFloatRendersBitForBitTheWrittenArithmetic)
{
    const ColorRGBA colours[] = {ColorRGBA(242.0f, 185.0f, 71.0f, 255.0f), ColorRGBA(127.5f, 0.0f, 255.0f, 255.0f),
                                 ColorRGBA(119.475685f, 127.4f, 200.0f, 255.0f)};
    // Through the baseline build and, where the processor has it, the AVX2 one.
    for (const bool baseline : {true, false})
    for (const ColorRGBA& colour : colours)
        for (const float amount : {1.0f, 0.105f})
            for (const int channels : {3, 4}) {
                std::optional<lanes8::BaselineForced> forced;
                if (baseline)
                    forced.emplace();
                const FloatImage source = legacytest::awkwardPixels(channels);
                FloatImage rendered(source), byHand(source);
                ImageModColorFilter(amount, colour).renderFloat(rendered, nullptr);
                const float c[3] = {colour.r, colour.g, colour.b};
                for (int y = 0; y < byHand.height; ++y)
                    for (int x = 0; x < byHand.width; ++x) {
                        float* p = byHand.pixelAt(x, y);
                        for (int k = 0; k < 3; ++k) {
                            float v = p[k];
                            if (c[k] > 127.5f)
                                v = v + (c[k] - 127.5f) * 0.007843138f * amount * (255.0f - v);
                            else
                                v = v - v * amount * (127.5f - c[k]) * 0.007843138f;
                            p[k] = clampSample(v);
                        }
                    }
                legacytest::expectSameBits(rendered, byHand,
                                           "amount " + std::to_string(amount) + (baseline ? ", baseline" : ""));
            }
}

} // namespace
