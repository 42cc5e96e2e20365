// The 1962 look's three recipes.

#include "mods/styles/ImageMod1962.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModMono.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Remix 0: phase -333.33, grain strength o = 0.62100136, grain scale u = 22.242903, blur
// [(1 x o) x u x 1.2] = 16.575447.
TEST(ImageMod1962, VersionFourAtRemixZero)
{
    ImageMod1962 look(4);
    EXPECT_EQ(look.remixPhase(), -333.33f);
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    expectStageClasses(s, {typeid(ImageModColorcross), typeid(ImageModSaturation), typeid(ImageModBlur),
                           typeid(ImageModNoise), typeid(ImageModContrast)});
    // A helper cannot return from the test that calls it, so the size is tested again before s[0]
    // to s[4] are read.
    if (s.size() != 5)
        return;
    EXPECT_EQ(floatAt(s[0], 0), 1.0f);
    // The second entry of the first stage is the phase itself, the same value that remixPhase()
    // gives at Remix 0.
    EXPECT_EQ(floatAt(s[0], 1), -333.33f);
    EXPECT_EQ(floatAt(s[1], 0), 0.0f);
    EXPECT_EQ(floatAt(s[2], 0), 16.575447f);
    EXPECT_EQ(floatAt(s[2], 1), 100.0f);
    EXPECT_EQ(floatAt(s[3], 0), 27.94506f);
    EXPECT_EQ(floatAt(s[3], 1), 22.242903f);
    // A stage has a version of its own, apart from that of the look: at version 4 of the look the
    // grain runs at 4 and the contrast at 2.
    EXPECT_EQ(s[3].version, 4);
    EXPECT_EQ(floatAt(s[4], 0), 1.520346f);
    EXPECT_EQ(s[4].version, 2);
    // The margin is that blur's: ceil(4000 x 16.575 x 16.575 x 0.000003) = 4, and it follows
    // the Amount (half the Amount, a quarter of the reach).
    EXPECT_EQ(look.tileMargin(4000, 2000, 1.0f), 4);
    // Half the Amount halves the blur to 8.288, so 4000 x 8.288 x 8.288 x 0.000003 = 0.82, which
    // rounds up to 1.
    look.parameterAt(0)->asFloat()->value = 0.5f;
    EXPECT_EQ(look.tileMargin(4000, 2000, 1.0f), 1);
    // The Amount is still 0.5 here. The margin falls to 0 because the recipe of version 3 has no
    // blur stage.
    look.setVersion(3);
    EXPECT_EQ(look.tileMargin(4000, 2000, 1.0f), 0);
}

// The Mono stage converts at full strength without Remix whatever the look's values.
TEST(ImageMod1962, VersionsTwoAndThreeConvertThroughMonoAndDifferInTheGrainVersion)
{
    for (const int version : {2, 3}) {
        ImageMod1962 look(version);
        // Amount 0.4 and Remix 123 are far from the 1 and 0 expected of the first stage, so a look
        // that passed its own values on would be caught.
        const StageRecorder s = recordStages(look, 0.4f, 123.0f);
        expectStageClasses(s, {typeid(ImageModMono), typeid(ImageModContrast), typeid(ImageModRGBCombinedCurve),
                               typeid(ImageModNoise)});
        // Skips only this version, so that the other one is still checked.
        if (s.size() != 4)
            continue;
        EXPECT_EQ(floatAt(s[0], 0), 1.0f);
        EXPECT_EQ(floatAt(s[0], 1), 0.0f);
        EXPECT_EQ(s[0].version, 2);
        EXPECT_EQ(s[3].version, version == 3 ? 4 : 2);
        EXPECT_EQ(floatAt(s[3], 2), floatAt(s[3], 1) * 200.0f) << "offset = scale x 200";
    }
}

TEST(ImageMod1962, AnyOtherVersionTakesTheOldestRecipe)
{
    // One version just below the known ones, one just above and version 1 itself: all three must
    // give the same stage list.
    for (const int version : {1, 5, 0}) {
        ImageMod1962 look(version);
        const StageRecorder s = recordStages(look, 1.0f, 0.0f);
        expectStageClasses(s, {typeid(ImageModContrast), typeid(ImageModSaturation), typeid(ImageModLuminanceCurve),
                               typeid(ImageModNoise)});
        if (s.size() == 4) {
            EXPECT_EQ(s[3].version, 1);
            EXPECT_EQ(floatAt(s[3], 1), 13.0f);
        }
    }
}

// At full Amount every recipe leaves a grey picture.
TEST(ImageMod1962, FullAmountIsBlackAndWhite)
{
    // One version for each recipe. Version 2 is left out because it has the stage list of version
    // 3.
    for (const int version : {4, 3, 1}) {
        ImageMod1962 look(version);
        FloatImage image = tonetest::toFloat(tonetest::randomByteImage(20, 10, 3, 4));
        look.renderFloat(image, nullptr);
        // 200 is 20 x 10 pixels, read as one run of three floats each.
        for (int i = 0; i < 200; ++i) {
            const float* p = image.data + 3 * i;
            // Red against green and green against blue also holds red and blue within 0.02 of each
            // other. The assertion stops at the first bad pixel instead of reporting up to 200 of
            // them.
            ASSERT_NEAR(p[0], p[1], 0.01f) << "version " << version;
            ASSERT_NEAR(p[1], p[2], 0.01f) << "version " << version;
        }
    }
}

} // namespace
