/*
 * Pins down the numeric behaviour of the colour and pixel helpers: conversions between RGB, HSV
 * and HSL, gamma, luma and saturation changes, colour casts, pasting, histograms and the final
 * clamp to a sample. Samples run from 0 to 255 in both byte and float form, hues are in degrees,
 * and saturation, value and lightness are fractions of one. Much of the checking sets a byte
 * helper beside its float twin, because byte results lose their fraction on storing while float
 * results keep it. The expected values therefore depend on truncation: 127.5 is stored as 127.
 * Each test builds its own pixels and images, so the tests can run in any order.
 */
#include "dunmarrow_std_core/graphics/PixelHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/Curve.h"

namespace {

// The colour is given in levels of 0 to 255, the hue in degrees, and saturation and value as
// fractions. For 200, 100, 50 the value is 200 / 255 = 0.784314, the saturation (200 - 50) / 200 =
// 0.75 and the hue 60 x (100 - 50) / 150 = 20.
struct HsvCase {
    int r, g, b;
    float hue, saturation, value;
};

class RgbToHsvTable : public ::testing::TestWithParam<HsvCase> {};

TEST_P(RgbToHsvTable, EightBitAndFloatAgreeWithTheTable)
{
    const HsvCase c = GetParam();
    const uint8_t p8[3] = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
    const float pf[3] = {float(c.r), float(c.g), float(c.b)};
    float h, s, v;
    // The byte form also returns the hue, which must agree with the one written through the
    // pointer.
    EXPECT_NEAR(rgbToHsv8(p8, &h, &s, &v), c.hue, 1e-3);
    EXPECT_NEAR(h, c.hue, 1e-3);
    EXPECT_NEAR(s, c.saturation, 1e-5);
    EXPECT_NEAR(v, c.value, 1e-5);
    // HSV hue stays below 360, unlike the HSL hue, which is 360 for pure red. A colour on the
    // magenta side of red wraps from below zero: 255, 0, 51 gives -60 x 51 / 255 = -12, so 348.
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
    rgbToHsvF(pf, &h, &s, &v);
    EXPECT_NEAR(h, c.hue, 1e-3);
    EXPECT_NEAR(s, c.saturation, 1e-5);
    EXPECT_NEAR(v, c.value, 1e-5);
    // Takes the three components separately, still on the 0 to 255 scale and not as fractions.
    rgbComponentsToHsv(pf[0], pf[1], pf[2], &h, &s, &v);
    EXPECT_NEAR(h, c.hue, 1e-3);
    EXPECT_NEAR(s, c.saturation, 1e-5);
    EXPECT_NEAR(v, c.value, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Colours, RgbToHsvTable,
                         ::testing::Values(HsvCase{255, 0, 0, 0, 1, 1}, HsvCase{0, 255, 0, 120, 1, 1},
                                           HsvCase{0, 0, 255, 240, 1, 1}, HsvCase{255, 0, 255, 300, 1, 1},
                                           HsvCase{255, 255, 0, 60, 1, 1}, HsvCase{0, 255, 255, 180, 1, 1},
                                           HsvCase{255, 0, 51, 348, 1, 1}, HsvCase{128, 128, 128, 0, 0, 0.50196f},
                                           HsvCase{0, 0, 0, 0, 0, 0}, HsvCase{255, 255, 255, 0, 0, 1},
                                           HsvCase{200, 100, 50, 20, 0.75f, 0.784314f}));

// Lightness is the middle of the largest and smallest component: for 255, 128, 128 it is (255 +
// 128) / 2 / 255 = 0.750980. Saturation is still 1 there, because it is measured against the
// widest spread that lightness allows, 510 - 383 = 127, which is exactly the spread of the colour.
struct HslCase {
    int r, g, b;
    float hue, saturation, lightness;
};

class RgbToHslTable : public ::testing::TestWithParam<HslCase> {};

TEST_P(RgbToHslTable, EightBitAndFloatAgreeWithTheTable)
{
    const HslCase c = GetParam();
    const uint8_t p8[3] = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
    const float pf[3] = {float(c.r), float(c.g), float(c.b)};
    float h, s, l;
    rgbToHsl8(p8, &h, &s, &l);
    EXPECT_NEAR(h, c.hue, 1e-3);
    EXPECT_NEAR(s, c.saturation, 1e-5);
    EXPECT_NEAR(l, c.lightness, 1e-5);
    rgbToHslF(pf, &h, &s, &l);
    EXPECT_NEAR(h, c.hue, 1e-3);
    EXPECT_NEAR(s, c.saturation, 1e-5);
    EXPECT_NEAR(l, c.lightness, 1e-5);
}

// Pure red comes out at the top of the hue range (360), which the way back treats as 0.
INSTANTIATE_TEST_SUITE_P(Colours, RgbToHslTable,
                         ::testing::Values(HslCase{255, 0, 0, 360, 1, 0.5f}, HslCase{0, 255, 0, 120, 1, 0.5f},
                                           HslCase{0, 0, 255, 240, 1, 0.5f}, HslCase{255, 255, 0, 60, 1, 0.5f},
                                           HslCase{255, 0, 255, 300, 1, 0.5f}, HslCase{255, 255, 255, 0, 0, 1},
                                           HslCase{0, 0, 0, 0, 0, 0}, HslCase{128, 128, 128, 0, 0, 0.501961f},
                                           HslCase{255, 128, 128, 360, 1, 0.750980f}));

// Besides primaries and greys, the list holds colours next to a change of hue sector: 250, 251, 0
// lies just past 60 degrees, and 255, 0, 1 just short of 360.
const int kRoundTripColours[][3] = {{255, 0, 0},   {0, 255, 0},    {0, 0, 255},   {255, 255, 0}, {0, 255, 255},
                                    {255, 0, 255}, {0, 0, 0},      {255, 255, 255}, {128, 128, 128}, {1, 2, 3},
                                    {200, 100, 50}, {17, 240, 99}, {250, 251, 0},  {90, 10, 200},  {255, 0, 1}};

TEST(PixelHelpers, HsvAndHslRoundTripsReturnTheColour)
{
    // Each model there and back, bytes and floats: bytes within one level, floats within
    // a small fraction of one.
    const struct {
        const char* model;
        // These pointers return void, while rgbToHsv8 returns the hue, so the HSV entries go
        // through lambdas that drop the result. The HSL functions fit as they are.
        void (*to8)(const uint8_t*, float*, float*, float*);
        void (*back8)(float, float, float, uint8_t*);
        void (*toF)(const float*, float*, float*, float*);
        void (*backF)(float, float, float, float*);
    } models[] = {
        {"HSV", [](const uint8_t* p, float* h, float* s, float* v) { rgbToHsv8(p, h, s, v); }, hsvToRgb8,
         [](const float* p, float* h, float* s, float* v) { rgbToHsvF(p, h, s, v); }, hsvToRgbF},
        {"HSL", rgbToHsl8, hslToRgb8, rgbToHslF, hslToRgbF},
    };
    for (const auto& m : models) {
        for (const auto& c : kRoundTripColours) {
            SCOPED_TRACE(::testing::Message() << m.model << " " << c[0] << "," << c[1] << "," << c[2]);
            const uint8_t p[3] = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])};
            float a, b, d;
            m.to8(p, &a, &b, &d);
            uint8_t back[3];
            m.back8(a, b, d, back);
            const float pf[3] = {float(c[0]), float(c[1]), float(c[2])};
            m.toF(pf, &a, &b, &d);
            float backF[3];
            m.backF(a, b, d, backF);
            for (int k = 0; k < 3; ++k) {
                // The way back to bytes truncates, so a component that lands slightly under its
                // level comes out one lower. The float form has no such step and is held to a much
                // tighter limit.
                EXPECT_LE(std::abs(int(back[k]) - c[k]), 1);
                EXPECT_NEAR(backF[k], c[k], 2e-3);
            }
        }
    }
}

// rgbToHsl8 itself produces 360 for reds, so the way back has to accept the closed end of the
// range and not run past its last sector.
TEST(PixelHelpers, HueOf360WrapsToTheColourOfHue0)
{
    for (float s : {0.25f, 0.5f, 1.0f}) {
        uint8_t a[3], b[3];
        hsvToRgb8(360.0f, s, 0.8f, a);
        hsvToRgb8(0.0f, s, 0.8f, b);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
        EXPECT_EQ(a[2], b[2]);
        hslToRgb8(360.0f, s, 0.4f, a);
        hslToRgb8(0.0f, s, 0.4f, b);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
        EXPECT_EQ(a[2], b[2]);
    }
}

TEST(PixelHelpers, HsvToRgbKnownValues)
{
    uint8_t p[3];
    hsvToRgb8(120.0f, 1.0f, 1.0f, p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    // Half saturation leaves the weakest component at half the value: 255 x (1 - 0.5) = 127.5,
    // stored as 127.
    hsvToRgb8(60.0f, 0.5f, 1.0f, p);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 127);
    hsvToRgb8(77.0f, 0.0f, 0.5f, p); // no saturation: grey whatever the hue
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[1], 127);
    EXPECT_EQ(p[2], 127);
}

// Converting a NaN or out-of-range float to an integer is undefined in C++, so hue sectors and
// samples must be bounded before the cast. For the wild hues it is enough that the calls complete;
// a wild value or lightness must end at the nearest limit, and a NaN component must give hue and
// saturation 0.
TEST(PixelHelpers, ConversionsOfWildValuesStoreDefinedBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    uint8_t p[3];
    for (float h : {nan, inf, -inf, -1e9f, 1e9f, -30.0f}) {
        hsvToRgb8(h, 1.0f, 1.0f, p);
        hslToRgb8(h, 1.0f, 0.5f, p);
    }
    hsvToRgb8(0.0f, 1.0f, 1e9f, p);
    EXPECT_EQ(p[0], 255);
    hslToRgb8(0.0f, 1.0f, -5.0f, p);
    EXPECT_EQ(p[0], 0);
    const float weird[3] = {nan, 10.0f, 20.0f};
    float h, s, v;
    rgbToHsvF(weird, &h, &s, &v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
}

TEST(PixelHelpers, GammaMapsTheTableSamples)
{
    ByteImage image(3, 1, 3);
    uint8_t p[3] = {128, 0, 255};
    // Below 1 the power is 1 / e, here 2: 255 x (128 / 255)^2 = 64.25, stored as 64. Black and
    // white stay fixed.
    image.gamma(p, 0.5f);
    EXPECT_EQ(p[0], 64);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    uint8_t q[3] = {128, 0, 255};
    // Above 1 the curve is mirrored, with power 1 / (2 - e), again 2: 255 - 255 x (127 / 255)^2 =
    // 191.75. The byte result is 192, not 191, which fits truncating the subtracted 63.25 and not
    // the final difference.
    image.gamma(q, 1.5f);
    EXPECT_EQ(q[0], 192);
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 255);
    uint8_t r[3] = {10, 20, 30};
    image.gamma(r, 1.0f);
    EXPECT_EQ(r[0], 10);

    FloatImage fimage(1, 1, 3);
    float f[3] = {128.0f, -20.0f, std::numeric_limits<float>::quiet_NaN()};
    fimage.gamma(f, 0.5f);
    EXPECT_NEAR(f[0], 255.0f * std::pow(128.0f / 255.0f, 2.0f), 1e-3);
    EXPECT_EQ(f[1], 0.0f); // clamped into 0..255 first
    EXPECT_EQ(f[2], 0.0f); // NaN counts as 0
}

// Both forms take the fraction c / 255 in floating point (not the rounded 0.003921569, which
// is an ulp off for half of the samples), so the float form is the 8-bit form before its
// truncation.
TEST(PixelHelpers, GammaTwinsShareTheFraction)
{
    for (float e : {0.5f, 0.8f, 1.25f, 1.6f}) {
        const float power = e < 1.0f ? 1.0f / e : 1.0f / (2.0f - e);
        for (int c = 0; c < 256; ++c) {
            const float v = float(c);
            // Compared for exact equality, so the order of operations matters: multiplying by a
            // rounded 1 / 255 instead of dividing could change the last bit and fail here.
            const float expected = e < 1.0f ? 255.0f * std::pow(v / 255.0f, power)
                                            : 255.0f - 255.0f * std::pow((255.0f - v) / 255.0f, power);
            ASSERT_EQ(gammaSampleF(v, e), expected) << e << " " << c;
            // Only the darkening branch can be compared by truncating the float result. In the
            // brightening branch the bytes may be one higher, as 192 against 191.75 for sample 128
            // at 1.5.
            if (e < 1.0f)
                ASSERT_EQ(int(gammaSampleF(v, e)), gammaSample8(uint8_t(c), e)) << e << " " << c;
        }
    }
}

TEST(PixelHelpers, SaturateSetLuminanceAndOverlay)
{
    ByteImage image(1, 1, 3);
    uint8_t red[3] = {255, 0, 0};
    // Strength 0 removes all colour and leaves the luma in every channel. Red carries about 0.3 of
    // it, hence 76 out of 255.
    image.saturatePixel(red, 0.0f);
    EXPECT_EQ(red[0], 76);
    EXPECT_EQ(red[1], 76);
    EXPECT_EQ(red[2], 76);

    uint8_t black[3] = {0, 0, 0};
    // Black has no proportions to scale, so the missing luma is added equally to the three
    // channels.
    image.setLuminance(black, 128.0f);
    EXPECT_EQ(black[0], 128);
    EXPECT_EQ(black[1], 128);
    EXPECT_EQ(black[2], 128);

    uint8_t px[3] = {10, 100, 200};
    const float mid[3] = {127.5f, 127.5f, 127.5f};
    // A middle grey overlay is neutral even at full strength, and any overlay at strength 0
    // changes nothing, so px still holds 10, 100, 200 when the last call turns it white.
    image.overlayColor(px, mid, 1.0f);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[2], 200);
    const float white[3] = {255.0f, 255.0f, 255.0f};
    image.overlayColor(px, white, 0.0f);
    EXPECT_EQ(px[0], 10);
    image.overlayColor(px, white, 1.0f);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 255);

    // A darker target keeps the colour's proportions.
    FloatImage fimage(1, 1, 3);
    float fp[3] = {200.0f, 100.0f, 50.0f};
    const float l = pixelLuma(fp, 3);
    fimage.setLuminance(fp, l * 0.5f);
    EXPECT_NEAR(pixelLuma(fp, 3), l * 0.5f, 1e-3);
    EXPECT_NEAR(fp[0] / fp[1], 2.0f, 1e-5);
}

TEST(PixelHelpers, GammaAndSaturationDesaturatesOnlyWhenDarkening)
{
    ByteImage image(1, 1, 3);
    uint8_t a[3] = {200, 100, 50};
    uint8_t b[3] = {200, 100, 50};
    image.gammaAndSaturation(a, 1.4f);
    image.gamma(b, 1.4f);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    uint8_t c[3] = {200, 100, 50};
    uint8_t d[3] = {200, 100, 50};
    image.gammaAndSaturation(c, 0.6f);
    image.gamma(d, 0.6f);
    // When darkening, gamma comes first and the saturation then drops by e^0.4, about 0.815 for
    // 0.6. The bytes are truncated between the two steps, so swapping them could change the
    // result.
    image.saturatePixel(d, std::pow(0.6f, 0.4f));
    EXPECT_EQ(c[0], d[0]);
    EXPECT_EQ(c[1], d[1]);
    EXPECT_EQ(c[2], d[2]);
}

TEST(PixelHelpers, ColorizeAndColorCast)
{
    ByteImage image(1, 1, 3);
    const float red[3] = {255.0f, 0.0f, 0.0f};
    uint8_t grey[3] = {128, 128, 128};
    colorizePixel8(image, grey, red, 0.0f);
    EXPECT_EQ(grey[0], 128);
    colorizePixel8(image, grey, red, 1.0f);
    EXPECT_NEAR(grey[0], 128, 1);
    EXPECT_EQ(grey[1], 0);
    EXPECT_EQ(grey[2], 0);

    FloatImage fimage(1, 1, 3);
    float fgrey[3] = {128.0f, 128.0f, 128.0f};
    // Full strength would give the colour at the pixel's own brightness, 128, 0, 0. Half strength
    // goes half the way, so red stays at 128 and green falls to 64.
    colorizePixelF(fimage, fgrey, red, 0.5f);
    EXPECT_NEAR(fgrey[0], 128.0f, 1e-3);
    EXPECT_NEAR(fgrey[1], 64.0f, 1e-3);

    uint8_t px[3] = {100, 100, 100};
    // The cast is each component's distance from the colour's mean, times the strength: (255 - 85)
    // x 0.5 = 85 and (0 - 85) x 0.5 = -42.5. 100 - 42.5 = 57.5 is stored as 57.
    addColorCast8(px, red, 0.5f); // mean 85: +85, -42.5, -42.5
    EXPECT_EQ(px[0], 185);
    EXPECT_EQ(px[1], 57);
    EXPECT_EQ(px[2], 57);
    float fpx[3] = {250.0f, 10.0f, 10.0f};
    // The float form limits its result too: 250 + 170 ends at 255 and 10 - 85 at 0.
    addColorCastF(fimage, fpx, red, 1.0f);
    EXPECT_EQ(fpx[0], 255.0f);
    EXPECT_EQ(fpx[1], 0.0f);
}

TEST(PixelHelpers, PasteCopiesAddsAndClips)
{
    ByteImage source(2, 2, 3);
    source.fill(200, 200, 200, 255);
    ByteImage target(3, 3, 3);
    target.fill(100, 100, 100, 255);
    // The last argument chooses the mode: 1 adds to the target, 0 replaces it. Byte sums stop at
    // 255, here for 100 + 200.
    target.paste(source, 2, 2, nullptr, 1); // only (2, 2) lies inside
    EXPECT_EQ(target.pixelAt(2, 2)[0], 255);
    EXPECT_EQ(target.pixelAt(1, 1)[0], 100);
    target.paste(source, -1, -1, nullptr, 0); // only source (1, 1) lands at (0, 0)
    EXPECT_EQ(target.pixelAt(0, 0)[0], 200);
    EXPECT_EQ(target.pixelAt(1, 0)[0], 100);

    FloatImage ftarget(2, 2, 4);
    ftarget.fill(100, 100, 100, 255);
    PixelInsets insets;
    insets.left = 1; // the first source column is left out; the others keep their place
    ftarget.paste(source, 0, 0, &insets, 1);
    EXPECT_EQ(ftarget.pixelAt(0, 0)[0], 100.0f);
    EXPECT_EQ(ftarget.pixelAt(1, 0)[0], 300.0f); // float sums are not limited
    EXPECT_EQ(ftarget.pixelAt(1, 0)[3], 255.0f); // only min(3, 4) samples are written
    // Two values of 2^30 add up to 2^31, one past the largest 32-bit int, so the clipping
    // arithmetic must stay in range even when no pixel lands.
    const int wild[4] = {-5, 1 << 30, -7, 0};
    ftarget.paste(source, 1 << 30, -(1 << 30), wild, 0); // nothing lands, nothing breaks
}

TEST(PixelHelpers, LumaHistogramCountsTruncatedLumas)
{
    FloatImage image(5, 1, 3);
    const float lumas[5] = {0.0f, 10.7f, -0.5f, 256.0f, std::numeric_limits<float>::quiet_NaN()};
    // With all three channels equal, the luma is that same value.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            image.data[i * 3 + k] = lumas[i];
    GrowArray<int> histogram;
    // An old entry that must be gone afterwards: the histogram is rebuilt with exactly 256 bins,
    // not appended to.
    histogram.push(99);
    image.lumaHistogram(histogram);
    ASSERT_EQ(histogram.count, 256);
    EXPECT_EQ(histogram[0], 2); // 0 and -0.5
    EXPECT_EQ(histogram[10], 1);
    int total = 0;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    // 256 and NaN fall in no bin, so only three of the five pixels are counted.
    EXPECT_EQ(total, 3);

    ByteImage grey(4, 1, 1);
    grey.data[0] = 0;
    grey.data[1] = 255;
    grey.data[2] = 255;
    grey.data[3] = 7;
    grey.lumaHistogram(histogram);
    EXPECT_EQ(histogram[255], 2);
    EXPECT_EQ(histogram[7], 1);
}

TEST(PixelHelpers, LumaCurveMovesThePixelToTheCurvesLuma)
{
    ByteImage image(1, 1, 3);
    uint8_t black[3] = {0, 0, 0};
    // The curve is flat at one half, so any luma maps to 127.5. Black is raised equally in each
    // channel and stored as 127.
    image.applyLumaCurve(black, Curve("0 .5 1 .5"), 1.0f);
    EXPECT_EQ(black[0], 127);
    EXPECT_EQ(black[2], 127);
}

TEST(PixelHelpers, BlendColorHue)
{
    EXPECT_DOUBLE_EQ(BlendColor(1, 0, 0, 1).hue(), 0.0);
    EXPECT_DOUBLE_EQ(BlendColor(0, 1, 0, 1).hue(), 120.0);
    EXPECT_DOUBLE_EQ(BlendColor(0.5, 0.5, 0.5, 1).hue(), 0.0);
    // Components here are fractions of one. The hue wraps as in the HSV table: -60 x 0.2 = -12
    // becomes 348, with a tolerance because 0.2 has no exact binary form.
    EXPECT_NEAR(BlendColor(1, 0, 0.2, 1).hue(), 348.0, 1e-9);
}

// The fraction is dropped, never rounded, so 254.999 stays 254. Limits apply before the cast, and
// NaN, which fails every ordered comparison, must still end at 0. Both float and double arguments
// are covered.
TEST(PixelHelpers, ToSample8TruncatesAndKeepsWildValuesInRange)
{
    EXPECT_EQ(toSample8(12.99f), 12);
    EXPECT_EQ(toSample8(-0.5f), 0);
    EXPECT_EQ(toSample8(1e30f), 255);
    EXPECT_EQ(toSample8(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(toSample8(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(toSample8(254.999), 254);
    EXPECT_EQ(toSample8(255.0f), 255);
    EXPECT_EQ(toSample8(std::numeric_limits<float>::infinity()), 255);
    EXPECT_EQ(toSample8(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PixelHelpers, ClampSampleSendsNaNAndNegativeZeroToPositiveZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in, out;
    } cases[] = {{nan, 0.0f}, {-0.0f, 0.0f}, {-inf, 0.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f},
                 {12.5f, 12.5f}, {254.99998f, 254.99998f}, {255.0f, 255.0f}, {300.0f, 255.0f}, {inf, 255.0f}};
    for (const auto& c : cases) {
        const float got = clampSample(c.in);
        // Compares the bits, since -0.0 == 0.0 is true and an ordinary comparison would let a
        // negative zero through. It also shows that 254.99998, the last float below 255, passes
        // unchanged.
        EXPECT_EQ(std::memcmp(&got, &c.out, sizeof got), 0) << c.in << " gave " << got;
    }
}

} // namespace
