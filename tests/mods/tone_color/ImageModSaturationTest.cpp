#include "mods/tone_color/ImageModSaturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModSaturation, AmountZeroGivesLinearLumaInVersion1AndRmsLuminanceInVersion2)
{
    // Version 1: 0.299 x 200 + 0.587 x 100 + 0.114 x 50 = 59.8 + 58.7 + 5.7 = 124.2.
    ImageModSaturation v1(0.0f, 1);
    FloatImage a = toFloat(pixels8({{200, 100, 50}}));
    v1.renderFloat(a, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a.data[k], 124.2f, 1e-4);

    // Version 2: sqrt(0.299 x 40000 + 0.587 x 10000 + 0.114 x 2500) = sqrt(18115) = 134.592;
    // the byte render keeps its integer part.
    ImageModSaturation v2(0.0f, 2);
    FloatImage b = toFloat(pixels8({{200, 100, 50}}));
    v2.renderFloat(b, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(b.data[k], 134.592f, 1e-3);
    ByteImage c = pixels8({{200, 100, 50}});
    v2.render8(c, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(c.data[k], 134);
}

// The squares of the RMS luminance would count a sample below 0 as bright: a grey pixel of
// -1000 turned white at Amount 0. Its luminance reads the samples held to 0..255.
TEST(ImageModSaturation, Version2LuminanceReadsSamplesHeldToTheRange)
{
    const struct {
        float r, g, b, out;
    } rows[] = {{-1000.0f, -1000.0f, -1000.0f, 0.0f}, {1e4f, 1e4f, 1e4f, 255.0f}, {-3.0f, 0.0f, 0.0f, 0.0f},
                {300.0f, 255.0f, 255.0f, 255.0f}};
    for (const auto& row : rows) {
        FloatImage image(1, 1, 3);
        image.data[0] = row.r;
        image.data[1] = row.g;
        image.data[2] = row.b;
        ImageModSaturation(0.0f, 2).renderFloat(image, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(image.data[k], row.out) << row.r << " " << row.g << " " << row.b;
    }
}

TEST(ImageModSaturation, FactorRisesSteeplyAndIsCapped)
{
    // 1.5 gives the factor 1 / (2 - 1.5) = 2, which doubles the distance from grey
    // (version 1): the luma of (150, 100, 100) is 44.85 + 58.7 + 11.4 = 114.95, so red
    // becomes 300 - 114.95 = 185.05 and green and blue 200 - 114.95 = 85.05.
    ImageModSaturation mod(1.5f, 1);
    FloatImage image = toFloat(pixels8({{150, 100, 100}}));
    mod.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[0], 185.05f, 1e-3);
    EXPECT_NEAR(image.data[1], 85.05f, 1e-3);
    EXPECT_NEAR(image.data[2], 85.05f, 1e-3);
    // At 2 (and far beyond) every channel that differs from grey is driven to 0 or 255.
    for (float amount : {2.0f, 50.0f}) {
        for (int version : {1, 2}) {
            ImageModSaturation strong(amount, version);
            ByteImage px = pixels8({{200, 100, 50}});
            strong.render8(px, nullptr);
            EXPECT_EQ(px.data[0], 255);
            EXPECT_EQ(px.data[2], 0);
        }
    }
    // The cap 1.99999 is the float 2 - 84 x 2^-23, so the largest factor is 2^23 / 84 =
    // 99864.38: finite, so a grey pixel stays grey at Amount 2, and a pixel a hair off grey
    // moves by that factor. For (100.001, 100, 100) (the float 100.00099945) the luma is
    // 100.0002975, so red becomes 100.0002975 + 0.000702 x 99864.38 = 170.10 and green
    // 100.0002975 - 0.0002975 x 99864.38 = 70.29. The products reach 1e7, where one float
    // step is 1, so the moved samples are good to a level.
    for (float amount : {1.99999f, 2.0f, 7.0f}) {
        ImageModSaturation capped(amount, 1);
        FloatImage near(2, 1, 3);
        const float in[6] = {100.001f, 100.0f, 100.0f, 77.0f, 77.0f, 77.0f};
        std::copy(in, in + 6, near.data);
        capped.renderFloat(near, nullptr);
        EXPECT_NEAR(near.data[0], 170.10, 1.0) << amount;
        EXPECT_NEAR(near.data[1], 70.29, 1.0) << amount;
        EXPECT_GT(near.data[0], in[0] + 60.0f) << amount; // moved by about 0.0007 x 1e5
        for (int k = 3; k < 6; ++k)
            EXPECT_FLOAT_EQ(near.data[k], 77.0f) << amount;
    }
}

TEST(ImageModSaturation, GreyPixelsAndGreyImagesStay)
{
    for (int version : {1, 2}) {
        ImageModSaturation mod(0.2f, version);
        ByteImage image = pixels8({{0, 0, 0}, {77, 77, 77}, {255, 255, 255}});
        const ByteImage input(image);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << version;
        ByteImage grey(3, 1, 1);
        grey.data[0] = 10;
        grey.data[1] = 128;
        grey.data[2] = 250;
        const ByteImage greyInput(grey);
        mod.render8(grey, nullptr);
        EXPECT_TRUE(sameSamples(grey, greyInput)) << version;
    }
}

TEST(ImageModSaturation, FactoryMakesVersion2AndCloneKeepsTheVersion)
{
    ImageModSaturation legacy(0.5f, 1);
    std::unique_ptr<ImageMod> fresh(legacy.createInstance());
    EXPECT_EQ(fresh->version, 2);
    EXPECT_EQ(cloneOf(legacy)->version, 1);
}

// The render written out the plain way, one pixel at a time, for the faster float rows to be
// held to bit for bit.
float heldToRange(float v)
{
    const float low = v > 0.0f ? v : 0.0f;
    return low < 255.0f ? low : 255.0f;
}

void saturateByHand(FloatImage& image, float amount, int version, const TestMask* mask)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixelAt(x, y);
            float s = mask ? 1.0f + (amount - 1.0f) * mask->byPosition(x, y) : amount;
            s = std::min(s, 1.99999f);
            if (s > 1.0f)
                s = 1.0f / (2.0f - s);
            if (version == 2 && image.colorChannels >= 3) {
                const double r = heldToRange(p[0]), g = heldToRange(p[1]), b = heldToRange(p[2]);
                const float l = float(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
                for (int c = 0; c < 3; ++c)
                    p[c] = heldToRange(l + (p[c] - l) * s);
            } else {
                const float l = image.colorChannels >= 3 ? float(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) : p[0];
                for (int c = 0; c < image.colorChannels; ++c)
                    p[c] = heldToRange(p[c] * s + l * (1.0f - s));
            }
        }
}

// Every triple of these levels, in rows of 263 pixels (four full runs of 64, a tail that is
// not a multiple of four or eight): ties, each channel the largest and the smallest, the ends
// of 0..255, samples beyond them, -0, a denormal, infinities and NaN; then rows of distinct
// values a little beyond 0..255, where a product or sum taken in another order would round
// differently. Alpha is distinct per pixel, now and then -0, a denormal or NaN.
FloatImage saturationLevels(int channels)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float levels[] = {0.0f, 0.5f, 37.25f, 100.001f, 127.5f, 200.0f, 254.75f, 255.0f, -3.0f,
                            262.0f, 1e4f, -inf, std::nanf(""), -0.0f, 1e-40f, inf};
    const int n = int(sizeof(levels) / sizeof(levels[0]));
    FloatImage image(n * n + 7, n + 120, channels);
    uint32_t state = 2024;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* px = image.pixelAt(x, y);
            for (int c = 0; c < std::min(channels, 3); ++c) {
                state = state * 1664525u + 1013904223u;
                px[c] = float(state >> 8) * (270.0f / 16777216.0f) - 7.5f;
            }
            if (y < n && x < n * n) {
                px[0] = levels[y];
                if (channels >= 3) {
                    px[1] = levels[x / n];
                    px[2] = levels[x % n];
                }
            }
            if (channels == 4) {
                const float odd[3] = {-0.0f, 1e-40f, std::nanf("")};
                px[3] = x % 37 < 3 ? odd[x % 37] : float(x % 256) + 0.5f;
            }
        }
    return image;
}

TEST(ImageModSaturation, FloatRendersBitForBitTheWrittenArithmetic)
{
    const float amounts[] = {0.0f, 0.37f, 1.3f, 1.5f, 1.99999f, 2.0f, 3.0f, -0.5f, 1e30f, -1e30f};
    // The eight-lane form where the processor has it, and the four-lane one it falls back on.
    for (bool baseline : {false, true})
        for (int version : {1, 2})
            for (int channels : {1, 3, 4})
                for (float amount : amounts)
                    for (bool masked : {false, true}) {
                        std::optional<lanes8::BaselineForced> forced;
                        if (baseline)
                            forced.emplace();
                        ImageModSaturation mod(amount, version);
                        TestMask mask;
                        mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 5) * 0.25f; };
                        const ApplyContext context = maskContext(&mask);
                        const FloatImage source = saturationLevels(channels);
                        FloatImage rendered(source), byHand(source);
                        mod.renderFloat(rendered, masked ? &context : nullptr);
                        // An Amount beyond the entry's 0..2 (a filter file's) renders as that limit.
                        const float held = amount < 0.0f ? 0.0f : (amount > 2.0f ? 2.0f : amount);
                        saturateByHand(byHand, held, version, masked ? &mask : nullptr);
                        const std::string what = "version " + std::to_string(version) + " channels " +
                                                 std::to_string(channels) + " amount " + std::to_string(amount) +
                                                 (masked ? " masked" : "") + (baseline ? " baseline" : "");
                        EXPECT_TRUE(sameSamples(rendered, byHand)) << what;
                        EXPECT_FALSE(sameSamples(rendered, source)) << what;
                    }
}

} // namespace
