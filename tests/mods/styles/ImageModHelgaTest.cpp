// The Helga look: its channel swap and its circular blur.

#include "mods/styles/ImageModHelga.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModRadialBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModRGBSwap.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

void expectColour(const ColorRGBA& c, float r, float g, float b)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, 255.0f);
}

// Each swap colour is its listed colour times Amount plus (1 - Amount) x 255 on its own
// channel: at Amount 0.5, red = (90.857765 + 127.5, 26.1027375, 21.2001475).
TEST(ImageModHelga, SwapColoursAtHalfAmount)
{
    ImageModHelga look(2);
    const StageRecorder s = recordStages(look, 0.5f, 0.0f);
    expectStageClasses(s, {typeid(ImageModRadialBlur), typeid(ImageModContrast), typeid(ImageModLuminanceCurve),
                           typeid(ImageModRGBSwap), typeid(ImageModVignette), typeid(ImageModRGBCurves),
                           typeid(ImageModColorcross), typeid(ImageModContrast)});
    if (s.size() != 8)
        return;
    expectColour(colourAt(s[3], 0), 218.357765f, 26.1027375f, 21.2001475f);
    expectColour(colourAt(s[3], 1), 19.10215f, 205.6451645f, 33.992752f);
    expectColour(colourAt(s[3], 2), 26.276884f, 35.0923615f, 222.096779f);
    // At Amount 1 the listed colours themselves.
    const StageRecorder full = recordStages(look, 1.0f, 0.0f);
    expectColour(colourAt(full[3], 0), 181.71553f, 52.205475f, 42.400295f);
    EXPECT_EQ(floatAt(full[6], 0), 0.121f);
    EXPECT_EQ(floatAt(full[6], 1), 266.81f + 13670.0f);
}

// Version 2 starts with the circular blur; any other version (3 has no recipe of its own)
// takes the remaining steps only.
TEST(ImageModHelga, OnlyVersionTwoBlurs)
{
    ImageModHelga two(2);
    const StageRecorder s2 = recordStages(two, 1.0f, 0.0f);
    ASSERT_EQ(s2.size(), 8u);
    // R = 0.13 cos(266.81 x 0.0446734) + 0.23 = 0.33372274 at Remix 0.
    EXPECT_EQ(floatAt(s2[0], 0), 0.33372274f);
    EXPECT_EQ(floatAt(s2[0], 1), 50.0f);
    EXPECT_EQ(floatAt(s2[0], 2), 1.26f);
    // trunc(0.3337 x 4000 x 0.0375 + 1) = 51: the circular blur's own margin.
    EXPECT_EQ(two.tileMargin(4000, 3000, 1.0f), 51);
    EXPECT_EQ(two.tileMargin(4000, 3000, 1.0f), ImageModRadialBlur(0.33372274f, 50.0f, 1.26f, 0).tileMargin(4000, 3000, 1.0f));
    for (const int version : {3, 1}) {
        ImageModHelga other(version);
        const StageRecorder s = recordStages(other, 1.0f, 0.0f);
        ASSERT_EQ(s.size(), 7u) << version;
        for (size_t i = 0; i < 7; ++i)
            EXPECT_TRUE(s[i].equals(s2[i + 1])) << "version " << version << ", stage " << i;
        EXPECT_EQ(other.tileMargin(4000, 3000, 1.0f), 0);
    }
}

} // namespace
