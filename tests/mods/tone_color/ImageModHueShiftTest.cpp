/*
 * Tests a hue rotation that has a Simple mode, with one amount for all hues, and an Advanced mode,
 * where a curve over hue sets the turn. A full setting in either direction means half a circle;
 * version 1 scales linearly in between, and version 3 squares the setting first. Constructing with
 * version 1 or 2, or setting version 2 later, switches the mod to Advanced, so a test that wants a
 * certain mode sets it after the version. The last test compares the unmasked even turn with the
 * masked render on difficult samples.
 */
#include "mods/tone_color/ImageModHueShift.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "tests/mods/tone_color/PinnedRenders.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

// Writing selectedIndex just stores the choice; parameterChanged(0) tells the mod of it. Index 0
// is Simple and 1 is Advanced.
void setMode(ImageModHueShift& mod, int mode)
{
    mod.modeEntry->asChoice()->selectedIndex = mode;
    mod.parameterChanged(0);
}

TEST(ImageModHueShift, FullCurveTurnsRedToCyanInEveryVersion)
{
    for (int version = 1; version <= 3; ++version) {
        // A curve value of 1 gives o = 1, and 1 squared is still 1, so the linear and squared
        // versions agree on 180 degrees here.
        ImageModHueShift mod(1.0f, Curve("0 1 1 1"), version);
        setMode(mod, 1);
        ByteImage image = pixels8({{255, 0, 0}, {0, 200, 0}});
        mod.render8(image, nullptr);
        // The sector factor 0.016666668 leaves a sliver of the next sector at 180 degrees,
        // which truncation turns into one level.
        const int expected[6] = {0, 255, 255, 200, 0, 200}; // green turns to magenta
        for (int k = 0; k < 6; ++k)
            EXPECT_LE(std::abs(int(image.data[k]) - expected[k]), 1) << version << " sample " << k;
    }
}

TEST(ImageModHueShift, SquaredResponseFromVersionTwo)
{
    // Curve value 0.75: o = 0.5, o^2 = 0.25, so 45 degrees; version 1 turns linearly (90).
    for (int version : {1, 3}) {
        ImageModHueShift mod(1.0f, Curve("0 .75 1 .75"), version);
        setMode(mod, 1);
        FloatImage f = toFloat(pixels8({{255, 0, 0}}));
        mod.renderFloat(f, nullptr);
        float hue, s, v;
        // Pure red has hue 0, so the hue read back is the turn itself.
        ColorRGBA(f.data[0], f.data[1], f.data[2], 255).toHSV(hue, s, v);
        EXPECT_NEAR(hue, version == 1 ? 90.0f : 45.0f, 0.05f) << version;
    }
    // No mode is set because version 1 already opens in Advanced.
    ImageModHueShift down(1.0f, Curve("0 0 1 0"), 1);
    FloatImage f = toFloat(pixels8({{255, 0, 0}}));
    down.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[1], 255.0f, 0.01f); // -180 degrees is cyan too
}

TEST(ImageModHueShift, SimpleModeTurnsEveryHueEvenlyAndKeepsGreys)
{
    ImageModHueShift mod; // version 3, Simple
    // Squared, 0.5 becomes 0.25, a turn of 45 degrees, so blue at 240 lands on 285 further down.
    mod.simpleAmountEntry->asFloat()->value = 0.5f;
    const ByteImage input = [] {
        ByteImage g(256, 1, 3);
        for (int c = 0; c < 256; ++c)
            g.data[c * 3] = g.data[c * 3 + 1] = g.data[c * 3 + 2] = uint8_t(c);
        return g;
    }();
    ByteImage image(input);
    mod.render8(image, nullptr);
    // Greys have no saturation, so a turn must give back each of the 256 levels exactly, with no
    // rounding slack.
    EXPECT_TRUE(sameSamples(image, input));

    FloatImage f = toFloat(pixels8({{0, 0, 200}}));
    mod.renderFloat(f, nullptr);
    float hue, s, v;
    ColorRGBA(f.data[0], f.data[1], f.data[2], 255).toHSV(hue, s, v);
    EXPECT_NEAR(hue, 285.0f, 0.05f);

    mod.simpleAmountEntry->asFloat()->value = -1.0f;
    FloatImage back = toFloat(pixels8({{255, 0, 0}}));
    mod.renderFloat(back, nullptr);
    EXPECT_NEAR(back.data[0], 0.0f, 0.01f);
    EXPECT_NEAR(back.data[2], 255.0f, 0.01f);
}

TEST(ImageModHueShift, OldVersionsOpenInAdvancedMode)
{
    for (int version : {1, 2}) {
        ImageModHueShift mod(1.0f, Curve("0 .5 1 .5"), version);
        EXPECT_EQ(mod.modeEntry->asChoice()->selectedIndex, 1);
        EXPECT_TRUE(mod.amountEntry->visible);
        EXPECT_TRUE(mod.hueRegionEntry->visible);
        EXPECT_FALSE(mod.simpleAmountEntry->visible);
    }
    ImageModHueShift fresh;
    EXPECT_EQ(fresh.modeEntry->asChoice()->selectedIndex, 0);
    EXPECT_FALSE(fresh.amountEntry->visible);
    EXPECT_TRUE(fresh.simpleAmountEntry->visible);
    EXPECT_STREQ(fresh.simpleAmountEntry->caption().c_str(), "Amount");
    EXPECT_EQ(fresh.hueRegionEntry->controlStyle, 10);
    // The two ends of the hue axis are the same colour, so the curve has to join up with itself
    // there.
    EXPECT_TRUE(fresh.hueRegionEntry->asCurve()->curve.cyclic);

    // A file's version 2 applied to a new instance switches it too, and raises the flag.
    fresh.takeLayoutChanged();
    std::unique_ptr<ImageMod> clone(fresh.createInstance());
    clone->setVersion(2);
    EXPECT_EQ(static_cast<ImageModHueShift*>(clone.get())->modeEntry->asChoice()->selectedIndex, 1);
    EXPECT_TRUE(clone->takeLayoutChanged());
}

} // namespace

namespace {

// An even turn renders four pixels at a time without a mask; a mask of strength 1 everywhere
// takes the pixel-by-pixel form with the same numbers, and every sample must agree.
TEST(ImageModHueShift, EvenTurnGivesThePixelByPixelBits)
{
    FloatImage awkward = pinned::awkwardPicture();
    // Hues on every sector edge, greys, black, and samples of no finite size side by side.
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[][3] = {{255, 0, 0},    {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255},
                              {255, 0, 255},  {255, 0, 1},   {1, 0, 255}, {90, 90, 90},  {0, 0, 0},
                              {-0.0f, 0, 0},  {inf, 0, 0},   {inf, inf, inf}, {-inf, 5, 5}, {300, -20, 100},
                              {1e-40f, 0, 0}, {3e38f, 1, 2}, {254.99998f, 255, 0}};
    // The 18 edge pixels overwrite the start of the picture; the index k * 3 + c relies on it
    // having three channels.
    for (size_t k = 0; k < sizeof(edges) / sizeof(edges[0]); ++k)
        for (int c = 0; c < 3; ++c)
            awkward.data[k * 3 + c] = edges[k][c];
    for (int channels : {3, 4})
        for (float simple : {1.0f, -1.0f, 0.7f, -0.4f, 0.013f, 0.9999f})
            for (int version : {2, 3}) {
                auto mod = std::make_unique<ImageModHueShift>(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 3);
                mod->setVersion(version);
                // Has to follow setVersion, since version 2 switches the mod to Advanced and would
                // leave the flat 0.5 curve in charge, which turns nothing.
                mod->modeEntry->asChoice()->selectedIndex = 0;
                mod->parameterChanged(0);
                mod->simpleAmountEntry->asFloat()->value = simple;
                const FloatImage source = channels == 3 ? awkward : tonetest::memoTestImage(4, 11);
                FloatImage even(source), plain(source);
                mod->renderFloat(even, nullptr);
                tonetest::TestMask full(1.0f);
                const ApplyContext context = tonetest::maskContext(&full);
                mod->renderFloat(plain, &context);
                EXPECT_TRUE(tonetest::sameSamples(even, plain))
                    << channels << " channels, simple amount " << simple << ", version " << version;
                // Without this, two renders that both did nothing would pass. Even 0.013 has to
                // show: squared and times 180 it is about 0.03 degrees.
                EXPECT_FALSE(tonetest::sameSamples(even, source));
            }
}

} // namespace
