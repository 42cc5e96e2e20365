/*
 * Runs the three versions of a hue-driven brightness change on small pictures whose results are
 * easy to predict. The version passed to the constructor picks the formula: 1 is the linear form,
 * 2 works on lightness and 3 as an exposure. The flat curves give every hue the same setting, with
 * 1 as the brightening end and 0 as the darkening end. Greys have no hue to look up and have to
 * come through unchanged, which is tested for versions 1 and 3.
 */
#include "mods/tone_color/ImageModHueBrightness.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModHueBrightness, LinearVersionBrightensSaturatedMidValues)
{
    ImageModHueBrightness mod(1.0f, Curve("0 1 1 1"), 1);
    ByteImage image = pixels8({{128, 0, 0}, {90, 90, 90}, {0, 0, 0}, {255, 0, 0}});
    const ByteImage input(image);
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 255);
    EXPECT_GE(image.data[1], 253);
    EXPECT_GE(image.data[2], 253);
    for (int i = 3; i < 12; ++i) // grey, black and full-value pixels keep
        EXPECT_EQ(image.data[i], input.data[i]) << i;
}

TEST(ImageModHueBrightness, ExposureVersionBrightensOrDarkensAndSparesGreys)
{
    const ByteImage input = pixels8({{200, 40, 40}, {100, 100, 100}});
    ImageModHueBrightness up(1.0f, Curve("0 1 1 1"), 3), down(1.0f, Curve("0 0 1 0"), 3);
    ByteImage bright(input), dark(input);
    up.render8(bright, nullptr);
    down.render8(dark, nullptr);
    EXPECT_GT(bright.data[1], input.data[1]);
    EXPECT_LT(dark.data[0], input.data[0]);
    // Darkening also takes colour out: the channels move closer together.
    EXPECT_LT(int(dark.data[0]) - int(dark.data[1]), int(input.data[0]) - int(input.data[1]));
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(bright.data[k], 100);
        EXPECT_EQ(dark.data[k], 100);
    }
}

TEST(ImageModHueBrightness, LightnessVersionMovesLightnessTowardTheEnds)
{
    ImageModHueBrightness up(1.0f, Curve("0 1 1 1"), 2), down(1.0f, Curve("0 0 1 0"), 2);
    FloatImage bright = toFloat(pixels8({{200, 40, 40}}));
    FloatImage dark = toFloat(pixels8({{200, 40, 40}}));
    up.renderFloat(bright, nullptr);
    down.renderFloat(dark, nullptr);
    // Red and green start at 200 + 40 = 240, so their sum shows which way the lightness went.
    EXPECT_GT(bright.data[0] + bright.data[1], 240.0f);
    EXPECT_LT(dark.data[0] + dark.data[1], 240.0f);
}

TEST(ImageModHueBrightness, LabelFollowsTheVersion)
{
    ImageModHueBrightness mod;
    EXPECT_STREQ(mod.label().c_str(), "Hue Exposure");
    std::unique_ptr<ImageMod> old(mod.createInstance());
    // A new instance starts at the current version, and setVersion has to bring both label and
    // name back to the old wording.
    old->setVersion(2);
    EXPECT_STREQ(old->label().c_str(), "Hue Brightness");
    EXPECT_STREQ(old->name.c_str(), "Hue Brightness");
    EXPECT_EQ(mod.animators.count, 3);
}

} // namespace
