// The colour, hue, HSV and luminance masks on tables of pixels, in 8-bit and float.

#include <gtest/gtest.h>

#include <cmath>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModColorSelector.h"
#include "mods/ImageModHSVSelector.h"
#include "mods/ImageModHueSelector.h"
#include "mods/ImageModLuminanceSelector.h"

namespace {

// Channels run from 0 to 255, also in float images, so a float pixel may hold a fraction such as
// 127.5.
struct Rgb {
    float r, g, b;
};

// Hue is in degrees, saturation and value are fractions from 0 to 1; the result is on the 0 to 255
// scale that the images use.
Rgb fromHsv(float h, float s, float v)
{
    ColorRGBA c;
    c.setHSV(h, s, v);
    return {c.r, c.g, c.b};
}

// The mask at a one-pixel float image and at the same pixel truncated to 8 bits.
float maskFloat(ImageModSelector& mask, Rgb p)
{
    FloatImage im(1, 1, 3);
    im.data[0] = p.r;
    im.data[1] = p.g;
    im.data[2] = p.b;
    // prepareMask runs on the same image before the value is read, as in mask8, so both pixel
    // formats take the same path.
    mask.prepareMask(im, nullptr);
    return mask.maskValueFloat(im, 0, 0);
}

float mask8(ImageModSelector& mask, Rgb p)
{
    ByteImage im(1, 1, 3);
    // The cast drops the fraction, so 127.5 becomes 127. Inputs have to stay within 0 to 255,
    // because converting an out-of-range float to uint8_t is undefined.
    im.data[0] = uint8_t(p.r);
    im.data[1] = uint8_t(p.g);
    im.data[2] = uint8_t(p.b);
    mask.prepareMask(im, nullptr);
    return mask.maskValue8(im, 0, 0);
}

// Stores the index without calling parameterChanged. A test that depends on the reaction to a
// change, such as loading a preset, has to make that call itself.
void setChoice(ImageMod& mod, int entry, int index)
{
    mod.parameterAt(entry)->asChoice()->selectedIndex = index;
}

void setFloat(ImageMod& mod, int entry, float v)
{
    mod.parameterAt(entry)->asFloat()->value = v;
}

// Replaces the whole selection of entry 0. An empty list selects no band, and indices are passed
// on unchecked so that tests can hand over invalid ones.
void selectHues(ImageModHueSelector& mask, std::initializer_list<int> bands)
{
    GrowArray<int32_t> sel;
    for (int b : bands)
        sel.push(b);
    mask.parameterAt(0)->setMultiChoiceSelection(sel);
}

} // namespace

TEST(ColorSelector, EntriesAndDefaults)
{
    ImageModColorSelector mask;
    EXPECT_STREQ(mask.name.c_str(), "Color Mask");
    ASSERT_EQ(mask.parameterCount(), 5);
    const char* names[] = {"Color", "Tolerance", "Falloff", "Method", "Preview Color"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(mask.parameterAt(i)->name.c_str(), names[i]);
    EXPECT_EQ(mask.parameterAt(0)->asColor()->color, ColorRGBA(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(floatParameterValue(*mask.parameterAt(1)), 0.1f);
    EXPECT_EQ(mask.kind(), 4);
}

TEST(ColorSelector, PixelTable)
{
    // Each row runs in float and in 8 bits. Method 0 gives the plain mask and method 1 its
    // inverse, so the first two pairs of rows swap 1 and 0.
    struct Case {
        const char* what;
        Rgb key;
        Rgb pixel;
        float tolerance, falloff;
        int method;
        float expected;
    } cases[] = {
        {"green on green", {0, 255, 0}, {0, 255, 0}, 0.1f, 0.1f, 0, 1.0f},
        {"blue is far from green", {0, 255, 0}, {0, 0, 255}, 0.1f, 0.1f, 0, 0.0f},
        {"inverted green", {0, 255, 0}, {0, 255, 0}, 0.1f, 0.1f, 1, 0.0f},
        {"inverted blue", {0, 255, 0}, {0, 0, 255}, 0.1f, 0.1f, 1, 1.0f},
        {"white is far from green", {0, 255, 0}, {255, 255, 255}, 0.1f, 0.1f, 0, 0.0f},
        {"grey on grey", {128, 128, 128}, {128, 128, 128}, 0.1f, 0.1f, 0, 1.0f},
        // Hue 350 against hue 10 differ by 20 degrees through the wrap: d = 0.086.
        {"hue wrap", fromHsv(350, 1, 1), fromHsv(10, 1, 1), 0.1f, 0.0f, 0, 1.0f},
        {"no wrap the other way", fromHsv(350, 1, 1), fromHsv(170, 1, 1), 0.1f, 0.5f, 0, 0.0f},
        // Falloff 0 is a hard edge: d = sqrt(0.2) x 0.2 = 0.0894 inside 0.09, outside 0.08.
        {"hard edge inside", {0, 255, 0}, {0, 204, 0}, 0.09f, 0.0f, 0, 1.0f},
        {"hard edge outside", {0, 255, 0}, {0, 204, 0}, 0.08f, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        // A new mask for each row keeps one row's settings from leaking into the next.
        ImageModColorSelector mask(ColorRGBA(c.key.r, c.key.g, c.key.b, 255));
        setFloat(mask, 1, c.tolerance);
        setFloat(mask, 2, c.falloff);
        setChoice(mask, 3, c.method);
        EXPECT_NEAR(maskFloat(mask, c.pixel), c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(mask8(mask, c.pixel), c.expected, 1e-4f) << c.what;
    }
}

TEST(ColorSelector, FalloffIsSmoothBetweenTheEdges)
{
    // Green key, tolerance 0, falloff 1: the outer edge is at d = 1.
    ImageModColorSelector mask;
    setFloat(mask, 1, 0.0f);
    setFloat(mask, 2, 1.0f);
    const float v = maskFloat(mask, {0, 127.5f, 0}); // d = sqrt(0.25 x 0.2)
    const float r = std::sqrt(0.05f);
    // One minus the smoothstep r * r * (3 - 2r). With r = 0.2236 this is 1 - 0.05 x 2.553 = 0.872.
    EXPECT_NEAR(v, 1.0f - r * r * (3.0f - 2.0f * r), 1e-5f);
}

TEST(HueSelector, PixelTable)
{
    // Expected values are the sum of the selected bands' weights capped at 1, faded further where
    // saturation or value is low. Greys and black therefore give 0 even though a hue of 0 would
    // fall in the red band.
    struct Case {
        const char* what;
        std::initializer_list<int> bands;
        Rgb pixel;
        float expected;
    } cases[] = {
        {"red band wraps for hue 350", {0}, fromHsv(350, 1, 1), 1.0f},
        {"red fades at hue 25", {0}, fromHsv(25, 1, 1), 0.5f},
        {"pure red", {0}, {255, 0, 0}, 1.0f},
        {"green is not red", {0}, {0, 255, 0}, 0.0f},
        {"red and orange add up, capped", {0, 1}, fromHsv(20, 1, 1), 1.0f},
        {"magenta band", {6}, fromHsv(300, 1, 1), 1.0f},
        {"weak saturation fades", {0}, fromHsv(0, 0.25f, 1), 0.75f},
        {"dark pixel fades", {0}, fromHsv(0, 1, 0.25f), 0.75f},
        {"grey gives nothing", {0}, {128, 128, 128}, 0.0f},
        {"black gives nothing", {0}, {0, 0, 0}, 0.0f},
        {"nothing selected", {}, {255, 0, 0}, 0.0f},
        {"an index beyond the table selects nothing", {9, -2}, {255, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        ImageModHueSelector mask;
        selectHues(mask, c.bands);
        EXPECT_NEAR(maskFloat(mask, c.pixel), c.expected, 2e-3f) << c.what;
    }
    // Hue 20 alone in each band: S(0.6) for red, S(45/55) for orange.
    ImageModHueSelector red;
    selectHues(red, {0});
    // In its upper half the fade is S(t) = 1 - 2(1 - t)^2, so red gives 1 - 2 x 0.16 = 0.68.
    // Orange adds about 0.93 at the same hue, which is why the table's red and orange row reaches
    // the cap.
    EXPECT_NEAR(maskFloat(red, fromHsv(20, 1, 1)), 1.0f - 2.0f * 0.4f * 0.4f, 1e-4f);
}

TEST(HueSelector, EightBitAndFloatAgree)
{
    ImageModHueSelector mask;
    selectHues(mask, {0, 2, 5});
    for (int h = 0; h < 360; h += 7) {
        const Rgb p = fromHsv(float(h), 0.8f, 0.9f);
        // Flooring first gives both images identical channel values. Without it the 8-bit cast
        // would drop fractions that the float image keeps, and the comparison would measure
        // rounding.
        const Rgb q = {std::floor(p.r), std::floor(p.g), std::floor(p.b)};
        EXPECT_NEAR(mask8(mask, q), maskFloat(mask, q), 1e-4f) << h;
    }
}

TEST(HSVSelector, DefaultsSelectReds)
{
    // The temporary serves as a factory: the checks below look at the instance that createInstance
    // returns, which the test owns and deletes at the end.
    ImageModHSVSelector* mask = static_cast<ImageModHSVSelector*>(ImageModHSVSelector(Curve(0), Curve(0), Curve(0)).createInstance());
    // The hue curve is cyclic so that hues on both sides of 0 meet; the row at hue 355 depends on
    // it.
    EXPECT_TRUE(mask->parameterAt(0)->asCurve()->curve.cyclic);
    EXPECT_EQ(mask->parameterAt(0)->controlStyle, 10);
    struct Case {
        const char* what;
        Rgb pixel;
        float expected;
    } cases[] = {
        {"saturated red", {255, 0, 0}, 1.0f},
        {"saturated cyan", {0, 255, 255}, 0.0f},
        {"grey", {128, 128, 128}, 0.0f},
        {"black", {0, 0, 0}, 0.0f},
        {"red just across the wrap", fromHsv(355, 1, 1), 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(maskFloat(*mask, c.pixel), c.expected, 2e-3f) << c.what;
        EXPECT_NEAR(mask8(*mask, c.pixel), c.expected, 2e-3f) << c.what;
    }
    delete mask;
}

TEST(LuminanceSelector, CurveOverLuminance)
{
    ImageModLuminanceSelector mask;
    // The default curve passes luminance through unchanged: black gives 0, white 1, and pure red
    // and green give their luma weights 0.299 and 0.587.
    EXPECT_NEAR(maskFloat(mask, {0, 0, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(maskFloat(mask, {255, 255, 255}), 1.0f, 1e-4f);
    EXPECT_NEAR(maskFloat(mask, {255, 0, 0}), 0.299f, 2e-3f);
    EXPECT_NEAR(mask8(mask, {0, 255, 0}), 0.587f, 2e-3f);

    FloatImage grey(1, 1, 1);
    // With a single channel the grey value itself is the luminance: 51 / 255 = 0.2.
    grey.data[0] = 51.0f;
    EXPECT_NEAR(mask.maskValueFloat(grey, 0, 0), 0.2f, 2e-3f);
}

TEST(LuminanceSelector, PresetsReplaceTheCurve)
{
    ImageModLuminanceSelector mask;
    setChoice(mask, 1, 5); // "Midtones II"
    // Writing the index alone loads nothing; this call copies the preset into the curve entry and
    // puts the choice back to 0.
    mask.parameterChanged(1);
    EXPECT_EQ(mask.parameterAt(1)->asChoice()->selectedIndex, 0);
    EXPECT_EQ(mask.parameterAt(0)->asCurve()->curve, Curve("0 0 .2222 0 .4444 1 .5 1 .5555 1 .7777 0 1 0"));
    // 127.5 / 255 = 0.5 falls on the preset's middle point. Its neighbours are at height 1 as
    // well, so smoothing does not pull the peak down.
    EXPECT_NEAR(maskFloat(mask, {127.5f, 127.5f, 127.5f}), 1.0f, 2e-3f);
    EXPECT_NEAR(maskFloat(mask, {0, 0, 0}), 0.0f, 2e-3f);

    // A copy, not a reference, so the later comparisons would notice a change to the mask's curve.
    const Curve before = mask.parameterAt(0)->asCurve()->curve;
    setChoice(mask, 1, 0); // "Load Preset..." changes nothing
    mask.parameterChanged(1);
    EXPECT_EQ(mask.parameterAt(0)->asCurve()->curve, before);
    setChoice(mask, 1, 42); // no such preset
    mask.parameterChanged(1);
    EXPECT_EQ(mask.parameterAt(0)->asCurve()->curve, before);
    EXPECT_EQ(mask.parameterAt(1)->asChoice()->selectedIndex, 0);
}
