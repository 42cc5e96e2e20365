/*
 * Checks blending of one source colour into one destination pixel, at 8-bit, 16-bit and float
 * depth. A table of cases runs through a parameterized test that copies the destination, blends
 * into the copy and compares all four channels with hand-worked bytes. Separate tests then cover
 * what the table can't show: opacity 0, the full scale of the other depths, out-of-range and
 * non-numeric colours, and mode codes without a mode of their own. Integer results are expected
 * truncated, not rounded, so an expected value is often one below the rounded one.
 */
#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// The mode is a plain int, not the enum, so that rows can also pass codes such as 12, -1 and 1000.
struct BlendCase {
    const char* what;
    int mode;
    BlendColor source;
    std::array<uint8_t, 4> destination;
    std::array<uint8_t, 4> expected8;
};

// Joins the channels as decimal text, so one comparison covers the whole pixel and a failure
// prints all four numbers.
std::string show(const std::array<uint8_t, 4>& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

class Blend8Test : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend8Test, GivesTheTruncatedResult)
{
    const BlendCase& c = GetParam();
    std::array<uint8_t, 4> px = c.destination;
    blendPixel8(px.data(), c.source, c.mode);
    EXPECT_EQ(show(px), show(c.expected8)) << c.what;
}

// Worked row, "standard half over half": alpha is 0.5 + 128/255 * 0.5 = 0.751, which is 191.5 and
// truncates to 191. Red is (0.25 * 0.5 + 64/255 * 128/255 * 0.5) / 0.751 = 0.2503, or 63.8, stored
// as 63. In the overlay row, 64 lies in the dark half and gives 2 * 0.25 * 64 = 32, while 192 lies
// in the light half and gives 223.
const BlendCase kCases[] = {
    {"standard half red over transparent", BlendStandard, {1, 0, 0, 0.5}, {0, 0, 0, 0}, {255, 0, 0, 127}},
    {"standard opaque writes the colour", BlendStandard, {0.5, 0.25, 1, 1}, {9, 9, 9, 3}, {127, 63, 255, 255}},
    {"standard half over half", BlendStandard, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 128}, {63, 191, 212, 191}},
    {"multiply by white keeps the colour", BlendMultiply, {1, 1, 1, 1}, {10, 100, 200, 255}, {10, 100, 200, 255}},
    {"screen", BlendScreen, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 255}, {87, 215, 191, 255}},
    {"overlay both branches", BlendOverlay, {0.25, 0.75, 1, 1}, {64, 192, 128, 255}, {32, 223, 255, 255}},
    {"hard light both branches", BlendHardLight, {0.25, 0.75, 1, 1}, {64, 192, 128, 255}, {32, 223, 255, 255}},
    {"darken", BlendDarken, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 255}, {63, 191, 128, 255}},
    {"lighten", BlendLighten, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 255}, {64, 192, 191, 255}},
    {"add of white is white", BlendAdd, {1, 1, 1, 1}, {10, 100, 200, 255}, {255, 255, 255, 255}},
    {"add over transparent takes the opacity", BlendAdd, {1, 1, 1, 0.5}, {0, 0, 0, 0}, {255, 255, 255, 127}},
    {"add clamps the alpha sum", BlendAdd, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 128}, {64, 192, 191, 255}},
    {"soft light keeps opaque alpha", BlendSoftLight, {0.25, 0.75, 1, 1}, {64, 192, 128, 255}, {39, 215, 191, 255}},
    {"soft light mixes alpha too", BlendSoftLight, {0.25, 0.75, 1, 1}, {64, 192, 128, 128}, {51, 203, 223, 255}},
    {"hue of grey is red, alpha untouched", BlendHue, {0.5, 0.5, 0.5, 1}, {0, 0, 255, 77}, {255, 0, 0, 77}},
    {"hue keeps a grey destination", BlendHue, {1, 0, 0, 1}, {100, 100, 100, 200}, {100, 100, 100, 200}},
    {"hue of green at half opacity", BlendHue, {0, 1, 0, 0.5}, {200, 50, 50, 255}, {124, 125, 49, 255}},
    {"erase at full opacity clears alpha", BlendErase, {0.3, 0.3, 0.3, 1}, {64, 192, 128, 200}, {64, 192, 128, 0}},
    {"erase by a quarter", BlendErase, {0.25, 0.75, 1, 0.25}, {64, 192, 128, 128}, {64, 192, 128, 96}},
    {"opacity mask with black clears alpha", BlendOpacityMask, {0, 0, 0, 1}, {64, 192, 128, 200}, {64, 192, 128, 0}},
    {"opacity mask at opacity 0 clears alpha", BlendOpacityMask, {1, 1, 1, 0}, {64, 192, 128, 200}, {64, 192, 128, 0}},
    {"code 12 blends as standard", 12, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 128}, {63, 191, 212, 191}},
    {"code -1 blends as standard", -1, {0.25, 0.75, 1, 0.5}, {64, 192, 128, 128}, {63, 191, 212, 191}},
    {"code 1000 blends as standard", 1000, {1, 0, 0, 0.5}, {0, 0, 0, 0}, {255, 0, 0, 127}},
};

INSTANTIATE_TEST_SUITE_P(Table, Blend8Test, ::testing::ValuesIn(kCases));

TEST(BlendModes, OpacityZeroLeavesEveryModeButOpacityMaskAlone)
{
    // The second pixel has alpha 0, so with opacity 0 the combined alpha is 0 as well and a mode
    // that divides by it has nothing to divide by. The colour 10, 20, 30 must still survive.
    const std::array<uint8_t, 4> pixels[] = {{64, 192, 128, 200}, {10, 20, 30, 0}};
    for (int mode = -2; mode <= 13; ++mode) {
        // The opacity mask is left out because opacity 0 clears its alpha, as the table expects.
        if (mode == BlendOpacityMask)
            continue;
        for (const auto& start : pixels) {
            std::array<uint8_t, 4> p8 = start;
            blendPixel8(p8.data(), BlendColor(0.9, 0.1, 0.4, 0.0), mode);
            EXPECT_EQ(show(p8), show(start)) << "mode " << mode;

            // Multiplying by 257 spreads a byte over the 16-bit range exactly: 255 * 257 = 65535.
            Rgba16 p16{uint16_t(start[0] * 257), uint16_t(start[1] * 257), uint16_t(start[2] * 257),
                       uint16_t(start[3] * 257)};
            const Rgba16 before = p16;
            blendPixel16(p16, BlendColor(0.9, 0.1, 0.4, 0.0), mode);
            EXPECT_TRUE(p16.r == before.r && p16.g == before.g && p16.b == before.b && p16.a == before.a)
                << "mode " << mode;

            float pf[4] = {float(start[0]), float(start[1]), float(start[2]), float(start[3])};
            blendPixelF(pf, BlendColor(0.9, 0.1, 0.4, 0.0), mode);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(pf[k], float(start[k])) << "mode " << mode;
        }
    }
}

TEST(BlendModes, SixteenBitHueTakesRedFromRedLikeTheEightBitPath)
{
    // Grey source over opaque blue: red comes out full in both depths.
    Rgba16 blue{0, 0, 65535, 19789};
    blendPixel16(blue, BlendColor(0.5, 0.5, 0.5, 1.0), BlendHue);
    // The stored alpha 19789 is 77 * 257, so this repeats the table's grey-over-blue hue row at 16
    // bits.
    EXPECT_EQ(blue.r, 65535);
    EXPECT_EQ(blue.g, 0);
    EXPECT_EQ(blue.b, 0);
    EXPECT_EQ(blue.a, 19789);

    // Green at half opacity over a reddish pixel: each channel from its own HSL result.
    Rgba16 p{200 * 257, 50 * 257, 50 * 257, 65535};
    blendPixel16(p, BlendColor(0, 1, 0, 0.5), BlendHue);
    // The full hue result swaps red and green, so half opacity lands near (51400 + 12850) / 2 =
    // 32125. Red comes out at 32124 because truncation catches a value just under the whole
    // number.
    EXPECT_EQ(p.r, 32124);
    EXPECT_EQ(p.g, 32125);
    EXPECT_EQ(p.b, 12849);
}

TEST(BlendModes, SixteenAndFloatUseTheirOwnFullScale)
{
    Rgba16 p{0, 0, 0, 0};
    blendPixel16(p, BlendColor(1, 0, 0, 0.5), BlendStandard);
    EXPECT_EQ(p.r, 65535);
    // 0.5 * 65535 is 32767.5, truncated.
    EXPECT_EQ(p.a, 32767);

    float f[4] = {0, 0, 0, 0};
    blendPixelF(f, BlendColor(1, 0, 0, 0.5), BlendStandard);
    EXPECT_FLOAT_EQ(f[0], 255.0f);
    EXPECT_FLOAT_EQ(f[3], 127.5f); // float results stay unrounded

    float s[4] = {64, 192, 128, 255};
    blendPixelF(s, BlendColor(0.25, 0.75, 1, 1), BlendSoftLight);
    // The byte table expects 39 for the same input, so neither depth's expected value can be
    // derived from the other's.
    EXPECT_NEAR(s[0], 40.0314f, 1e-3);
    EXPECT_FLOAT_EQ(s[3], 255.0f);
}

// Run under the sanitizer build: opacities outside 0..1 must not reach an undefined
// float-to-integer conversion.
TEST(BlendModes, OutOfRangeOpacityConvertsSafely)
{
    for (int mode = 0; mode < blendModeCount; ++mode) {
        uint8_t p[4] = {64, 192, 128, 200};
        blendPixel8(p, BlendColor(3.0, -2.0, 0.5, 4.0), mode);
        Rgba16 q{100, 60000, 3, 65535};
        blendPixel16(q, BlendColor(0.5, 0.5, 0.5, -7.0), mode);
    }
    uint8_t p[4] = {0, 0, 0, 0};
    blendPixel8(p, BlendColor(1, 1, 1, 4.0), BlendStandard);
    // Only this result is pinned: an opacity of 4 has to end as full alpha, not as a wrapped byte.
    // The loop above just has to run cleanly under the sanitizer.
    EXPECT_EQ(p[3], 255);
}

TEST(BlendModes, HueOfAColourWithoutANumberIsRed)
{
    // A NaN component gives no hue: the source reads as grey, whose hue is red.
    for (const BlendColor& c : {BlendColor(std::nan(""), 0, 0, 1), BlendColor(0, std::nan(""), 0.5, 1),
                                BlendColor(INFINITY, INFINITY, 0, 1)}) {
        // Blue is the start colour because a hue that was skipped would leave it blue, while a hue
        // of red moves the full value to the first channel.
        uint8_t p[4] = {0, 0, 255, 90};
        blendPixel8(p, c, BlendHue);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 90);
    }
}

TEST(BlendModes, Names)
{
    EXPECT_STREQ(blendModeName(0), "Standard");
    EXPECT_STREQ(blendModeName(6), "Soft Light");
    EXPECT_STREQ(blendModeName(11), "Opacity Mask");
    // The names stop at 11; codes on either side share one fallback name, although they blend as
    // standard.
    EXPECT_STREQ(blendModeName(12), "Unspecified");
    EXPECT_STREQ(blendModeName(-1), "Unspecified");
}

} // namespace
