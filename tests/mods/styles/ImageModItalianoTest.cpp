// The Italiano look's two recipes.

#include "mods/styles/ImageModItaliano.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModItaliano, VersionTwoBlursAndKeepsItsGrainAtVersionFour)
{
    ImageModItaliano look(2);
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    expectStageClasses(s, {typeid(ImageModBlur), typeid(ImageModNoise), typeid(ImageModLuminanceContrast),
                           typeid(ImageModSaturation), typeid(ImageModVignette), typeid(ImageModRGBCurves),
                           typeid(ImageModSaturation)});
    // A mismatch in the stage list does not end this function by itself, so the size is tested
    // again before stages up to index 4 are read.
    if (s.size() != 7)
        return;
    EXPECT_EQ(floatAt(s[0], 1), 80.0f);
    EXPECT_EQ(floatAt(s[1], 2), 4.0f);
    EXPECT_EQ(s[1].version, 4);
    // Stage 3 is the first of the two saturation stages; it follows the grain and the contrast and
    // precedes the vignette and the curves.
    EXPECT_EQ(floatAt(s[3], 0), 0.0f) << "the colour goes first";
    EXPECT_EQ(floatAt(s[4], 1), 28.0f);
    EXPECT_EQ(floatAt(s[4], 2), 0.915f);
    // The margin is that of the first stage's blur at Amount 1.
    EXPECT_EQ(look.tileMargin(6000, 10, 1.0f), ImageModBlur(floatAt(s[0], 0), 80.0f, 0).tileMargin(6000, 10, 1.0f));
    // Rules out the equality above holding merely because both margins are 0.
    EXPECT_GT(look.tileMargin(6000, 10, 1.0f), 0);
}

TEST(ImageModItaliano, VersionOneHasNoBlurAndAWeakerGrainOfVersionOne)
{
    ImageModItaliano one(1), two(2);
    const StageRecorder s1 = recordStages(one, 1.0f, 0.0f);
    const StageRecorder s2 = recordStages(two, 1.0f, 0.0f);
    expectStageClasses(s1, {typeid(ImageModLuminanceContrast), typeid(ImageModNoise), typeid(ImageModSaturation),
                            typeid(ImageModVignette), typeid(ImageModRGBCurves), typeid(ImageModSaturation)});
    // Both lists are indexed below, so both lengths must be right.
    if (s1.size() != 6 || s2.size() != 7)
        return;
    EXPECT_EQ(s1[1].version, 1);
    EXPECT_EQ(floatAt(s1[1], 2), 0.0f);
    EXPECT_LT(floatAt(s1[1], 0), floatAt(s2[1], 0));
    // The recipes order their steps differently: contrast is stage 0 here but stage 2 in version
    // 2, after blur and grain. From saturation on, version 1 runs one index behind, so its stage 3
    // pairs with stage 4.
    EXPECT_EQ(floatAt(s1[0], 1), floatAt(s2[2], 1)) << "the same contrast centre";
    EXPECT_TRUE(s1[3].equals(s2[4])) << "the same vignette";
    EXPECT_TRUE(s1[4].equals(s2[5])) << "the same curves";
    // The same frame gives version 2 a margin above 0, so this 0 comes from the missing blur and
    // not from the size.
    EXPECT_EQ(one.tileMargin(6000, 10, 1.0f), 0);
}

} // namespace
