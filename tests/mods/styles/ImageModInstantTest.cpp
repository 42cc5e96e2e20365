// The Instant look: version 2 ends with a blur.

#include "mods/styles/ImageModInstant.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModDiscolor.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModInstant, VersionTwoBlursAndVersionOneDoesNot)
{
    ImageModInstant two(2), one(1);
    const StageRecorder s2 = recordStages(two, 1.0f, 0.0f);
    const StageRecorder s1 = recordStages(one, 1.0f, 0.0f);
    ASSERT_EQ(s2.size(), 7u);
    ASSERT_EQ(s1.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(s1[i].equals(s2[i])) << "stage " << i;
    EXPECT_EQ(typeid(s2[6]), typeid(ImageModBlur));
    EXPECT_EQ(floatAt(s2[6], 0), 25.0f);
    EXPECT_EQ(floatAt(s2[6], 1), 58.0f);
    // ceil(4000 x 1 x 1 x 0.001875) = ceil(7.5) = 8, and it follows the Amount.
    EXPECT_EQ(two.tileMargin(4000, 100, 1.0f), 8);
    two.parameterAt(0)->asFloat()->value = 0.5f;
    EXPECT_EQ(two.tileMargin(4000, 100, 1.0f), 2);
    EXPECT_EQ(one.tileMargin(4000, 100, 1.0f), 0);
}

// The stains move with Remix: their Offset is the phase (Remix + 46.69) + 3000.
TEST(ImageModInstant, TheStainsMoveWithRemix)
{
    ImageModInstant look(2);
    const StageRecorder at0 = recordStages(look, 1.0f, 0.0f);
    const StageRecorder at5 = recordStages(look, 1.0f, 5.0f);
    ASSERT_EQ(typeid(at0[4]), typeid(ImageModDiscolor));
    EXPECT_EQ(floatAt(at0[4], 1), 46.69f + 3000.0f);
    EXPECT_EQ(floatAt(at5[4], 1), float(5.0 + 46.69) + 3000.0f);
    EXPECT_NE(colourAt(at0[4], 2).hue(), colourAt(at5[4], 2).hue());
}

} // namespace
