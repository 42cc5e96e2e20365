// The contract every tone effect keeps: neutral values leave the image bit for bit without
// asking the mask, a mask strength of 0 keeps the pixel, the 8-bit and float renders agree
// up to truncation, clones render identically, and wild values store defined samples.

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModAutoEnhance.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModComponentCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModExposureCurve.h"
#include "mods/tone_color/ImageModMatte.h"
#include "mods/tone_color/ImageModMultiTool.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/tone_color/ImageModWhitePoint.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;
using Factory = std::function<ImageMod*()>;

// Holds the tone effects to common rules by running parameterized tests over two lists:
// activeCases(), set away from neutral, and neutralCases(), set to do nothing. An EffectCase
// carries a factory rather than a mod, so each test builds its own and may change it freely. The
// tests render generated images in 8-bit and float form and compare the results with the input,
// with each other or with a clone's render, while TestMask counts how often it is asked. The last
// two tests stand apart and give curve effects odd curves, or entries that hold no curve.
struct EffectCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique within its list and
    // made of letters, digits and underscores only.
    std::string name;
    // Gives a new mod by raw pointer on each call. The caller owns it, and the tests put it
    // straight into a unique_ptr.
    Factory make;
    float twinTolerance; // largest |8-bit - float| the truncations allow
    // False for effects that apply to the whole image whatever the mask says.
    // MaskStrengthZeroKeepsEveryPixel skips those, since a strength of 0 does not hold them back.
    bool usesMask;
};

// GoogleTest picks this up when it prints a parameter, so a failure shows the case name instead of
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const EffectCase& c) { return out << c.name; }

// Writes entries 0, 1 and 2 by index, so it depends on the order of the mod's entries.
// neutralCases() uses the bare constructor; these three values are what move the mod away from
// neutral.
ImageModMultiTool* multiTool(int version, float e, float c, float s)
{
    auto* m = new ImageModMultiTool(version);
    tone::setFloatValue(*m, 0, e);
    tone::setFloatValue(*m, 1, c);
    tone::setFloatValue(*m, 2, s);
    return m;
}

// The component choice is entry 2 and is set after construction. The cases pass 4 for green with
// blue and 0 for red.
ImageModComponentCurve* componentCurve(int components)
{
    auto* m = new ImageModComponentCurve(0.9f, Curve("0 .1 .4 .7 1 .9"));
    tone::setChoiceIndex(*m, 2, components);
    return m;
}

// A dark, narrow analysis image: every step of the Auto Exposure render has work to do.
FloatImage darkAnalysisImage()
{
    FloatImage analysis(16, 8, 3);
    // Fills 16 x 8 x 3 = 384 samples with values from 20 to 79: sample 0 is 20, sample 1 is 27,
    // sample 8 is 20 + 56 = 76, and sample 9 wraps round to 20 + 3 = 23. As 7 and 60 share no
    // factor, any 60 samples in a row cover all 60 values.
    for (size_t i = 0; i < analysis.sampleCount(); ++i)
        analysis.data[i] = float(20 + (i * 7) % 60);
    return analysis;
}

// Measures before handing the mod over, so the render has a measurement other than the fresh black
// 0 and white 1 to work from. The analysis image is fixed, so two mods from this factory can be
// compared with each other, which the 8-bit against float test depends on.
ImageModAutoEnhance* analysedAutoExposure(int method)
{
    auto* m = new ImageModAutoEnhance(0.75f, method);
    FloatImage analysis = darkAnalysisImage();
    m->analyzeFloat(analysis, nullptr);
    return m;
}

// Effects set away from neutral.
std::vector<EffectCase> activeCases()
{
    // A truncation to 8 bits loses less than one level, 100.9 becoming 100, so an effect that
    // truncates once gets 1.01: one level plus a little room for float rounding. Larger limits
    // belong to effects with several truncating steps, or with steps that magnify an earlier loss.
    // A new effect needs its limit worked out the same way, not raised until the test passes.
    return {
        {"ExposureDarker", [] { return new ImageModExposure(0.6f); }, 2.01f, true},
        {"ExposureBrighter", [] { return new ImageModExposure(1.4f); }, 1.01f, true},
        {"SaturationV1", [] { return new ImageModSaturation(0.5f, 1); }, 1.01f, true},
        {"SaturationV2", [] { return new ImageModSaturation(1.5f, 2); }, 1.01f, true},
        {"BrightnessDown", [] { return new ImageModBrightness(0.7f); }, 1.01f, true},
        {"BrightnessUp", [] { return new ImageModBrightness(1.3f); }, 1.01f, true},
        {"ContrastV1", [] { return new ImageModContrast(1.5f, 120.0f, 1); }, 1.01f, true},
        {"ContrastV2", [] { return new ImageModContrast(0.6f, 200.0f, 2); }, 1.01f, true},
        {"AdvancedContrastRGB", [] { return new ImageModAdvancedContrast(1.4f, 100.0f, 0); }, 1.01f, true},
        {"AdvancedContrastLuminance", [] { return new ImageModAdvancedContrast(1.4f, 100.0f, 1); }, 1.01f, true},
        {"AdvancedContrastValue", [] { return new ImageModAdvancedContrast(0.7f, 100.0f, 2); }, 1.01f, true},
        {"AdvancedContrastLightness", [] { return new ImageModAdvancedContrast(1.6f, 100.0f, 3); }, 1.01f, true},
        {"ToneCurveRGB", [] { return new ImageModToneCurve(0.8f, Curve("0 0 .3 .5 1 1"), 0); }, 1.01f, true},
        {"ToneCurveLuminance", [] { return new ImageModToneCurve(0.8f, Curve("0 0 .3 .5 1 1"), 1); }, 1.01f, true},
        {"ToneCurveValue", [] { return new ImageModToneCurve(0.8f, Curve("0 0 .3 .5 1 1"), 2); }, 1.01f, true},
        {"ToneCurveLightness", [] { return new ImageModToneCurve(0.8f, Curve("0 0 .3 .5 1 1"), 3); }, 1.01f, true},
        {"ExposureCurveV1", [] { return new ImageModExposureCurve(0.8f, Curve("0 .2 .5 .8 1 .5"), 1); }, 2.01f, true},
        {"ExposureCurveV2", [] { return new ImageModExposureCurve(0.8f, Curve("0 .2 .5 .8 1 .5"), 2); }, 1.01f, true},
        {"RGBCurves",
         [] { return new ImageModRGBCurves(Curve("0 .2 1 1"), Curve("0 0 .5 .3 1 1"), Curve(0), Curve("0 0 1 .9"), 0.7f); },
         2.01f, true},
        {"ComponentCurveGreenBlue", [] { return componentCurve(4); }, 1.01f, true},
        {"ComponentCurveRed", [] { return componentCurve(0); }, 1.01f, true},
        // Three truncating steps; the contrast and saturation steps steepen earlier truncations.
        // Version 1 exposes through the legacy exposure, which applies to the whole image.
        {"MultiToolV1", [] { return multiTool(1, 30.0f, 70.0f, 60.0f); }, 5.01f, false},
        {"MultiToolV3", [] { return multiTool(3, 30.0f, 70.0f, 60.0f); }, 6.01f, true},
        {"MatteStrongShadows", [] { return new ImageModMatte(0.6f, -0.3f); }, 2.01f, true},
        {"MatteWeakShadows", [] { return new ImageModMatte(0.8f, 0.5f); }, 2.01f, true},
        {"AutoExposureColor", [] { return analysedAutoExposure(0); }, 4.01f, true},
        {"AutoExposureBW", [] { return analysedAutoExposure(1); }, 4.01f, true},
        {"WhiteBalance", [] { return new ImageModWhitePoint(ColorRGBA(200, 150, 100, 255)); }, 1.01f, false},
        {"LegacyExposureV2", [] { return new ImageModGammaLegacy(0.6f, 2); }, 1.01f, false},
        {"LegacyExposureV1", [] { return new ImageModGammaLegacy(1.4f, 1); }, 1.01f, false},
    };
}

// Effects at their exact neutral values.
std::vector<EffectCase> neutralCases()
{
    // Several effects appear more than once because they can be neutral in different ways.
    // ToneCurveIdentity has strength 0.7 and a curve that changes nothing, while ToneCurveAmount0
    // has a fully inverting curve at strength 0. For the Exposure Curve the neutral shape is a
    // flat line at .5; the diagonal "0 0 1 1" is paired with amount 0 instead.
    return {
        {"Exposure", [] { return new ImageModExposure(1.0f); }, 0, true},
        {"SaturationV2", [] { return new ImageModSaturation(1.0f, 2); }, 0, true},
        {"SaturationV1", [] { return new ImageModSaturation(1.0f, 1); }, 0, true},
        {"Brightness", [] { return new ImageModBrightness(1.0f); }, 0, true},
        {"ContrastV1", [] { return new ImageModContrast(1.0f, 30.0f, 1); }, 0, true},
        {"ContrastV2", [] { return new ImageModContrast(1.0f, 90.0f, 2); }, 0, true},
        {"AdvancedContrastValue", [] { return new ImageModAdvancedContrast(1.0f, 90.0f, 2); }, 0, true},
        {"ToneCurveIdentity", [] { return new ImageModToneCurve(0.7f, Curve(0), 2); }, 0, true},
        {"ToneCurveAmount0", [] { return new ImageModToneCurve(0.0f, Curve("0 1 1 0"), 0); }, 0, true},
        {"ExposureCurveFlat", [] { return new ImageModExposureCurve(1.0f, Curve("0 .5 1 .5"), 1); }, 0, true},
        {"ExposureCurveAmount0", [] { return new ImageModExposureCurve(0.0f, Curve("0 0 1 1"), 1); }, 0, true},
        {"RGBCurvesIdentity", [] { return new ImageModRGBCurves(); }, 0, true},
        {"RGBCurvesAmount0",
         [] { return new ImageModRGBCurves(Curve("0 1 1 0"), Curve(0), Curve(0), Curve(0), 0.0f); }, 0, true},
        {"ComponentCurveIdentity", [] { return new ImageModComponentCurve(1.0f, Curve(0)); }, 0, true},
        {"MultiToolV1", [] { return new ImageModMultiTool(1); }, 0, true},
        {"MultiToolV3", [] { return new ImageModMultiTool(3); }, 0, true},
        {"Matte", [] { return new ImageModMatte(0.0f, -1.0f); }, 0, true},
        {"AutoExposureFresh", [] { return new ImageModAutoEnhance(0.0f, 0); }, 0, true},
        {"WhiteBalanceWhite", [] { return new ImageModWhitePoint(); }, 0, true},
        {"LegacyExposure", [] { return new ImageModGammaLegacy(1.0f, 2); }, 0, true},
    };
}

class NeutralEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(NeutralEffect, LeavesTheImageBitIdenticalWithoutAskingTheMask)
{
    std::unique_ptr<ImageMod> mod(GetParam().make());
    // The counter catches what the pixels cannot: an effect that computed its result, blended it
    // at half strength and arrived back at the input would pass the sample checks but not the
    // query check.
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    const ByteImage input = randomByteImage(23, 11, 4);
    ByteImage image8(input);
    mod->render8(image8, &context);
    EXPECT_TRUE(sameSamples(image8, input));
    const FloatImage inputF = toFloat(input);
    FloatImage imageF(inputF);
    mod->renderFloat(imageF, &context);
    EXPECT_TRUE(sameSamples(imageF, inputF));
    // Read after both renders, so a single query by either the 8-bit or the float path fails the
    // test.
    EXPECT_EQ(mask.queries.load(), 0);
}

// Runs the fixture once for each neutral case and takes the test name from EffectCase::name, so a
// failure names the effect rather than an index.
INSTANTIATE_TEST_SUITE_P(Tone, NeutralEffect, ::testing::ValuesIn(neutralCases()),
                         [](const auto& info) { return info.param.name; });

// A separate fixture from NeutralEffect, because GoogleTest runs all tests of a fixture over the
// lists given to it, and the tests below need effects that change the image.
class ActiveEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ActiveEffect, MaskStrengthZeroKeepsEveryPixel)
{
    if (!GetParam().usesMask)
        GTEST_SKIP() << "applies to the whole image by design";
    std::unique_ptr<ImageMod> mod(GetParam().make());
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    const ByteImage input = randomByteImage(17, 9, 3, 99);
    ByteImage image8(input);
    mod->render8(image8, &context);
    EXPECT_TRUE(sameSamples(image8, input));
    const FloatImage inputF = toFloat(input);
    FloatImage imageF(inputF);
    mod->renderFloat(imageF, &context);
    EXPECT_TRUE(sameSamples(imageF, inputF));
    // Shows that the pixels were kept because the mask said so. Without this check an effect that
    // returned early and did nothing would pass.
    EXPECT_GT(mask.queries.load(), 0);
}

TEST_P(ActiveEffect, EightBitAndFloatRendersAgreeUpToTruncation)
{
    // Two mods from the same factory, so that nothing one render leaves behind in its mod can
    // reach the other.
    std::unique_ptr<ImageMod> mod8(GetParam().make());
    std::unique_ptr<ImageMod> modF(GetParam().make());
    const ByteImage input = randomByteImage(31, 13, 4, 7);
    ByteImage image8(input);
    mod8->render8(image8, nullptr);
    FloatImage imageF = toFloat(input);
    modF->renderFloat(imageF, nullptr);
    // Guards the comparison below: if neither render did anything, the two would agree perfectly
    // and prove nothing.
    EXPECT_FALSE(sameSamples(image8, input)) << "the effect should change this image";
    EXPECT_LE(largestTwinGap(image8, imageF), GetParam().twinTolerance);
    for (int i = 0; i < input.width * input.height; ++i) // alpha is never touched
        ASSERT_EQ(image8.data[i * 4 + 3], input.data[i * 4 + 3]);
}

TEST_P(ActiveEffect, ACloneComparesEqualAndRendersIdentically)
{
    std::unique_ptr<ImageMod> mod(GetParam().make());
    std::unique_ptr<ImageMod> copy = cloneOf(*mod);
    // Asked in both directions, since equals() is called on one object with the other as argument
    // and could answer differently the other way round. The version gets a check of its own below.
    EXPECT_TRUE(copy->equals(*mod));
    EXPECT_TRUE(mod->equals(*copy));
    EXPECT_EQ(copy->version, mod->version);
    const FloatImage input = toFloat(randomByteImage(19, 7, 3, 3));
    if (auto* autoCopy = dynamic_cast<ImageModAutoEnhance*>(copy.get())) {
        // The measurement is not copied: the clone starts afresh and measures again.
        EXPECT_EQ(autoCopy->black, 0.0f);
        EXPECT_EQ(autoCopy->white, 1.0f);
        // The same image that analysedAutoExposure() used, so the clone arrives at the original's
        // measurement and the renders below can match bit for bit.
        FloatImage analysis = darkAnalysisImage();
        autoCopy->analyzeFloat(analysis, nullptr);
    }
    FloatImage a(input), b(input);
    mod->renderFloat(a, nullptr);
    copy->renderFloat(b, nullptr);
    EXPECT_TRUE(sameSamples(a, b));
    // Any changed value makes them differ.
    ModParameter* first = copy->parameterAt(0);
    ASSERT_NE(first, nullptr);
    // The inequality check applies only where entry 0 is a Float; for the other effects the test
    // ends with the renders. The copy is changed after rendering, so the nudge of 0.01 cannot
    // affect the comparison above.
    if (first->asFloat()) {
        first->asFloat()->value += 0.01f;
        EXPECT_FALSE(copy->equals(*mod));
    }
}

// Wild values in every Float entry (under the sanitizers: no undefined conversion, no
// stray access). The effects write colour samples only: alpha keeps its value.
TEST_P(ActiveEffect, WildValuesNeverBreakTheRender)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Besides NaN, the infinities and a huge number, the list has plain values such as 0, 2 and
    // 7.5, which may lie at or beyond the ends of an entry's range. Each value gets a new mod, as
    // the loop below overwrites its entries.
    for (float wild : {nan, inf, -inf, -3.0f, 1e30f, 2.0f, 0.0f, 7.5f}) {
        std::unique_ptr<ImageMod> mod(GetParam().make());
        // Choice and curve entries keep what the factory gave them; the same wild value goes into
        // all Float entries at once.
        for (int i = 0; i < mod->parameterCount(); ++i)
            if (mod->parameterAt(i)->asFloat())
                mod->parameterAt(i)->asFloat()->value = wild;
        // The three-channel renders have no assertion: they pass by finishing, and the sanitizers
        // report a bad conversion or access. The four-channel renders below add the alpha check.
        ByteImage image8 = randomByteImage(9, 5, 3, 11);
        mod->render8(image8, nullptr);
        FloatImage imageF = toFloat(randomByteImage(9, 5, 3, 11));
        mod->renderFloat(imageF, nullptr);

        const ByteImage input = randomByteImage(9, 5, 4, 11);
        ByteImage withAlpha(input);
        mod->render8(withAlpha, nullptr);
        FloatImage withAlphaF = toFloat(input);
        mod->renderFloat(withAlphaF, nullptr);
        // Starting at 3 and stepping by 4 visits just the alpha samples, 45 of them in a 9 x 5
        // image. Exact comparison works for the float image too, because whole numbers from 0 to
        // 255 have exact float values.
        for (size_t i = 3; i < input.sampleCount(); i += 4) {
            ASSERT_EQ(withAlpha.data[i], input.data[i]) << wild << " sample " << i;
            ASSERT_EQ(withAlphaF.data[i], float(input.data[i])) << wild << " sample " << i;
        }
    }
}

// Images without samples (no rows, no columns, or pixels of no channels) are left alone.
TEST_P(ActiveEffect, ImagesWithoutSamplesAreLeftAlone)
{
    // Only the first element names std::array; it fixes the type that the other braced sizes take.
    // The last size has 4 x 3 pixels but no channels, so a test for zero width or height alone
    // would let it through.
    for (auto size : {std::array<int, 3>{0, 0, 3}, {0, 5, 3}, {5, 0, 4}, {4, 3, 0}}) {
        std::unique_ptr<ImageMod> mod(GetParam().make());
        TestMask mask(0.5f);
        const ApplyContext context = maskContext(&mask);
        ByteImage image8(size[0], size[1], size[2]);
        mod->render8(image8, &context);
        FloatImage imageF(size[0], size[1], size[2]);
        mod->renderFloat(imageF, &context);
        EXPECT_EQ(imageF.width, size[0]);
        EXPECT_EQ(imageF.fPixelWidth, size[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Tone, ActiveEffect, ::testing::ValuesIn(activeCases()),
                         [](const auto& info) { return info.param.name; });

// Curves from filter files may hold one point or points that are not numbers: their
// tables stay numbers within 0..1, so every float sample stays a number within 0..255.
// Through a curve whose points leave 0..1 the samples leave it too (the luminance methods
// scale the colour by the curve's ratio, so no span bounds them), but stay finite numbers.
TEST(ToneEffects, OddCurvesStayWithinTheirTables)
{
    // Removing point 1 leaves the single point (0, 0), so there is no second point to interpolate
    // towards.
    Curve onePoint("0 0 1 1");
    onePoint.removePoint(1);
    Curve notANumber("0 0 .5 1 1 1");
    // The value is written directly into the middle point, so update() has to follow for the curve
    // to take it in.
    notANumber.pointAt(1)->y = std::numeric_limits<float>::quiet_NaN();
    notANumber.update();
    // Heights of -5, 9 and 40 lie far beyond the 0..1 range on both sides.
    Curve outside("0 -5 .5 9 1 40");
    struct Odd {
        const Curve* curve;
        float lowest, highest; // the float samples' span
    };
    // The first two curves must keep float samples within 0..255. For the third the span is the
    // whole range of finite floats, so only an infinity or a NaN is rejected.
    for (const Odd& odd : {Odd{&onePoint, 0.0f, 255.0f}, Odd{&notANumber, 0.0f, 255.0f},
                           Odd{&outside, -FLT_MAX, FLT_MAX}}) {
        const Curve& curve = *odd.curve;
        std::vector<std::unique_ptr<ImageMod>> mods;
        // The cases above use methods 0 to 3; 4 is one number further and has to respect the same
        // limits.
        for (int method = 0; method < 5; ++method)
            mods.emplace_back(new ImageModToneCurve(1.0f, curve, method));
        // The Exposure Curve takes a power from its curve: a point far outside 0..1 gives
        // powers whose results are not bounded by the curve (its arithmetic, left as it is).
        const bool exposureBounded = odd.curve != &outside;
        mods.emplace_back(new ImageModExposureCurve(1.0f, curve, 1));
        mods.emplace_back(new ImageModRGBCurves(curve, curve, curve, curve, 1.0f));
        mods.emplace_back(new ImageModComponentCurve(1.0f, curve));
        for (auto& mod : mods) {
            ByteImage image8 = randomByteImage(9, 5, 3, 5);
            mod->render8(image8, nullptr);
            FloatImage imageF = toFloat(randomByteImage(9, 5, 3, 5));
            mod->renderFloat(imageF, nullptr);
            // The skip comes after both renders, so the Exposure Curve still runs with the outside
            // curve and only its result goes unchecked.
            if (!exposureBounded && dynamic_cast<ImageModExposureCurve*>(mod.get()))
                continue;
            // A result of -1 means that no sample left the span; otherwise it is the index of the
            // first that did, which the message uses to show the value.
            const long at = firstSampleOutside(imageF, odd.lowest, odd.highest);
            EXPECT_EQ(at, -1) << mod->name.c_str() << " sample " << at << " = " << (at >= 0 ? imageF.data[at] : 0.0f);
        }
    }
}

// A curve entry that lost its curve (a value of another type) renders nothing.
TEST(ToneEffects, CurveEntriesOfAnotherTypeCountAsAbsent)
{
    // An inverting curve at full strength would change the image plainly if it were still used, so
    // an unchanged image shows that the entry counted as absent. Entry 1 holds the curve in all
    // three effects; setColor() and ensureFloat() are two ways of giving it another type.
    ImageModToneCurve tone(1.0f, Curve("0 1 1 0"), 0);
    tone.parameterAt(1)->setColor(ColorRGBA(1, 2, 3, 4));
    ImageModExposureCurve exposure(1.0f, Curve("0 1 1 0"), 1);
    exposure.parameterAt(1)->ensureFloat();
    ImageModComponentCurve component(1.0f, Curve("0 1 1 0"));
    component.parameterAt(1)->ensureFloat();
    const ByteImage input = randomByteImage(5, 5, 3);
    // The list type is spelled out because the three pointers have different types, from which no
    // common element type could be deduced.
    for (ImageMod* mod : std::initializer_list<ImageMod*>{&tone, &exposure, &component}) {
        ByteImage image(input);
        mod->render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << mod->name.c_str();
    }
}

} // namespace
