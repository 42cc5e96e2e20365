// The Matte look's recipes: its grain at version 4 and the grain version of older ones.

#include "mods/styles/ImageModMatteLegacy.h"

#include <gtest/gtest.h>

#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Phase 2r + 600: at Remix 0, 30 cos(0.08105 x 600) = -1.88, so no grain; at Remix 10 it is
// 29.9976, and the offset is the remainder of 100 x 620.
TEST(ImageModMatteLegacy, VersionFourAddsNoGrainWhereTheCosineIsNegative)
{
    ImageModMatteLegacy matte(4);
    struct Row {
        float remix, grain, offset;
    };
    for (const Row& row : {Row{0.0f, 0.0f, 0.0f}, Row{-7.0f, 0.0f, 8600.0f}, Row{10.0f, 29.997630774375573f, 2000.0f},
                           Row{1.0f, 2.9732978884225147f, 200.0f}}) {
        SCOPED_TRACE(row.remix);
        const StageRecorder stages = recordStages(matte, 1.0f, row.remix);
        expectStageClasses(stages, {typeid(ImageModLuminanceCurve), typeid(ImageModRGBCombinedCurve),
                                    typeid(ImageModNoise)});
        if (stages.size() != 3)
            continue;
        EXPECT_FLOAT_EQ(floatAt(stages[2], 0), row.grain);
        EXPECT_EQ(floatAt(stages[2], 1), 5.0f);
        EXPECT_EQ(floatAt(stages[2], 2), row.offset);
        EXPECT_EQ(stages[2].version, 4);
    }
    // Half the Amount halves the grain.
    const StageRecorder half = recordStages(matte, 0.5f, 10.0f);
    EXPECT_FLOAT_EQ(floatAt(half[2], 0), 29.997630774375573f * 0.5f);
}

TEST(ImageModMatteLegacy, OlderVersionsGiveTheirGrainAVersionOfItsOwn)
{
    struct Row {
        int look, grain;
    };
    for (const Row& row : {Row{3, 4}, Row{2, 3}, Row{1, 1}, Row{0, 1}, Row{9, 1}}) {
        ImageModMatteLegacy matte(row.look);
        const StageRecorder stages = recordStages(matte, 1.0f, 0.0f);
        expectStageClasses(stages, {typeid(ImageModLuminanceContrast), typeid(ImageModRGBCombinedCurve),
                                    typeid(ImageModNoise)});
        if (stages.size() == 3)
            EXPECT_EQ(stages[2].version, row.grain) << "look version " << row.look;
    }
}

// The lifted curve's moved points: x of point 1 and y of point 2 follow Remix.
TEST(ImageModMatteLegacy, OlderVersionsMoveTwoPointsOfTheLiftCurve)
{
    ImageModMatteLegacy matte(3);
    const StageRecorder a = recordStages(matte, 1.0f, 0.0f);
    const StageRecorder b = recordStages(matte, 1.0f, 9.0f);
    const Curve& ca = curveAt(a[1], 1);
    const Curve& cb = curveAt(b[1], 1);
    ASSERT_EQ(ca.pointCount(), 3);
    EXPECT_EQ(ca.point(0).y, 0.186957f);
    EXPECT_EQ(ca.point(1).y, 0.204348f);
    EXPECT_NE(ca.point(1).x, cb.point(1).x);
    EXPECT_NE(ca.point(2).y, cb.point(2).y);
    EXPECT_EQ(ca.point(2).x, 1.0f);
    for (const Curve* c : {&ca, &cb}) {
        EXPECT_GE(c->point(1).x, 0.2f);
        EXPECT_LE(c->point(1).x, 0.6f);
        EXPECT_GE(c->point(2).y, 0.9f);
    }
}

} // namespace
