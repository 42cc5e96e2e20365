// Highlights, Shadows, Luminance Contrast, the luminance and RGB curves, Contrast Saturation
// and Lab Curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/styles/ImageModContrastAndSaturation.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModLabCurves.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/LegacyTestSupport.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

// Each at its neutral setting leaves every sample bit for bit, and asks no mask.
TEST(LegacyToneEffects, NeutralSettingsLeaveTheImageAndAskNoMask)
{
    const std::vector<legacytest::NeutralCase> cases = {
        {"Highlights v2", [] { return new ImageModHighlights(1.0f, 0.0f, 2); }},
        {"Highlights v1", [] { return new ImageModHighlights(1.0f, 0.0f, 1); }},
        {"Shadows v2", [] { return new ImageModShadows(1.0f, 2); }},
        {"Shadows v1", [] { return new ImageModShadows(1.0f, 1); }},
        {"Luminance Contrast", [] { return new ImageModLuminanceContrast(1.0f, 40.0f); }},
        {"Contrast Saturation", [] { return new ImageModContrastAndSaturation(1.0f, 90.0f); }},
        {"Curves at 0", [] { return new ImageModLuminanceCurve(0.0f, Curve("0 0 .5 .8 1 1")); }},
        {"Curves straight", [] { return new ImageModLuminanceCurve(1.0f, Curve(0)); }},
        {"RGB Curve at 0", [] { return new ImageModRGBCombinedCurve(0.0f, Curve("0 0 .5 .8 1 1")); }},
        {"RGB Curve straight", [] { return new ImageModRGBCombinedCurve(1.0f, Curve(0)); }},
        {"Lab Curves at 0", [] { return new ImageModLabCurves(Curve("0 .2 1 1"), Curve(0), Curve(0), 0.0f); }},
    };
    const ByteImage bytes = randomByteImage(11, 7, 4, 21);
    FloatImage floats = toFloat(bytes);
    floats.data[0] = 300.0f; // out-of-range samples stay too
    floats.data[5] = -4.0f;
    legacytest::expectNeutral(cases, bytes, floats);
}

TEST(LegacyToneEffects, HighlightsAndShadowsVersion2BendTheValue)
{
    ImageModHighlights lift(2.0f, 0.0f, 2);
    ImageModShadows lower(0.0f, 2);
    // Grey stays grey (every channel the bent value), black stays black.
    for (ImageMod* mod : std::initializer_list<ImageMod*>{&lift, &lower}) {
        FloatImage image = toFloat(pixels8({{150, 150, 150}, {0, 0, 0}, {200, 100, 50}}));
        mod->renderFloat(image, nullptr);
        EXPECT_EQ(image.data[0], image.data[1]);
        EXPECT_EQ(image.data[1], image.data[2]);
        EXPECT_NE(image.data[0], 150.0f);
        EXPECT_EQ(image.data[3], 0.0f);
        EXPECT_EQ(image.data[4], 0.0f);
        EXPECT_EQ(image.data[5], 0.0f);
    }
    // Amount 2 applies curve A fully: V' = curve(V).
    FloatImage grey = toFloat(pixels8({{150, 150, 150}}));
    lift.renderFloat(grey, nullptr);
    EXPECT_FLOAT_EQ(grey.data[0], lift.liftCurve.valueAt(150.0f * 0.003921569f) * 255.0f);
    // Amount 0 applies curve B fully.
    FloatImage dark = toFloat(pixels8({{60, 60, 60}}));
    lower.renderFloat(dark, nullptr);
    EXPECT_FLOAT_EQ(dark.data[0], lower.lowerCurve.valueAt(60.0f * 0.003921569f) * 255.0f);
    // A half mask moves the value halfway.
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage half = toFloat(pixels8({{150, 150, 150}}));
    lift.renderFloat(half, &context);
    const float v = 150.0f * 0.003921569f;
    EXPECT_FLOAT_EQ(half.data[0], (v + (lift.liftCurve.valueAt(v) - v) * 0.5f) * 255.0f);
    // Fewer than three channels: no HSV value, nothing changes.
    ByteImage one = pixels8({{150}, {30}}, 1);
    lift.render8(one, nullptr);
    EXPECT_EQ(one.data[0], 150);
    EXPECT_EQ(one.data[1], 30);
}

TEST(LegacyToneEffects, OlderVersionsMoveLuminanceAlongABuiltCurve)
{
    // Highlights at 2: (0,0) (.5,.5) (.75,1) (1,1); Shadows at 0: (0,0) (.25,0) (.5,.5) (1,1).
    ImageModHighlights lift(2.0f, 0.0f, 1);
    ImageModShadows lower(0.0f, 1);
    const Curve liftCurve("0 0 .5 .5 .75 1 1 1"), lowerCurve("0 0 .25 0 .5 .5 1 1");
    FloatImage a = toFloat(pixels8({{200, 180, 160}}));
    FloatImage b = toFloat(pixels8({{60, 50, 40}}));
    FloatImage expectedA(a), expectedB(b);
    lift.renderFloat(a, nullptr);
    lower.renderFloat(b, nullptr);
    const float la = pixelLuma(expectedA.data, 3), lb = pixelLuma(expectedB.data, 3);
    expectedA.setLuminance(expectedA.data, liftCurve.valueAt(la / 255.0f) * 255.0f);
    expectedB.setLuminance(expectedB.data, lowerCurve.valueAt(lb / 255.0f) * 255.0f);
    EXPECT_TRUE(sameSamples(a, expectedA));
    EXPECT_TRUE(sameSamples(b, expectedB));
    EXPECT_GT(a.data[0], 200.0f);
    EXPECT_LT(b.data[0], 60.0f);
    // A mask of 0 keeps the pixel: exactly in version 1; in version 2 up to the rounding of
    // the trip through HSV (which the 8-bit render's truncation can turn into a level).
    TestMask none(0.0f);
    const ApplyContext context = maskContext(&none);
    ImageModShadows older(1.7f, 1);
    ByteImage image = randomByteImage(9, 9, 3, 2);
    const ByteImage input(image);
    older.render8(image, &context);
    EXPECT_TRUE(sameSamples(image, input));
    ImageModShadows newer(1.7f, 2);
    FloatImage f = toFloat(input);
    newer.renderFloat(f, &context);
    EXPECT_LT(largestTwinGap(input, f), 1e-3f);
}

TEST(LegacyToneEffects, ShadowsVersion1AtTwoGivesAFiniteCurve)
{
    // The built curve has two points at x = 0, (0, 0) and (0, 0.25).
    ImageModShadows mod(2.0f, 1);
    FloatImage image = toFloat(randomByteImage(16, 16, 3, 5));
    mod.renderFloat(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_TRUE(std::isfinite(image.data[i])) << i;
}

TEST(LegacyToneEffects, LuminanceContrastPivotsAtTheCenter)
{
    // Amount 2 is an infinite exponent: luminance above the Center goes to 255, below to 0.
    ImageModLuminanceContrast mod(2.0f, 90.0f);
    ByteImage image = pixels8({{91, 91, 91}, {89, 89, 89}, {90, 90, 90}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 255);
    EXPECT_EQ(image.data[3], 0);
    EXPECT_EQ(image.data[6], 90);
    // Amount 0.5: halfway exponents pull luminance toward the Center.
    ImageModLuminanceContrast soft(0.5f, 100.0f);
    FloatImage f = toFloat(pixels8({{200, 200, 200}, {20, 20, 20}}));
    soft.renderFloat(f, nullptr);
    EXPECT_FLOAT_EQ(f.data[0], 255.0f - std::pow(55.0f / 155.0f, 0.5f) * 155.0f);
    EXPECT_FLOAT_EQ(f.data[3], std::pow(20.0f / 100.0f, 0.5f) * 100.0f);
    // Mask 0 gives the effective amount 1.
    TestMask none(0.0f);
    const ApplyContext context = maskContext(&none);
    ByteImage masked = pixels8({{91, 91, 91}, {10, 10, 10}});
    mod.render8(masked, &context);
    EXPECT_EQ(masked.data[0], 91);
    EXPECT_EQ(masked.data[3], 10);
}

TEST(LegacyToneEffects, LuminanceContrastAtTheRangeEnds)
{
    // Centers of 0 and 255, and luminance from unclamped stages beyond 0..255: no division by
    // zero, no negative base under the power.
    FloatImage image(4, 1, 3);
    const float lumas[4] = {-20.0f, 0.0f, 255.0f, 300.0f};
    for (const float center : {0.0f, 255.0f})
        for (const float amount : {0.5f, 1.5f, 2.0f}) {
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 3; ++k)
                    image.data[i * 3 + k] = lumas[i];
            ImageModLuminanceContrast(amount, center).renderFloat(image, nullptr);
            for (size_t i = 0; i < image.sampleCount(); ++i)
                ASSERT_FALSE(std::isnan(image.data[i])) << center << " " << amount << " " << i;
        }
}

TEST(LegacyToneEffects, CurvesMoveLuminanceRGBCurveEverySample)
{
    const Curve curve("0 0 .5 .7 1 1");
    ImageModLuminanceCurve luminance(0.5f, curve);
    FloatImage a = toFloat(pixels8({{120, 90, 60, 77}}, 4));
    FloatImage expected(a);
    luminance.renderFloat(a, nullptr);
    expected.applyLumaCurve(expected.data, curve, 0.5f);
    EXPECT_TRUE(sameSamples(a, expected));
    EXPECT_EQ(a.data[3], 77.0f);

    ImageModRGBCombinedCurve rgb(0.75f, curve);
    ByteImage b = pixels8({{120, 90, 60, 77}}, 4);
    rgb.render8(b, nullptr);
    const int in[4] = {120, 90, 60, 77};
    for (int k = 0; k < 4; ++k) // alpha goes through the curve as well
        EXPECT_EQ(b.data[k], int(255.0f * 0.75f * curve.valueAt(float(in[k] / 255.0)) + 0.25f * float(in[k])));
    // A straight curve with an extra point on the line still renders, with the same result
    // up to rounding.
    ImageModRGBCombinedCurve extra(1.0f, Curve(1));
    FloatImage c = toFloat(pixels8({{120, 90, 60}}));
    extra.renderFloat(c, nullptr);
    EXPECT_NEAR(c.data[0], 120.0f, 0.05f);
}

TEST(LegacyToneEffects, ContrastSaturationIsContrastThenSaturation)
{
    for (const float amount : {2.0f, 0.0f, 1.3f}) {
        ImageModContrastAndSaturation mod(amount, 110.0f);
        const FloatImage input = toFloat(randomByteImage(12, 6, 3, 8));
        FloatImage image(input), expected(input);
        mod.renderFloat(image, nullptr);
        ImageModContrast(amount, 110.0f, 1).renderFloat(expected, nullptr);
        ImageModSaturation(float(1.0 - (double(amount) - 1.0) * 0.44), 1).renderFloat(expected, nullptr);
        EXPECT_TRUE(sameSamples(image, expected)) << amount;
    }
    EXPECT_FLOAT_EQ(float(1.0 - (2.0 - 1.0) * 0.44), 0.56f);
    ImageModContrastAndSaturation mod;
    EXPECT_STREQ(mod.name.c_str(), "Contrast Saturation");
    EXPECT_STREQ(mod.label().c_str(), "Contrast");
    EXPECT_STREQ(mod.parameterAt(1)->caption().c_str(), "Brightness Origin");
}

TEST(LegacyToneEffects, LabCurvesStraightReturnsInRangePixelsAndClamps)
{
    ImageModLabCurves mod;
    FloatImage image(5, 1, 4);
    const float samples[5][3] = {{300.0f, -5.0f, 128.0f}, {10.0f, 20.0f, 30.0f}, {200.0f, 100.0f, 50.0f},
                                 {255.0f, 255.0f, 255.0f}, {0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 3; ++k)
            image.data[i * 4 + k] = samples[i][k];
        image.data[i * 4 + 3] = 33.0f;
    }
    mod.renderFloat(image, nullptr);
    EXPECT_EQ(image.data[0], 255.0f);
    EXPECT_EQ(image.data[1], 0.0f);
    for (int i = 1; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image.data[i * 4 + k], samples[i][k], 0.05f) << i << " " << k;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(image.data[i * 4 + 3], 33.0f);
    // 8-bit: the same within a level of truncation.
    ByteImage bytes = pixels8({{10, 20, 30}, {200, 100, 50}, {255, 255, 255}});
    const ByteImage input(bytes);
    mod.render8(bytes, nullptr);
    for (size_t i = 0; i < bytes.sampleCount(); ++i)
        EXPECT_LE(std::abs(int(bytes.data[i]) - int(input.data[i])), 1) << i;
}

TEST(LegacyToneEffects, LabCurvesBendLightnessAndChroma)
{
    // A raised L curve brightens grey; an a curve above the line pushes toward red.
    ImageModLabCurves lighter(Curve("0 .2 1 1"), Curve(0), Curve(0), 1.0f);
    FloatImage grey = toFloat(pixels8({{100, 100, 100}}));
    lighter.renderFloat(grey, nullptr);
    EXPECT_GT(grey.data[0], 100.0f);
    EXPECT_NEAR(grey.data[0], grey.data[1], 0.5f);
    ImageModLabCurves redder(Curve(0), Curve("0 .1 1 1"), Curve(0), 1.0f);
    FloatImage g2 = toFloat(pixels8({{100, 100, 100}}));
    redder.renderFloat(g2, nullptr);
    EXPECT_GT(g2.data[0], g2.data[1]);
    // Fewer than three channels: left alone.
    ByteImage one = pixels8({{100}}, 1);
    lighter.render8(one, nullptr);
    EXPECT_EQ(one.data[0], 100);
}

TEST(LegacyToneEffects, EntriesFactoriesAndHoverPeriods)
{
    ImageModHighlights highlights(1.4f, 9.0f, 1);
    EXPECT_STREQ(highlights.name.c_str(), "Highlights");
    EXPECT_EQ(highlights.version, 1);
    EXPECT_EQ(std::unique_ptr<ImageMod>(highlights.createInstance())->version, 2);
    EXPECT_EQ(cloneOf(highlights)->version, 1);
    ASSERT_EQ(highlights.animators.count, 1);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(highlights.animators.items[0])->period, 59);
    ImageModShadows shadows(0.6f, 1);
    EXPECT_EQ(std::unique_ptr<ImageMod>(shadows.createInstance())->version, 2);
    ImageModLuminanceContrast contrast;
    ASSERT_EQ(contrast.animators.count, 2);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(contrast.animators.items[0])->period, 59);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(contrast.animators.items[1])->period, 90); // 4.513 s
    EXPECT_STREQ(contrast.parameterAt(1)->caption().c_str(), "Contrast Origin");
    EXPECT_EQ(contrast.parameterAt(1)->asFloat()->tickCount, 8);
    ImageModLuminanceCurve curves;
    EXPECT_STREQ(curves.name.c_str(), "Curves");
    EXPECT_STREQ(curves.label().c_str(), "Luminance Curve");
    EXPECT_GT(curves.parameterAt(1)->asCurve()->presets.size(), 0u);
    ImageModLabCurves lab;
    EXPECT_STREQ(lab.label().c_str(), "L,a,b Curves");
    EXPECT_FALSE(lab.parameterAt(3)->visible);
}

// Float samples run eight at a time in the AVX2 rows, four at a time in the baseline rows,
// through the curve; each must keep the bits of the written form 255 a curve(v / 255) +
// (1 - a) v, for any sample (those whose v / 255 is just below 1 among them), in any lane,
// and in the samples left over at the end of a row.
TEST(LegacyToneEffects, RGBCurveFloatRendersBitForBitTheWrittenArithmetic)
{
    const Curve curve("0.000000 0.286956 0.600000 0.597826 1.000000 1.000000");
    const std::vector<float> edge = tonetest::unitEdgeSamples([](float v) { return v / 255.0f; });
    for (const bool wide : {true, false})
        for (const float amount : {1.0f, 0.6f, 0.0007f})
            for (const int channels : {3, 4}) {
                std::optional<lanes8::BaselineForced> baseline;
                if (!wide)
                    baseline.emplace();
                ImageModRGBCombinedCurve mod(amount, curve);
                FloatImage source = tonetest::awkwardSampleImage(37, 181, channels);
                tonetest::placeSamples(source, edge, 7001);
                FloatImage rendered(source);
                mod.renderFloat(rendered, nullptr);
                size_t slips = 0;
                for (size_t i = 0; i < source.sampleCount(); ++i) {
                    const float v = source.data[i];
                    const float expected = 255.0f * amount * curve.valueAt(v / 255.0f) + (1.0f - amount) * v;
                    if (!tonetest::sameBitsOrNaN(expected, rendered.data[i]) && slips++ < 5)
                        ADD_FAILURE() << "sample " << i << " = " << v << ": " << rendered.data[i] << " instead of "
                                      << expected << " (amount " << amount << ", " << channels << " channels, "
                                      << (wide ? "AVX2" : "baseline") << " rows)";
                }
                EXPECT_EQ(slips, 0u);
            }
}

// Float pixels run four at a time, and eight at a time (32 while they last) where the
// processor has AVX2; each must keep the bits of the written form, the luma through the curve
// mixed by Amount, then the pixel moved to it (ImageBuffer::applyLumaCurve), on either path, in
// any lane and in the pixels left over at the end of a row (45 pixels a row: 32, 8, 4 and 1),
// and for pixels whose luma shows the order of its sum.
TEST(LegacyToneEffects, LuminanceCurveFloatRendersBitForBitTheWrittenArithmetic)
{
    const Curve curve("0.000000 0.000000 0.146341 0.146341 0.439024 0.371951 0.695122 0.560976 "
                      "0.878049 0.790650 1.000000 1.000000");
    legacytest::onBothLaneWidths([&](const std::string& lanes) {
        for (const float amount : {1.0f, 0.45f})
            for (const int channels : {3, 4})
                for (const int width : {37, 45}) {
                    FloatImage source = legacytest::awkwardPixels(channels, width);
                    legacytest::putOrderSensitivePixels(source, 120);
                    FloatImage rendered(source), byHand(source);
                    ImageModLuminanceCurve(amount, curve).renderFloat(rendered, nullptr);
                    for (int y = 0; y < byHand.height; ++y)
                        for (int x = 0; x < byHand.width; ++x)
                            byHand.applyLumaCurve(byHand.pixelAt(x, y), curve, amount);
                    legacytest::expectSameBits(rendered, byHand,
                                               lanes + ", amount " + std::to_string(amount) + ", " +
                                                   std::to_string(channels) + " channels, " + std::to_string(width) +
                                                   " wide");
                }
    });
}

// The same for Luminance Contrast: the luma's power curve about the Center, then the pixel
// moved to it (ImageBuffer::setLuminance) where the target is a number other than the luma;
// through the baseline and the AVX2 builds, in rows narrower and wider than a run of pixels.
TEST(LegacyToneEffects, LuminanceContrastFloatRendersBitForBitTheWrittenArithmetic)
{
    const auto source = [](int width, int channels) {
        if (width < 100)
            return legacytest::awkwardPixels(channels);
        // Past the awkward samples, every luma from -8 to 263 in steps of 1/64 and the
        // pixels either side of the Centers tried.
        FloatImage image = tonetest::awkwardSampleImage(width, 30, channels);
        for (int i = 0; i < 17408; ++i) {
            float* p = image.pixelAt(i % width, 12 + i / width);
            const float l = -8.0f + float(i) / 64.0f;
            p[0] = l;
            p[1] = std::nextafter(l, (i & 1) ? 300.0f : -300.0f);
            p[2] = l;
        }
        return image;
    };
    for (const bool baseline : {true, false})
        for (const float amount : {1.6f, 0.3f, 2.0f})
            for (const float center : {90.0f, 0.0f, 255.0f, 1e-40f})
                for (const int channels : {3, 4, 5})
                    for (const int width : {37, 1037}) {
                        std::optional<lanes8::BaselineForced> forced;
                        if (baseline)
                            forced.emplace();
                        const FloatImage picture = source(width, channels);
                        FloatImage rendered(picture), byHand(picture);
                        ImageModLuminanceContrast(amount, center).renderFloat(rendered, nullptr);
                        const float k = amount < 1.0f ? amount : 1.0f / (2.0f - amount);
                        for (int y = 0; y < byHand.height; ++y)
                            for (int x = 0; x < byHand.width; ++x) {
                                float* p = byHand.pixelAt(x, y);
                                const float l = pixelLuma(p, channels);
                                float target = l;
                                if (l > center) {
                                    const float span = 255.0f - center;
                                    if (span > 0.0f) {
                                        const float base = (255.0f - l) / span;
                                        target = 255.0f - std::pow(base > 0.0f ? base : 0.0f, k) * span;
                                    }
                                } else if (l < center && center > 0.0f) {
                                    const float base = l / center;
                                    target = std::pow(base > 0.0f ? base : 0.0f, k) * center;
                                }
                                if (std::isfinite(target) && target != l)
                                    byHand.setLuminance(p, target);
                            }
                        legacytest::expectSameBits(rendered, byHand,
                                                   std::string(baseline ? "baseline" : "AVX2") + ", amount " +
                                                       std::to_string(amount) + ", center " + std::to_string(center) +
                                                       ", " + std::to_string(channels) + " channels, width " +
                                                       std::to_string(width));
                    }
}

} // namespace
