// The Plastic look: its stains follow Remix.

#include "mods/styles/ImageModPlastic.h"

#include <gtest/gtest.h>

#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModNoise.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// The stain Offset is the phase (Remix - 1) - 445, so the pattern shifts with Remix and the
// same Remix gives the same pattern.
TEST(ImageModPlastic, TheStainsShiftWithRemixAndRepeatForTheSameValue)
{
    ImageModPlastic look;
    const StageRecorder at0 = recordStages(look, 1.0f, 0.0f);
    const StageRecorder at9 = recordStages(look, 1.0f, 9.0f);
    ASSERT_EQ(at0.size(), 7u);
    ASSERT_EQ(typeid(at0[0]), typeid(ImageModDiscolor));
    EXPECT_EQ(floatAt(at0[0], 0), 0.5f);
    EXPECT_EQ(floatAt(at0[0], 1), -446.0f);
    EXPECT_EQ(floatAt(at9[0], 1), -437.0f);
    EXPECT_EQ(at0[6].version, 1) << "the grain renders the version-1 algorithm";
    EXPECT_EQ(typeid(at0[6]), typeid(ImageModNoise));
    const FloatImage input = tonetest::toFloat(tonetest::randomByteImage(30, 20, 3, 6));
    FloatImage a(input), b(input), c(input);
    look.parameterAt(1)->asFloat()->value = 0.0f;
    look.renderFloat(a, nullptr);
    look.renderFloat(b, nullptr);
    look.parameterAt(1)->asFloat()->value = 9.0f;
    look.renderFloat(c, nullptr);
    EXPECT_TRUE(tonetest::sameSamples(a, b));
    EXPECT_FALSE(tonetest::sameSamples(a, c));
}

} // namespace
