// Shadows/Highlights: the sliders bend the owned Tone Curve's inner points.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mods/ImageModVarAnimator.h"
#include "mods/tone_color/ImageModShadowsMidsHighs.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

using namespace tonetest;

namespace {
// Entry 1 of the Tone Curve is its curve and entry 2 its method. The reference points into the
// mod's own Tone Curve, so it must not outlive the mod.
const Curve& ownedCurve(const ImageModShadowsMidsHighs& mod)
{
    return mod.toneCurve()->parameterAt(1)->asCurve()->curve;
}
} // namespace

TEST(ShadowsMidsHighs, EntriesAndOwnedCurve)
{
    // The temporary with Shadows at 0.3 is gone after this statement; the new instance must start
    // from the defaults, not from its maker's values.
    std::unique_ptr<ImageMod> made(ImageModShadowsMidsHighs(0.3f, 0, 0, 0).createInstance());
    ImageModShadowsMidsHighs& m = static_cast<ImageModShadowsMidsHighs&>(*made);
    EXPECT_STREQ(m.name.c_str(), "Shadows/Highlights");
    ASSERT_EQ(m.parameterCount(), 4);
    EXPECT_EQ(floatParameterValue(*m.parameterAt(0)), 0.0f);
    EXPECT_EQ(m.parameterAt(3)->asChoice()->selectedIndex, 2);
    EXPECT_STREQ(m.parameterAt(3)->asChoice()->optionGroups[0][2].c_str(), "Value");
    EXPECT_EQ(ownedCurve(m), Curve("0 0 .25 .25 .5 .5 .75 .75 1 1"));
    EXPECT_EQ(m.animators.count, 4);
}

TEST(ShadowsMidsHighs, SlidersMoveTheInnerPoints)
{
    // Raising Shadows or Mids and lowering Highlights moves a point by a quarter of the slider
    // along both axes: Shadows 0.5 takes (0.25, 0.25) to (0.125, 0.375). Lowering Shadows or
    // raising Highlights moves y alone: -0.5 gives (0.25, 0.125).
    struct Case {
        float s, m, h;
        int point;
        float x, y;
    } cases[] = {
        {0, 0, 0, 1, 0.25f, 0.25f},    {0, 0, 0, 2, 0.5f, 0.5f},     {0, 0, 0, 3, 0.75f, 0.75f},
        {0.5f, 0, 0, 1, 0.125f, 0.375f}, {-0.5f, 0, 0, 1, 0.25f, 0.125f}, {-1, 0, 0, 1, 0.25f, 0.0f},
        {1, 0, 0, 1, 0.0f, 0.5f},      {0, 1, 0, 2, 0.25f, 0.75f},   {0, 0, 1, 3, 0.75f, 1.0f},
        {0, 0, -1, 3, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        ImageModShadowsMidsHighs m(c.s, c.m, c.h, 2);
        // Each case reports entry 0 whichever slider it sets, so one call has to place all three
        // inner points.
        m.parameterChanged(0);
        const Curve& curve = ownedCurve(m);
        ASSERT_EQ(curve.pointCount(), 5);
        EXPECT_NEAR(curve.point(c.point).x, c.x, 1e-6f) << c.s << " " << c.m << " " << c.h;
        EXPECT_NEAR(curve.point(c.point).y, c.y, 1e-6f) << c.s << " " << c.m << " " << c.h;
        EXPECT_EQ(curve.point(0).x, 0.0f);
        EXPECT_EQ(curve.point(4).y, 1.0f);
    }
}

TEST(ShadowsMidsHighs, MethodGoesToTheToneCurveAndClonesRenderAlike)
{
    ImageModShadowsMidsHighs m(0.5f, -0.2f, 0.3f, 2);
    EXPECT_EQ(m.toneCurve()->parameterAt(2)->asChoice()->selectedIndex, 0); // until the first change
    // Writing the index alone does not reach the Tone Curve; parameterChanged carries it over.
    m.parameterAt(3)->asChoice()->selectedIndex = 1;
    m.parameterChanged(3);
    EXPECT_EQ(m.toneCurve()->parameterAt(2)->asChoice()->selectedIndex, 1);

    std::unique_ptr<ImageMod> clone(m.clone());
    ByteImage input = randomByteImage(16, 12, 3);
    ByteImage a(input), b(input);
    m.render8(a, nullptr);
    clone->render8(b, nullptr);
    EXPECT_TRUE(sameSamples(a, b));
    // Without this, two renders that did nothing would pass as alike.
    EXPECT_FALSE(sameSamples(a, input));

    // Shadows lift the dark tones.
    ImageModShadowsMidsHighs lift(0.5f, 0, 0, 0);
    // Shadows at 0.5 puts the point at (0.125, 0.375). A sample of 40 is 0.157 on that scale, just
    // past the point, so it rises well above the loose bound of 50.
    lift.parameterChanged(0);
    FloatImage dark(1, 1, 3);
    dark.data[0] = dark.data[1] = dark.data[2] = 40.0f;
    lift.renderFloat(dark, nullptr);
    EXPECT_GT(dark.data[0], 50.0f);
}

TEST(ShadowsMidsHighs, HoverAnimators)
{
    // Periods are the durations over the 0.05 s frame interval, truncated: 3, 2.47 and 3.53 s
    // for the sliders, 2.47 s per option (9.88 s) for the four methods.
    ImageModShadowsMidsHighs m(0, 0, 0, 2);
    struct Case {
        int entry;
        std::vector<float> keys;
        // 3 s gives 59, not 60, which fits a quotient just short of 60: the float nearest 0.05 is
        // slightly larger than 0.05.
        int period;
    } cases[] = {{0, {-0.5f, 0.5f, -0.5f}, 59}, {1, {-0.5f, 0.5f, -0.5f}, 49}, {2, {-0.5f, 0.5f, -0.5f}, 70},
                 {3, {0, 1, 2, 3, 3}, 197}}; // a choice holds its last option once more
    ASSERT_EQ(m.animators.count, 4);
    for (int i = 0; i < 4; ++i) {
        // The cast is unchecked, so all four animators, the one for the method choice included,
        // have to be float animators.
        const auto* a = static_cast<const ImageModVarAnimatorFloat*>(m.animators[i]);
        EXPECT_EQ(a->target(), m.parameterAt(cases[i].entry)) << i;
        EXPECT_EQ(a->period, cases[i].period) << i;
        ASSERT_EQ(a->keys.count, int(cases[i].keys.size())) << i;
        for (int k = 0; k < a->keys.count; ++k)
            EXPECT_FLOAT_EQ(a->keys[k], cases[i].keys[size_t(k)]) << i;
    }
}
