// The Silver look's recipes.

#include "mods/styles/ImageModSilver.h"

#include <gtest/gtest.h>

#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModMono.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// The grey stage takes the look's Amount and 0.8 of its phase (Remix + 6) as its Remix.
TEST(ImageModSilver, VersionTwoGreysThroughMonoAtTheLooksAmount)
{
    ImageModSilver look(2);
    const StageRecorder s = recordStages(look, 0.5f, 4.0f);
    expectStageClasses(s, {typeid(ImageModContrast), typeid(ImageModMono), typeid(ImageModColorizeCurve),
                           typeid(ImageModBrightness)});
    // A fatal failure inside a helper ends only the helper, so the size is tested again before the
    // stages are indexed.
    if (s.size() != 4)
        return;
    // Contrast is neutral at 1 and grows with Amount: 1 + 0.348 x 0.5 = 1.174.
    EXPECT_EQ(floatAt(s[0], 0), 0.34800005f * 0.5f + 1.0f);
    EXPECT_EQ(floatAt(s[1], 0), 0.5f);
    // Remix 4 gives phase 4 + 6 = 10, and 0.8 x 10 = 8.
    EXPECT_EQ(floatAt(s[1], 1), 8.0f);
    EXPECT_EQ(s[1].version, 2);
    // The tint: hue 5 x 10 degrees, value 0.5.
    const ColorRGBA tint = colourAt(s[2], 1);
    EXPECT_NEAR(tint.hue(), 50.0f, 0.01f);
    EXPECT_NEAR(tint.value(), 0.5f, 1e-6f);
    EXPECT_EQ(choiceAt(s[2], 3), 0);
}

// A mask limits every stage but the grey pass, which changes the whole image.
TEST(ImageModSilver, AMaskLimitsEveryStageButTheGreyPass)
{
    const FloatImage input = tonetest::toFloat(tonetest::randomByteImage(16, 8, 3, 21));
    // A mask of 0 everywhere cancels each stage that honours it, so whatever change remains must
    // come from the grey pass.
    tonetest::TestMask nothing(0.0f);
    const ApplyContext context = tonetest::maskContext(&nothing);
    ImageModSilver look(2);
    look.parameterAt(0)->asFloat()->value = 0.7f;
    look.parameterAt(1)->asFloat()->value = 14.0f;
    FloatImage masked(input);
    look.renderFloat(masked, &context);
    FloatImage greyOnly(input);
    // Remix 14 gives phase 20, so the grey pass alone is Mono at Amount 0.7 and Remix 0.8 x 20 =
    // 16, run here without a mask.
    ImageModMono(0.7f, float(0.8 * 20.0), 2).renderFloat(greyOnly, nullptr);
    for (size_t i = 0; i < input.sampleCount(); ++i)
        ASSERT_NEAR(masked.data[i], greyOnly.data[i], 1e-3f) << i;
}

// Version 1 has three stages: at full Amount the saturation goes to 0, then Colorcross tints the
// grey result, taking 7367.98 as its own Remix when the look's Remix is 0.
TEST(ImageModSilver, OlderVersionsTakeTheColourOutAndPutSomeBackThroughColorcross)
{
    ImageModSilver look(1);
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    expectStageClasses(s, {typeid(ImageModGammaLegacy), typeid(ImageModSaturation), typeid(ImageModColorcross)});
    if (s.size() == 3) {
        EXPECT_EQ(floatAt(s[1], 0), 0.0f);
        EXPECT_EQ(floatAt(s[2], 1), 4367.98f + 3000.0f);
    }
}

} // namespace
