// The Wedding look: the fading curve's strength follows Remix between 0.6 and 1 of Amount.

#include "mods/styles/ImageModWedding.h"

#include <gtest/gtest.h>

#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModWedding, TheCurveAmountLiesBetweenSixTenthsAndAllOfTheAmount)
{
    ImageModWedding look;
    // Both start outside the reachable range, so the first sample replaces them.
    float lowest = 2.0f, highest = -1.0f;
    for (float r = -100.0f; r <= 100.0f; r += 0.5f) {
        const StageRecorder s = recordStages(look, 0.5f, r);
        ASSERT_EQ(s.size(), 4u);
        ASSERT_EQ(typeid(s[2]), typeid(ImageModRGBCombinedCurve));
        const float v = floatAt(s[2], 0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // At Amount 0.5 the limits are 0.6 x 0.5 = 0.3 and 0.5, with a small allowance for float
    // rounding.
    EXPECT_GE(lowest, 0.3f - 1e-6f);
    EXPECT_LE(highest, 0.5f + 1e-6f);
    // The sweep must also come close to both ends, or a constant strength would pass.
    EXPECT_LT(lowest, 0.31f);
    EXPECT_GT(highest, 0.49f);
}

} // namespace
