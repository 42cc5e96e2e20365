/*
 * Checks the colour type's conversions between components on a 0 to 255 scale and hue in degrees
 * with saturation and value on a 0 to 1 scale. Table-driven tests cover each direction, then a
 * grid sends colours through toHSV and back through setHSV. Tolerances are used where rounding may
 * differ, and exact comparison where the arithmetic itself is the rule. Alpha takes no part in the
 * conversions and must survive them, and results outside the usual range are kept, not clamped.
 */
#include "dunmarrow_std_core/data/ColorRGBA.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct HsvCase {
    float r, g, b;
    float hue, saturation, value;
};

class ColorRGBAToHSV : public ::testing::TestWithParam<HsvCase> {};

TEST_P(ColorRGBAToHSV, GivesHueSaturationValue)
{
    const HsvCase c = GetParam();
    const ColorRGBA colour(c.r, c.g, c.b, 255.0f);
    // The outputs start at -1, a value no case expects, so one left unwritten fails.
    float h = -1, s = -1, v = -1;
    colour.toHSV(h, s, v);
    EXPECT_NEAR(h, c.hue, 1e-3f);
    EXPECT_NEAR(s, c.saturation, 1e-6f);
    EXPECT_NEAR(v, c.value, 1e-6f);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
    // The single getters must agree with toHSV exactly, not just closely.
    EXPECT_EQ(colour.hue(), h);
    EXPECT_EQ(colour.saturation(), s);
    EXPECT_EQ(colour.value(), v);
}

// For (51, 102, 204) the value is 204 / 255 = 0.8, the saturation (204 - 51) / 204 = 0.75 and the
// hue 240 + 60 x (51 - 102) / 153 = 220. For (255, 0, 51) the red formula gives 60 x (0 - 51) /
// 255 = -12, which wraps to 348. Greys have no hue of their own and report 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorRGBAToHSV,
    ::testing::Values(HsvCase{0, 0, 0, 0, 0, 0}, HsvCase{255, 255, 255, 0, 0, 1},
                      HsvCase{128, 128, 128, 0, 0, 128.0f / 255.0f},
                      HsvCase{255, 0, 0, 0, 1, 1}, HsvCase{0, 255, 0, 120, 1, 1},
                      HsvCase{0, 0, 255, 240, 1, 1}, HsvCase{255, 0, 255, 300, 1, 1},
                      HsvCase{255, 255, 0, 60, 1, 1},   // red/green tie takes the red formula
                      HsvCase{255, 0, 51, 348, 1, 1},   // negative red-formula hue wraps
                      HsvCase{0, 255, 255, 180, 1, 1},
                      HsvCase{51, 102, 204, 220, 0.75f, 0.8f}));

TEST(ColorRGBA, DefaultIsOpaqueBlack)
{
    const ColorRGBA c;
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 255.0f);
}

TEST(ColorRGBA, ScalesByTheSinglePrecisionReciprocal)
{
    // 3 x 0.003921569f and 3 / 255.0f round to different floats; the multiplication is the rule.
    const ColorRGBA c(3, 3, 3, 255);
    EXPECT_EQ(c.value(), 3.0f * 0.003921569f);
    EXPECT_NE(c.value(), 3.0f / 255.0f);
    EXPECT_EQ(c.hue(), 0.0f);
    EXPECT_EQ(c.saturation(), 0.0f);
}

TEST(ColorRGBA, HueFollowsTheOffsetFormula)
{
    // The hue is formed as bc - gc with the +180 offsets; check it bit for bit on one colour.
    const ColorRGBA c(200, 30, 90, 255);
    const float k = 0.003921569f;
    const float rp = 200 * k, gp = 30 * k, bp = 90 * k;
    // Red is the largest component and green the smallest, so this is the reciprocal of the range.
    // gc becomes about 240 and bc about 218.8; their difference, -21.2, wraps to about 338.8. The
    // steps keep this order and single precision because the final comparison is exact.
    const float w = 1.0f / (rp - gp);
    const float gc = (rp - gp) * 60.0f * w + 180.0f;
    const float bc = (rp - bp) * 60.0f * w + 180.0f;
    float expected = bc - gc;
    if (!(expected >= 0.0f))
        expected += 360.0f;
    EXPECT_EQ(c.hue(), expected);
}

struct SetHsvCase {
    float hue, saturation, value;
    float r, g, b;
};

class ColorRGBASetHSV : public ::testing::TestWithParam<SetHsvCase> {};

TEST_P(ColorRGBASetHSV, GivesComponents)
{
    const SetHsvCase c = GetParam();
    // The starting components differ from the expected ones, and the unusual alpha of 77 shows
    // that setHSV leaves it alone.
    ColorRGBA colour(1, 2, 3, 77);
    colour.setHSV(c.hue, c.saturation, c.value);
    EXPECT_NEAR(colour.r, c.r, 1e-3f);
    EXPECT_NEAR(colour.g, c.g, 1e-3f);
    EXPECT_NEAR(colour.b, c.b, 1e-3f);
    EXPECT_EQ(colour.a, 77.0f);
}

// Hue 200 lies a third of the way through the sector from 180 to 240. With saturation 2 and value
// 1, red is 1 - 2 = -1, green 1 - 2 / 3 = 1/3 and blue 1, which scale to -255, 85 and 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorRGBASetHSV,
    ::testing::Values(SetHsvCase{0, 1, 1, 255, 0, 0}, SetHsvCase{360, 1, 1, 255, 0, 0},
                      SetHsvCase{-120, 1, 1, 0, 0, 255}, SetHsvCase{-30, 1, 1, 255, 0, 127.5f},
                      SetHsvCase{120, 1, 1, 0, 255, 0}, SetHsvCase{60, 1, 1, 255, 255, 0},
                      SetHsvCase{300, 1, 0.5f, 127.5f, 0, 127.5f},
                      SetHsvCase{77, 0, 0.5f, 127.5f, 127.5f, 127.5f},  // grey ignores the hue
                      SetHsvCase{200, 2, 1, -255, 85, 255}));           // saturation not clamped

TEST(ColorRGBA, SetHSVWrapsHuesIntoOneTurn)
{
    const struct {
        // Each pair differs by whole turns: -400 + 720 = 320 and 1000 - 720 = 280.
        float given, equivalent;
    } cases[] = {{-30, 330}, {-400, 320}, {-360, 0}, {725, 5}, {-720, 0}, {1000, 280}};
    for (const auto& c : cases) {
        ColorRGBA a, b;
        a.setHSV(c.given, 0.8f, 0.9f);
        b.setHSV(c.equivalent, 0.8f, 0.9f);
        EXPECT_NEAR(a.r, b.r, 1e-2f) << c.given;
        EXPECT_NEAR(a.g, b.g, 1e-2f) << c.given;
        EXPECT_NEAR(a.b, b.b, 1e-2f) << c.given;
    }
}

TEST(ColorRGBA, HSVRoundTripsOverAGrid)
{
    // The steps 17, 15 and 51 all divide 255, so each channel reaches both ends, giving 16 x 18 x
    // 6 = 1728 colours. The three channels are equal only for black and white.
    for (int r = 0; r <= 255; r += 17) {
        for (int g = 0; g <= 255; g += 15) {
            for (int b = 0; b <= 255; b += 51) {
                const ColorRGBA original(float(r), float(g), float(b), 40.0f);
                float h, s, v;
                original.toHSV(h, s, v);
                // The starting 9s are on no grid point, so a component that was not set would
                // show.
                ColorRGBA back(9, 9, 9, 40.0f);
                back.setHSV(h, s, v);
                EXPECT_NEAR(back.r, original.r, 2e-3f) << r << " " << g << " " << b;
                EXPECT_NEAR(back.g, original.g, 2e-3f) << r << " " << g << " " << b;
                EXPECT_NEAR(back.b, original.b, 2e-3f) << r << " " << g << " " << b;
                EXPECT_EQ(back.a, 40.0f);
            }
        }
    }
}

TEST(ColorRGBA, SetHueAndSaturationKeepTheOtherTwo)
{
    ColorRGBA grey(128, 128, 128, 9);
    grey.setHue(200);
    // With saturation 0 every hue gives the same components, and the comparison is exact.
    EXPECT_EQ(grey, ColorRGBA(128, 128, 128, 9));  // a grey has no saturation to turn

    grey.setSaturation(1);
    // The 200 set above left no trace: hue is worked out from the components, so raising the
    // saturation starts from hue 0.
    EXPECT_NEAR(grey.r, 128.0f, 1e-3f);  // the hue of a grey is 0, red
    EXPECT_EQ(grey.g, 0.0f);
    EXPECT_EQ(grey.b, 0.0f);
    EXPECT_EQ(grey.a, 9.0f);

    ColorRGBA red(255, 0, 0, 100);
    // Saturation and value stay at 1, so turning pure red to 240 gives pure blue.
    red.setHue(240);
    EXPECT_NEAR(red.r, 0.0f, 1e-3f);
    EXPECT_NEAR(red.g, 0.0f, 1e-3f);
    EXPECT_NEAR(red.b, 255.0f, 1e-3f);
    EXPECT_EQ(red.a, 100.0f);
}

TEST(ColorRGBA, LuminanceSumsInDouble)
{
    // The three weights add up to 1, so white keeps its full 255. The cases below use alpha 0,
    // which must not darken the result.
    EXPECT_EQ(ColorRGBA(255, 255, 255, 255).luminance(), 255.0f);
    EXPECT_EQ(ColorRGBA(0, 0, 0, 255).luminance(), 0.0f);
    // 0.299 x 10 + 0.587 x 200 + 0.114 x 33 = 2.99 + 117.4 + 3.762 = 124.152, and
    // 2.99 + 5.87 + 2.28 = 11.14 for (10, 10, 20): each the float nearest the exact sum.
    // Weights and sums in single precision land one step below the second (11.1399994).
    EXPECT_EQ(ColorRGBA(10, 200, 33, 0).luminance(), 124.152f);
    EXPECT_EQ(ColorRGBA(10, 10, 20, 0).luminance(), 11.14f);
}

TEST(ColorRGBA, EqualityIncludesAlpha)
{
    const ColorRGBA a(1, 2, 3, 255);
    EXPECT_TRUE(a == ColorRGBA(1, 2, 3, 255));
    EXPECT_FALSE(a != ColorRGBA(1, 2, 3, 255));
    // Here alpha is the sole difference, so comparing colour alone would wrongly find them equal.
    EXPECT_FALSE(a == ColorRGBA(1, 2, 3, 254));
    EXPECT_TRUE(a != ColorRGBA(1, 2, 3, 254));
    EXPECT_TRUE(a != ColorRGBA(1, 2, 4, 255));
}

TEST(ColorRGBA, SettersLeaveAlphaOrColourAlone)
{
    ColorRGBA c(1, 2, 3, 4);
    c.setRGB(10, 20, 30);
    EXPECT_EQ(c, ColorRGBA(10, 20, 30, 4));
    c.setAlpha(99);
    EXPECT_EQ(c, ColorRGBA(10, 20, 30, 99));
    // Components are never clamped.
    c.setRGB(-5, 300, 1e6f);
    EXPECT_EQ(c, ColorRGBA(-5, 300, 1e6f, 99));
}

TEST(ColorRGBA, NonFiniteHueStaysDefined)
{
    // No conversion of a NaN or infinite hue may be undefined; the result just isn't a colour.
    ColorRGBA c(1, 2, 3, 50);
    // Just alpha is checked, since the colour components have no defined expectation here; a NaN
    // would also compare unequal to itself.
    c.setHSV(NAN, 1, 1);
    EXPECT_EQ(c.a, 50.0f);
    c.setHSV(INFINITY, 1, 1);
    c.setHSV(-INFINITY, 1, 1);
    // This hue is finite but far beyond the range of an int, so converting it directly to one
    // would be undefined.
    c.setHSV(1e30f, 1, 1);
    EXPECT_EQ(c.a, 50.0f);
}

} // namespace
