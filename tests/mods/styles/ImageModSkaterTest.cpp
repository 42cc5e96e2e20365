// The Skater look: its grain and its blur.

#include "mods/styles/ImageModSkater.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Remix 0: phase 230, grain scale S = 21.484703, grain amount 32.142998, blur 0.8 S.
TEST(ImageModSkater, VersionThreeAtRemixZero)
{
    ImageModSkater look(3);
    EXPECT_EQ(look.remixPhase(), 230.0f);
    // The last variable starts at 9 so that the check for 0 below proves grainSettings writes it.
    float grain, scale, blur, fourth = 9.0f;
    look.grainSettings(grain, scale, blur, fourth);
    EXPECT_EQ(scale, 21.484703f);
    EXPECT_EQ(grain, 32.142998f);
    EXPECT_EQ(blur, 17.187763f);
    EXPECT_EQ(fourth, 0.0f);
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    expectStageClasses(s, {typeid(ImageModBlur), typeid(ImageModGammaLegacy), typeid(ImageModVignette),
                           typeid(ImageModRGBCurves), typeid(ImageModSaturation), typeid(ImageModNoise)});
    if (s.size() != 6)
        return;
    // The recorded stages must carry the values grainSettings returned: its blur goes to the first
    // stage, its grain amount and scale to the last.
    EXPECT_EQ(floatAt(s[0], 0), 17.187763f);
    EXPECT_EQ(floatAt(s[2], 0), 1.0f);
    EXPECT_EQ(floatAt(s[2], 1), 40.0f);
    EXPECT_EQ(floatAt(s[2], 2), 1.8f);
    EXPECT_EQ(floatAt(s[5], 0), 32.142998f);
    EXPECT_EQ(floatAt(s[5], 1), 21.484703f);
    EXPECT_EQ(floatAt(s[5], 2), 3000.0f) << "the remainder of 100 x 230";
    EXPECT_EQ(s[5].version, 4);
}

// Below Remix -328.6 the phase is negative, and so is the remainder: -400 gives phase -50
// and offset -5000.
TEST(ImageModSkater, ANegativePhaseGivesANegativeGrainOffset)
{
    ImageModSkater look(3);
    const StageRecorder s = recordStages(look, 1.0f, -400.0f);
    ASSERT_EQ(s.size(), 6u);
    // The phase is 230 + 0.7 x Remix, so -400 gives 230 - 280 = -50. Times 100 that is -5000, and
    // the remainder keeps the sign of the phase instead of wrapping to a positive offset.
    EXPECT_EQ(floatAt(s[5], 2), -5000.0f);
    const StageRecorder moved = recordStages(look, 1.0f, 1.0f);
    // One Remix step adds 0.7 to the phase: 100 x 230.7 = 23070, which leaves 3070.
    EXPECT_EQ(floatAt(moved[5], 2), 3070.0f) << "phase 230.7";
}

// Version 3 blurs, so region renders need a margin: that of its blur at Amount 1.
TEST(ImageModSkater, VersionThreeReportsTheMarginOfItsBlur)
{
    ImageModSkater look(3);
    EXPECT_EQ(look.tileMargin(4000, 3000, 1.0f), 4);
    // Lowering Amount must not shrink the margin, although the look is now at a quarter of its
    // strength.
    look.parameterAt(0)->asFloat()->value = 0.25f;
    EXPECT_EQ(look.tileMargin(4000, 3000, 1.0f), 4) << "the margin for Amount 1";
    // Switching the same object to version 2 drops the blur stage, and the margin falls to 0 with
    // it.
    look.setVersion(2);
    EXPECT_EQ(look.tileMargin(4000, 3000, 1.0f), 0);
}

// Both versions have five stages, version 3's list without the blur, and only the noise stage at
// index 4 may differ: in its algorithm version and its amount, not in its scale.
TEST(ImageModSkater, VersionsOneAndTwoDifferOnlyInTheGrain)
{
    ImageModSkater one(1), two(2);
    const StageRecorder s1 = recordStages(one, 0.8f, 12.0f);
    const StageRecorder s2 = recordStages(two, 0.8f, 12.0f);
    ASSERT_EQ(s1.size(), 5u);
    ASSERT_EQ(s2.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(s1[i].equals(s2[i])) << "stage " << i;
    EXPECT_EQ(typeid(s1[4]), typeid(ImageModNoise));
    EXPECT_EQ(s1[4].version, 1);
    EXPECT_EQ(s2[4].version, 4);
    EXPECT_NE(floatAt(s1[4], 0), floatAt(s2[4], 0));
    EXPECT_EQ(floatAt(s1[4], 1), floatAt(s2[4], 1));
    // The grain offset stays 0 at Remix 12 in both versions, whereas version 3 would shift it:
    // phase 238.4 gives about 3840.
    EXPECT_EQ(floatAt(s1[4], 2), 0.0f);
    EXPECT_EQ(floatAt(s2[4], 2), 0.0f);
}

} // namespace
