// The 1974 look's three recipes.

#include "mods/styles/ImageMod1974.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Remix 0: phase 1464, blur 7.5 cos(1464 x 0.0294053) + 12.5 = 16.966133; the grain
// offset is the phase itself, so Remix moves the pattern.
TEST(ImageMod1974, VersionThreeBlursFirstAndMovesItsGrainWithRemix)
{
    ImageMod1974 look(3);
    EXPECT_EQ(look.remixPhase(), 1464.0f);
    EXPECT_EQ(look.blurAmount(), 16.966133f);
    // By the margin rule of the 1962 look, 4000 x 16.966 x 16.966 x 0.000003 = 3.45, which rounds
    // up to 4.
    EXPECT_EQ(look.tileMargin(4000, 10, 1.0f), 4);
    const StageRecorder s = recordStages(look, 0.5f, 0.0f);
    expectStageClasses(s, {typeid(ImageModBlur), typeid(ImageModLuminanceCurve), typeid(ImageModColorizeCurve),
                           typeid(ImageModRGBCombinedCurve), typeid(ImageModColorcross), typeid(ImageModNoise)});
    if (s.size() != 6)
        return;
    // blurAmount() gives the full amount; the recorded stage has it scaled by the Amount, here
    // 8.4830665.
    EXPECT_EQ(floatAt(s[0], 0), 16.966133f * 0.5f);
    // The product is taken in double and narrowed once. A product of two floats could differ in
    // the last bit and fail the exact comparison.
    EXPECT_EQ(floatAt(s[4], 0), float(0.5 * 0.2509));
    // This entry lies 14 above the phase of 1464.
    EXPECT_EQ(floatAt(s[4], 1), 1478.0f);
    EXPECT_EQ(floatAt(s[5], 2), 1464.0f);
    // Only Remix changes, from 0 to 21, so the grain offset must go from 1464 to 1464 + 21 = 1485.
    const StageRecorder moved = recordStages(look, 0.5f, 21.0f);
    EXPECT_EQ(floatAt(moved[5], 2), 1485.0f);
    // The margin is for Amount 1 whatever the Amount is.
    look.parameterAt(1)->asFloat()->value = 0.0f;
    // Amount 0 would need no margin by the blur of the stage list, yet the answer stays 4. In this
    // look the Amount is parameter 1, not 0 as in the 1962 look.
    EXPECT_EQ(look.tileMargin(4000, 10, 1.0f), 4);
}

TEST(ImageMod1974, VersionTwoTintsThroughAColourFilter)
{
    ImageMod1974 look(2);
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    expectStageClasses(s, {typeid(ImageModLuminanceContrast), typeid(ImageModRGBCombinedCurve),
                           typeid(ImageModColorizeCurve), typeid(ImageModNoise)});
    if (s.size() == 4) {
        EXPECT_EQ(choiceAt(s[2], 3), 2) << "Color Filter";
        EXPECT_EQ(floatAt(s[3], 1), 9.266f);
    }
    // The recipe of version 2 has no blur stage, hence no margin.
    EXPECT_EQ(look.tileMargin(4000, 10, 1.0f), 0);
}

// 22 x 0.2 - 5 is negative: no grain, but the last saturation stage keeps its whole change.
TEST(ImageMod1974, OlderVersionsAtASmallAmountHaveNoGrainAndTheFullSaturation)
{
    ImageMod1974 look(1);
    // Both recordings use Remix 30, so a difference between them comes from the Amount alone.
    const StageRecorder small = recordStages(look, 0.2f, 30.0f);
    const StageRecorder full = recordStages(look, 1.0f, 30.0f);
    expectStageClasses(small, {typeid(ImageModNoise), typeid(ImageModLuminanceContrast),
                               typeid(ImageModColorCorrector), typeid(ImageModRGBCurves), typeid(ImageModGammaLegacy),
                               typeid(ImageModSaturation)});
    if (small.size() != 6)
        return;
    // 22 x 0.2 - 5 = -0.6, which is raised to 0. The grain stage stays in the list with no
    // strength, so the stage numbers do not move.
    EXPECT_EQ(floatAt(small[0], 0), 0.0f);
    EXPECT_EQ(small[0].version, 1);
    EXPECT_EQ(floatAt(full[0], 0), 17.0f) << "22 - 5, limited to 17";
    // Compared between the two recordings rather than with a written number: what counts is that
    // the Amount does not reach this stage.
    EXPECT_EQ(floatAt(small[5], 0), floatAt(full[5], 0));
    EXPECT_NE(floatAt(small[4], 0), floatAt(full[4], 0)) << "the exposure fades with Amount";
}

} // namespace
