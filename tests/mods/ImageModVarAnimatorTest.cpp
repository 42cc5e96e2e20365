/*
 * Checks the animators that turn a frame number into a parameter value. Keys are spread evenly
 * over a period counted in frames: the frame is wrapped into the period, divided by period - 1 and
 * scaled to the number of key intervals, and the value is interpolated linearly between the two
 * nearest keys. The result goes into a Float, a Choice index, a Color, or the hue offset or points
 * of a curve. A mod's add methods work out the period from seconds and the mod's frame interval,
 * and applyAnimators then runs its animators for one frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ModTestFakes.h"
#include "mods/ImageModVarAnimator.h"

using namespace modfakes;

namespace {

// The period the effects compute for a duration: in double from the float frame interval.
int32_t effectPeriod(const ImageMod& mod, double seconds)
{
    // 0.05f widened to double is slightly more than 0.05, so 3 seconds give 59.9999991, which the
    // cast truncates to 59.
    return int32_t(seconds / double(mod.frameInterval()));
}

} // namespace

TEST(ImageModVarAnimatorTest, SwingOverThreeSecondsHasAFiftyNineFramePeriod)
{
    RichMod mod;
    ModParameter* amount = mod.parameters.items[0];
    const int32_t period = effectPeriod(mod, 3.0);
    ASSERT_EQ(period, 59);
    auto* animator = new ImageModVarAnimatorFloat(amount, "-.5 -.5 .5 .5 -.5", period);
    mod.animators.push(animator);
    ASSERT_EQ(animator->keys.count, 5);

    struct Frame {
        int32_t frame;
        float value;
    };
    // Five keys make four intervals over 58 steps. Frame 29 is 29 / 58 x 4 = 2, exactly key 2, and
    // frame 58 is the last key. Frame 59 wraps to 0, and so does 590, which is ten full periods.
    const Frame frames[] = {{0, -0.5f}, {29, 0.5f}, {58, -0.5f}, {59, -0.5f}, {59 + 29, 0.5f}, {590, -0.5f}};
    for (const Frame& f : frames) {
        mod.applyAnimators(f.frame);
        EXPECT_FLOAT_EQ(floatParameterValue(*amount), f.value) << "frame " << f.frame;
        EXPECT_EQ(mod.changedIndex, 0);
    }
    // Between keys the value runs linearly: frame 43 is t = 43/58 x 4 between keys 2 and 3 (both .5).
    mod.applyAnimators(43);
    EXPECT_FLOAT_EQ(floatParameterValue(*amount), 0.5f);
    // The Float's limits do not clamp what the animator writes.
    amount->asFloat()->minimum = 0.0f;
    mod.applyAnimators(0);
    EXPECT_FLOAT_EQ(floatParameterValue(*amount), -0.5f);
}

TEST(ImageModVarAnimatorTest, InterpolatesBetweenDifferentKeys)
{
    ModParameter p("Amount", true);
    p.setFloat(0.0f, 0.0f, 1.0f, true, true);
    // Dividing by period - 1 rather than by the period puts the last key exactly on the last
    // frame, 4.
    ImageModVarAnimatorFloat animator(&p, "0 1", 5); // t = frame / 4
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int frame = 0; frame < 5; ++frame) {
        animator.apply(frame);
        EXPECT_FLOAT_EQ(floatParameterValue(p), expected[frame]) << frame;
    }
}

TEST(ImageModVarAnimatorTest, ChoiceAnimatorShowsEachOptionForAThird)
{
    RichMod mod;
    ModParameter* method = mod.parameters.items[1];
    method->setChoiceOptions(GrowStringArray{"One", "Two", "Three"});
    // The option names are turned into their indices 0, 1 and 2, which serve as the keys.
    mod.addFloatAnimator(method, GrowStringArray{"One", "Two", "Three"}, 5.0f);
    ASSERT_EQ(mod.animators.count, 1);
    auto* animator = static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[0]);
    EXPECT_EQ(animator->period, 100);
    // With keys 0 1 2 alone, the truncated value would reach 2 only on the very last frame.
    // Repeating the last key gives option Three a full interval of its own.
    ASSERT_EQ(animator->keys.count, 4); // 0 1 2 and the last key once more
    EXPECT_FLOAT_EQ(animator->keys.items[3], 2.0f);

    int shown[3] = {0, 0, 0};
    for (int frame = 0; frame < 100; ++frame) {
        mod.applyAnimators(frame);
        const int index = method->asChoice()->selectedIndex;
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 2);
        ++shown[index];
    }
    // The position is frame / 99 x 3 = frame / 33, truncated to an index. Frames 0 to 32 show
    // option 0, 33 to 65 option 1, and 66 to 99 option 2, which gets the one extra frame.
    EXPECT_EQ(shown[0], 33);
    EXPECT_EQ(shown[1], 33);
    EXPECT_EQ(shown[2], 34);
}

TEST(ImageModVarAnimatorTest, AddFloatAnimatorDividesInSinglePrecision)
{
    // 3 / 0.05f is 59.9999991 in double but rounds to 60 in float.
    RichMod mod;
    mod.addFloatAnimator(mod.parameters.items[1], GrowStringArray{"a", "b"}, 3.0f);
    // The same three seconds give 59 frames in effectPeriod above, so changing the precision of
    // either division shifts an animation's length by a frame.
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[0])->period, 60);
}

TEST(ImageModVarAnimatorTest, AddCurveAnimatorMultipliesInSinglePrecision)
{
    // (1 / 0.05f) x 3 is 59.9999991 in double; in float 1 / 0.05f rounds to 20 and gives 60.
    RichMod mod(2);
    ModParameter* entry = mod.parameters.items[1];
    entry->ensureCurve();
    GrowArray<float> durations;
    durations.push(3.0f);
    durations.push(2.5f);
    mod.addCurveAnimator(entry, GrowStringArray{"0 0 0 0.2", "1 1 1 0.8"}, durations);
    auto* animator = static_cast<ImageModVarAnimatorCurve*>(mod.animators.items[0]);
    ASSERT_EQ(animator->periods.count, 2);
    EXPECT_EQ(animator->periods.items[0], 60);
    EXPECT_EQ(animator->periods.items[1], 50);
}

TEST(ImageModVarAnimatorTest, FloatAnimatorOnCurveMovesTheHueOffset)
{
    ModParameter p("Hue", true);
    p.ensureCurve();
    // Remembered so the test can show that moving the hue offset leaves the lookup table as it
    // was.
    const float tableEntry = p.asCurve()->curve.table.items[100];
    ImageModVarAnimatorFloat animator(&p, "0 360", 3);
    // Frame 1 of a period of 3 is halfway, so the offset is 180.
    animator.apply(1);
    EXPECT_FLOAT_EQ(p.asCurve()->curve.hueOffset, 180.0f);
    EXPECT_FLOAT_EQ(p.asCurve()->curve.table.items[100], tableEntry);

    ModParameter colour("Color", true);
    colour.setColor(ColorRGBA(1.0f, 2.0f, 3.0f, 4.0f));
    ImageModVarAnimatorFloat none(&colour, "5 6", 3);
    none.apply(1);
    EXPECT_FLOAT_EQ(colour.asColor()->color.r, 1.0f); // another type: nothing written
}

TEST(ImageModVarAnimatorTest, ColorAnimatorRunsAroundTheHueCircle)
{
    ModParameter p("Color", true);
    p.setColor(ColorRGBA(0.0f, 0.0f, 0.0f, 255.0f));
    // Keys come in groups of four: hue in degrees, then saturation, value and alpha from 0 to 1.
    // Over 60 steps the hue moves 6 degrees a frame, and alpha 0.2 is written as 0.2 x 255 = 51.
    ImageModVarAnimatorColorHSVA animator(&p, "0 1 1 .2 360 1 1 .2", 61);
    ASSERT_EQ(animator.hueKeys.count, 2);
    animator.apply(0);
    // A reference into the parameter's value, so the checks after each later apply see the new
    // colour without fetching it again.
    const ColorRGBA& c = p.asColor()->color;
    EXPECT_FLOAT_EQ(c.r, 255.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 0.2f * 255.0f);
    EXPECT_NEAR(c.a, 51.0f, 1e-4);
    animator.apply(30); // hue 180: cyan
    EXPECT_NEAR(c.r, 0.0f, 1e-3);
    EXPECT_NEAR(c.g, 255.0f, 1e-3);
    EXPECT_NEAR(c.b, 255.0f, 1e-3);
    animator.apply(60); // hue 360 wraps to red
    EXPECT_NEAR(c.r, 255.0f, 1e-3);
    EXPECT_NEAR(c.b, 0.0f, 1e-3);
}

TEST(ImageModVarAnimatorTest, ColorKeysCompleteATrailingGroupWithZeros)
{
    ModParameter p("Color", true);
    p.setColor(ColorRGBA());
    // Five numbers make one full group and a lone hue of 20, whose saturation, value and alpha are
    // filled with 0.
    ImageModVarAnimatorColorHSVA animator(&p, "10 1 1 1 20", 10);
    ASSERT_EQ(animator.hueKeys.count, 2);
    EXPECT_FLOAT_EQ(animator.hueKeys.items[1], 20.0f);
    EXPECT_FLOAT_EQ(animator.saturationKeys.items[1], 0.0f);
    EXPECT_FLOAT_EQ(animator.alphaKeys.items[1], 0.0f);
}

TEST(ImageModVarAnimatorTest, CurveAnimatorInsertsPointsAndMovesThem)
{
    RichMod mod(2);
    ModParameter* entry = mod.parameters.items[1];
    entry->ensureCurve();
    ASSERT_EQ(entry->asCurve()->curve.pointCount(), 2);
    GrowArray<float> durations;
    durations.push(0.5f);
    durations.push(0.5f);
    durations.push(0.5f);
    // Each text is one point's track of x and y pairs: the second moves from (0.5, 0.5) to (0.5,
    // 0.6). Half a second at 20 frames a second gives a period of 10. The last text holds a single
    // number, so it forms no pair.
    mod.addCurveAnimator(entry, GrowStringArray{"0 0 0 0.1", "0.5 0.5 0.5 0.6", "1 1 1 0.9", "0.5"}, durations);
    EXPECT_EQ(durations.count, 0); // consumed
    auto* animator = static_cast<ImageModVarAnimatorCurve*>(mod.animators.items[0]);
    ASSERT_EQ(animator->tracks.count, 3); // the text without a pair adds no track
    ASSERT_EQ(animator->periods.count, 3);
    EXPECT_EQ(animator->periods.items[0], 10);

    mod.applyAnimators(0);
    const Curve& curve = entry->asCurve()->curve;
    // The curve had two points; the track at x = 0.5 found none there, so one was inserted between
    // the ends.
    ASSERT_EQ(curve.pointCount(), 3);
    EXPECT_FLOAT_EQ(curve.point(1).x, 0.5f);
    EXPECT_FLOAT_EQ(curve.point(1).y, 0.5f);
    // Frame 9 is the last of the 10, where every track stands on its second pair.
    mod.applyAnimators(9);
    EXPECT_FLOAT_EQ(curve.point(0).y, 0.1f);
    EXPECT_FLOAT_EQ(curve.point(1).y, 0.6f);
    EXPECT_FLOAT_EQ(curve.point(2).y, 0.9f);
    // The table was rebuilt from the moved points.
    EXPECT_FLOAT_EQ(curve.table.items[0], 0.1f);
    // Index 2047 is the table's position for x = 1, as index 0 is for x = 0.
    EXPECT_FLOAT_EQ(curve.table.items[2047], 0.9f);
    EXPECT_EQ(mod.changedIndex, 1);
}

// A period or frame that the usual position formula cannot handle: a period of 0 makes the wrap
// divide by zero, and a period of 1 makes period - 1 zero.
struct DegenerateCase {
    const char* what;
    int32_t period;
    int32_t frame;
};

TEST(ImageModVarAnimatorTest, ShortPeriodsStandStillOnTheFirstKey)
{
    const DegenerateCase cases[] = {
        {"zero period", 0, 0},   {"zero period, later frame", 0, 17}, {"one frame", 1, 0},
        {"one frame, later", 1, 5}, {"negative period", -3, 4},        {"negative frame", 10, -7},
    };
    for (const DegenerateCase& c : cases) {
        ModParameter p("Amount", true);
        p.setFloat(0.0f, 0.0f, 1.0f, true, true);
        ImageModVarAnimatorFloat animator(&p, "0.25 0.75", c.period);
        animator.apply(c.frame);
        const float v = floatParameterValue(p);
        // Periods below 2 must give the first key exactly. In the remaining case, frame -7 of 10,
        // the C++ remainder is itself negative, so the test only asks that the value stays between
        // the keys.
        if (c.period < 2)
            EXPECT_FLOAT_EQ(v, 0.25f) << c.what;
        else
            EXPECT_TRUE(v >= 0.25f && v <= 0.75f) << c.what;

        ModParameter colour("Color", true);
        colour.setColor(ColorRGBA());
        ImageModVarAnimatorColorHSVA hsva(&colour, "0 1 1 1 120 1 1 1", c.period);
        hsva.apply(c.frame);
        // Dividing zero by zero would yield NaN here, and it would spread into the colour.
        EXPECT_FALSE(std::isnan(colour.asColor()->color.r)) << c.what;

        ModParameter curve("Curve", true);
        curve.ensureCurve();
        GrowArray<int32_t> periods;
        periods.push(c.period);
        ImageModVarAnimatorCurve track(&curve, GrowStringArray{"0 0.2 0 0.4"}, periods);
        track.apply(c.frame);
        EXPECT_FALSE(std::isnan(curve.asCurve()->curve.point(0).y)) << c.what;
    }
}

TEST(ImageModVarAnimatorTest, ZeroDurationsAndZeroFrameIntervalDoNotCrash)
{
    RichMod mod;
    mod.addFloatAnimator(mod.parameters.items[1], GrowStringArray{"a", "b"}, 0.0f);
    // Set after the first animator is added, so that one covers a zero duration and the next a
    // zero interval. The division then gives infinity, and converting that to an integer is
    // undefined in C++, so it must not reach the cast.
    mod.frameIntervalSeconds = 0.0f; // 1 / 0 frames per second
    mod.addFloatAnimator(mod.parameters.items[1], GrowStringArray{"a", "b"}, 2.0f);
    GrowArray<float> durations;
    durations.push(1.0f);
    // Entry 2 starts as a Color, so this also aims a curve animator at an entry of another type.
    mod.addCurveAnimator(mod.parameters.items[2], GrowStringArray{"0 0 1 1"}, durations);
    for (int frame = 0; frame < 5; ++frame)
        mod.applyAnimators(frame);
    EXPECT_EQ(mod.parameters.items[1]->asChoice()->selectedIndex, 0);
}

TEST(ImageModVarAnimatorTest, EmptyKeyTextWritesNothing)
{
    ModParameter p("Amount", true);
    // The start value differs from 0, so an animator that wrote a default for its missing keys
    // would be noticed.
    p.setFloat(0.4f, 0.0f, 1.0f, true, true);
    ImageModVarAnimatorFloat animator(&p, "", 10);
    EXPECT_EQ(animator.keys.count, 0);
    animator.apply(3);
    EXPECT_FLOAT_EQ(floatParameterValue(p), 0.4f);
    EXPECT_EQ(animator.target(), &p);
}
