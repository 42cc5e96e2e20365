// The Magazine look's recipes.

#include "mods/styles/ImageModMagazine.h"

#include <gtest/gtest.h>

#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModMagazine, VersionThreeIsVersionTwoAtSeventyPercentOfTheAmount)
{
    ImageModMagazine three(3), two(2);
    for (const float a : {1.0f, 0.5f, 0.3f})
        for (const float r : {0.0f, 12.5f, -300.0f, 4888.0f}) {
            SCOPED_TRACE("Amount " + std::to_string(a) + ", Remix " + std::to_string(r));
            const StageRecorder s3 = recordStages(three, a, r);
            // An Amount of 0.5 is compared with one of 0.35. The product is taken in double and
            // rounded to float once, because the stages are then compared with equals, which has
            // no tolerance argument to absorb a different rounding.
            const StageRecorder s2 = recordStages(two, float(double(a) * 0.7), r);
            expectStageClasses(s3, {typeid(ImageModLuminanceContrast), typeid(ImageModColorizeCurve)});
            // This has to stop the test on a mismatch, since the loop below indexes s2 with the
            // length of s3.
            ASSERT_EQ(s2.size(), s3.size());
            for (size_t i = 0; i < s3.size(); ++i)
                EXPECT_TRUE(s3[i].equals(s2[i])) << "stage " << i;
        }
}

// Q = 315.52 at Remix 0 and R = 2Q: the colour's hue is 4R = 2524.16 degrees, 4.16 after
// wrapping, and the contrast centre 30 cos(0.0523389339 R) + 60.
TEST(ImageModMagazine, TheColourTurnsEightDegreesPerUnitOfRemix)
{
    ImageModMagazine look(2);
    const StageRecorder at0 = recordStages(look, 1.0f, 0.0f);
    ASSERT_EQ(at0.size(), 2u);
    EXPECT_EQ(floatAt(at0[0], 0), 1.6f);
    // 631.04 is R at Remix 0, twice 315.52.
    EXPECT_NEAR(floatAt(at0[0], 1), 30.0 * std::cos(631.04 * 0.052338933901945064) + 60.0, 1e-4);
    // Seven full turns are 2520 degrees, which leaves 4.16 of the 2524.16.
    EXPECT_NEAR(colourAt(at0[1], 1).hue(), 4.16f, 0.01f);
    EXPECT_EQ(choiceAt(at0[1], 3), 4) << "Color Balance";
    const StageRecorder at1 = recordStages(look, 1.0f, 1.0f);
    // One unit of Remix takes the hue from 4.16 to 12.16. As the hue is 4R, R itself grows by 2
    // per unit.
    EXPECT_NEAR(colourAt(at1[1], 1).hue(), 12.16f, 0.01f);
}

TEST(ImageModMagazine, OtherVersionsFilterCurveContrastAndSaturate)
{
    // One version below and one above the pair 2 and 3 must both give this four-stage recipe, so
    // it is not tied to old versions only.
    for (const int version : {1, 4}) {
        ImageModMagazine look(version);
        const StageRecorder stages = recordStages(look, 1.0f, 0.0f);
        expectStageClasses(stages, {typeid(ImageModColorFilter), typeid(ImageModLuminanceCurve),
                                    typeid(ImageModLuminanceContrast), typeid(ImageModSaturation)});
        // The guard keeps stages[3] in range when the class check above has already reported
        // another length.
        if (stages.size() == 4)
            EXPECT_EQ(stages[3].version, 1);
    }
}

} // namespace
