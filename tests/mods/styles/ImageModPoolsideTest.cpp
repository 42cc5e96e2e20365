// The Poolside look: version 2 drops the vignette of the older recipe.

#include "mods/styles/ImageModPoolside.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModVignette.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Versions 1 and 3 both build the older recipe: the same three stages as version 2, with the
// vignette inserted at index 2. The last stage therefore moves from index 2 to index 3, which is
// why the comparisons below pair s1[3] with s2[2].
TEST(ImageModPoolside, VersionOneIsVersionTwoPlusAVignette)
{
    ImageModPoolside two(2);
    for (const int version : {1, 3}) {
        ImageModPoolside older(version);
        for (const float r : {0.0f, 33.0f}) {
            const StageRecorder s2 = recordStages(two, 0.7f, r);
            const StageRecorder s1 = recordStages(older, 0.7f, r);
            ASSERT_EQ(s2.size(), 3u);
            ASSERT_EQ(s1.size(), 4u);
            EXPECT_TRUE(s1[0].equals(s2[0]));
            EXPECT_TRUE(s1[1].equals(s2[1]));
            EXPECT_TRUE(s1[3].equals(s2[2]));
            EXPECT_EQ(typeid(s1[2]), typeid(ImageModVignette));
            // Only the first entry scales with Amount, 0.201 x 0.7 = 0.1407 here; the other two
            // are fixed, and all three hold at both Remix values.
            EXPECT_EQ(floatAt(s1[2], 0), 0.201f * 0.7f);
            EXPECT_EQ(floatAt(s1[2], 1), 25.0f);
            EXPECT_EQ(floatAt(s1[2], 2), 0.783f);
        }
    }
}

// The red and green shadows are raised by a Remix term limited to 0..1: where it is
// negative they stay at 0.
TEST(ImageModPoolside, ANegativeLiftAddsNothing)
{
    ImageModPoolside look(2);
    int lifted = 0, flat = 0;
    for (float r = -100.0f; r < 100.0f; r += 1.0f) {
        const StageRecorder s = recordStages(look, 1.0f, r);
        ASSERT_EQ(s.size(), 3u);
        for (const int channel : {0, 1}) {
            const float y = curveAt(s[2], channel).point(0).y;
            ASSERT_GE(y, 0.0f);
            ASSERT_LE(y, 0.12f);
            (y > 0.0f ? lifted : flat)++;
        }
        EXPECT_EQ(curveAt(s[2], 2).point(0).y, 0.169725f) << "blue is not lifted";
    }
    // Both counters must move, or the bounds above would also pass for a lift that is always 0 or
    // never reaches its lower limit.
    EXPECT_GT(lifted, 0);
    EXPECT_GT(flat, 0);
}

} // namespace
