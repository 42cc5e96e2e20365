// The Autochrome look's recipes.

#include "mods/styles/ImageModAutochrome.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModNoise.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Versions 2 and 3 differ by the blur and by the grain offset (the remainder of 1000 x
// phase at 3, 0 at 2); older versions have a weaker grain of version 1.
TEST(ImageModAutochrome, VersionsDifferByTheBlurAndTheGrain)
{
    ImageModAutochrome three(3), two(2), one(1);
    const float remix = 3.5f;
    const StageRecorder s3 = recordStages(three, 1.0f, remix);
    const StageRecorder s2 = recordStages(two, 1.0f, remix);
    const StageRecorder s1 = recordStages(one, 1.0f, remix);
    ASSERT_EQ(s3.size(), 6u);
    ASSERT_EQ(s2.size(), 5u);
    ASSERT_EQ(s1.size(), 5u);
    EXPECT_EQ(typeid(s3[2]), typeid(ImageModBlur));
    EXPECT_EQ(typeid(s2[2]), typeid(ImageModNoise));
    const float phase = float(double(remix) + 170.21);
    EXPECT_EQ(floatAt(s3[3], 2), std::fmod(phase * 1000.0f, 10000.0f));
    EXPECT_EQ(floatAt(s2[2], 2), 0.0f);
    EXPECT_EQ(floatAt(s3[3], 0), floatAt(s2[2], 0));
    EXPECT_EQ(s2[2].version, 4);
    EXPECT_EQ(s1[2].version, 1);
    EXPECT_LT(floatAt(s1[2], 0), floatAt(s2[2], 0)) << "17.5 +- 3.5 against 28 +- 7";
    for (const size_t i : {0u, 1u})
        EXPECT_TRUE(s3[i].equals(s1[i])) << "stage " << i;
    EXPECT_GT(three.tileMargin(6000, 4000, 1.0f), 0);
    EXPECT_EQ(two.tileMargin(6000, 4000, 1.0f), 0);
}

} // namespace
