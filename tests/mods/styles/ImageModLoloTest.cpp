// The Lolo look: every stage applies the mask.

#include "mods/styles/ImageModLolo.h"

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModLolo, AHalfMaskKeepsTheOtherHalfAndGivesTheLookOnItsOwnHalf)
{
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    const ByteImage bytes = tonetest::randomByteImage(24, 10, 4, 31);
    tonetest::TestMask half;
    // Columns 0 to 11 get full strength and columns 12 to 23 none, with no partly masked pixel in
    // between.
    half.byPosition = [](int x, int) { return x < 12 ? 1.0f : 0.0f; };
    RenderGeometry geometry;
    geometry.outputWidth = 24;
    geometry.outputHeight = 10;
    ApplyContext masked = tonetest::maskContext(&half);
    masked.geometry = &geometry;
    ApplyContext plain;
    // Both contexts share one geometry, so the mask is the only thing that differs between the two
    // renders.
    plain.geometry = &geometry;
    ImageModLolo look;
    look.parameterAt(1)->asFloat()->value = 33.0f;
    auto check = [&](const auto& input, float tolerance) {
        // Rendering writes into the image it is given, so each render takes its own copy and the
        // input stays as the reference for the right half.
        auto withMask = input;
        auto without = input;
        if constexpr (std::is_same_v<std::decay_t<decltype(input)>, FloatImage>) {
            look.renderFloat(withMask, &masked);
            look.renderFloat(without, &plain);
        } else {
            look.render8(withMask, &masked);
            look.render8(without, &plain);
        }
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 24; ++x)
                for (int k = 0; k < 4; ++k) {
                    // Left of column 12 the look without a mask is expected, from there on the
                    // untouched input. Alpha, k = 3, is held to the same rule.
                    const float expected = x < 12 ? without.pixelAt(x, y)[k] : input.pixelAt(x, y)[k];
                    ASSERT_NEAR(withMask.pixelAt(x, y)[k], expected, tolerance) << x << "," << y;
                }
    };
    check(tonetest::toFloat(bytes), 1e-3f);
    // 8-bit: a mask of strength 1 mixes and truncates once more in each stage.
    check(bytes, 1.0f);
}

TEST(ImageModLolo, TheFinalContrastIgnoresItsCentre)
{
    ImageModLolo look;
    const StageRecorder s = recordStages(look, 1.0f, 0.0f);
    expectStageClasses(s, {typeid(ImageModLuminanceContrast), typeid(ImageModSaturation),
                           typeid(ImageModColorizeCurve), typeid(ImageModContrast)});
    // Without this return, a chain of another length would be indexed past its end at s[3].
    if (s.size() != 4)
        return;
    EXPECT_EQ(s[3].version, 2);
    // The change goes into a clone, so the recorded stage keeps its own centre and the two renders
    // differ in parameter 1 alone.
    std::unique_ptr<ImageMod> other(s[3].clone());
    other->parameterAt(1)->asFloat()->value = 200.0f;
    FloatImage a = tonetest::toFloat(tonetest::randomByteImage(9, 4, 3, 2)), b(a);
    s[3].renderFloat(a, nullptr);
    other->renderFloat(b, nullptr);
    EXPECT_TRUE(tonetest::sameSamples(a, b));
}

} // namespace
