// The 1983 look's recipes.

#include "mods/styles/ImageMod1983.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/tone_color/ImageModSplitTone.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// The shorter way round the hue circle, for hues from 0 to 360: 355 and 5 differ by 350, which
// gives 10.
float hueDistance(float a, float b)
{
    float d = std::fabs(a - b);
    return d > 180.0f ? 360.0f - d : d;
}

// Versions 2 and 3 turn the split-tone hues by up to 10 degrees with Remix; version 1 has a
// vignette first and the fixed colours.
TEST(ImageMod1983, TheSplitToneHuesFollowRemixFromVersionTwo)
{
    const ColorRGBA dark(130.8261f, 2.180433f, 32.38427f, 255.0f);
    const ColorRGBA light(4.249996f, 255.0f, 130.71521f, 255.0f);
    ImageMod1983 three(3), two(2), one(1);
    // 7.5 is exact in binary, so the steps add up without error and r reaches 60 itself, 17 values
    // in all.
    for (float r = -60.0f; r <= 60.0f; r += 7.5f) {
        const StageRecorder s3 = recordStages(three, 1.0f, r);
        const StageRecorder s2 = recordStages(two, 1.0f, r);
        const StageRecorder s1 = recordStages(one, 1.0f, r);
        ASSERT_EQ(s3.size(), 6u);
        ASSERT_EQ(s2.size(), 5u);
        // The three sizes are asserted because the stages are read by index below. In version 1
        // the split-tone colours sit in stage 4, against stage 2 in the later versions.
        ASSERT_EQ(s1.size(), 7u);
        EXPECT_EQ(typeid(s3[4]), typeid(ImageModBlur));
        EXPECT_EQ(typeid(s1[0]), typeid(ImageModVignette));
        // The entries read below have their meaning only in a split-tone stage, so another class
        // ends the test. The equality that follows carries the check over to version 2.
        ASSERT_EQ(typeid(s3[2]), typeid(ImageModSplitTone));
        EXPECT_TRUE(s3[2].equals(s2[2]));
        EXPECT_LE(hueDistance(colourAt(s3[2], 1).hue(), dark.hue()), 10.01f);
        EXPECT_LE(hueDistance(colourAt(s3[2], 2).hue(), light.hue()), 10.01f);
        // Exact equality at each Remix value shows that version 1 does not turn its colours at
        // all.
        EXPECT_EQ(colourAt(s1[4], 1), dark);
        EXPECT_EQ(colourAt(s1[4], 2), light);
        EXPECT_EQ(floatAt(s1[4], 0), float(0.389));
    }
    // Only version 3 is seen to have the blur, stage 4 above, and so a margin.
    EXPECT_GT(three.tileMargin(6000, 4000, 1.0f), 0);
    EXPECT_EQ(two.tileMargin(6000, 4000, 1.0f), 0);
}

} // namespace
