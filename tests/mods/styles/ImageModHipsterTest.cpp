// The Hipster look: its grain ignores the context's pattern position.

#include "mods/styles/ImageModHipster.h"

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ImageModNoise.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModHipster, TheGrainIsTheSameForEveryPatternPosition)
{
    RenderGeometry geometry;
    geometry.outputWidth = 40;
    geometry.outputHeight = 20;
    tonetest::TestMask mask(0.75f);
    ApplyContext zero = tonetest::maskContext(&mask);
    zero.geometry = &geometry;
    // The copy shares the mask and geometry pointers with the first context, so contextValue is
    // the one field that differs and any gap between the renders must come from it.
    ApplyContext other = zero;
    other.contextValue = 1234;
    ImageModHipster look;
    const ByteImage bytes = tonetest::randomByteImage(40, 20, 3, 9);
    FloatImage a = tonetest::toFloat(bytes), b(a);
    look.renderFloat(a, &zero);
    look.renderFloat(b, &other);
    EXPECT_TRUE(tonetest::sameSamples(a, b));
    ByteImage a8(bytes), b8(bytes);
    look.render8(a8, &zero);
    look.render8(b8, &other);
    EXPECT_TRUE(tonetest::sameSamples(a8, b8));

    // Only the grain gets the cleared copy; mask and geometry reach it unchanged.
    StageRecorder s;
    // The recorder notes what each stage is handed, so this pins which stages see 1234; the
    // renders above could only show that the results agree.
    look.runStages(s, &other);
    ASSERT_EQ(s.size(), 7u);
    for (size_t i = 0; i < s.size(); ++i) {
        const bool grain = typeid(s[i]) == typeid(ImageModNoise);
        EXPECT_EQ(s.contextValues[i], grain ? 0 : 1234) << "stage " << i;
        if (grain)
            EXPECT_EQ(s[i].version, 1);
    }
    // With no context there is nothing to copy and clear, so the grain stage too must be handed
    // null.
    StageRecorder none;
    look.runStages(none, nullptr);
    for (const ApplyContext* c : none.contexts)
        EXPECT_EQ(c, nullptr);
}

// The combined curve ends at x = 1 twice; its table is finite and rises to 1.
TEST(ImageModHipster, TheCombinedCurveWithTwoPointsAtOneBuildsAFiniteTable)
{
    ImageModHipster look;
    for (const float r : {0.0f, 17.0f, -250.0f}) {
        const StageRecorder s = recordStages(look, 1.0f, r);
        const Curve& curve = curveAt(s[1], 1);
        // An assertion that stops the test, since points 5 and 6 are read next.
        ASSERT_EQ(curve.pointCount(), 7);
        EXPECT_EQ(curve.point(5).x, 1.0f);
        EXPECT_EQ(curve.point(6).x, 1.0f);
        // Points 5 and 6 span zero width, where an interpolation dividing by the difference in x
        // would leave an infinity or NaN in the table.
        for (int i = 0; i < Curve::kTableSize; ++i)
            ASSERT_TRUE(std::isfinite(curve.table[i])) << i;
        EXPECT_NEAR(curve.table[Curve::kTableSize - 1], 1.0f, 1e-6f);
    }
}

} // namespace
