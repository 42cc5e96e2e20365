#include "mods/tone_color/ImageModToneCurve.h"

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModToneCurve, IdentityCurveLeavesARandomImageBitIdentical)
{
    const ByteImage input = randomByteImage(40, 30, 4, 77);
    for (int method = 0; method < 4; ++method) {
        ImageModToneCurve mod(1.0f, Curve(0), method);
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << method;
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << method;
    }
}

TEST(ImageModToneCurve, DiagonalWithMorePointsRendersWithoutVisibleChange)
{
    const FloatImage input = toFloat(randomByteImage(20, 10, 3, 5));
    for (int method = 0; method < 4; ++method) {
        ImageModToneCurve mod(1.0f, Curve(1), method); // (0,0) (.5,.5) (1,1)
        FloatImage image(input);
        mod.renderFloat(image, nullptr);
        for (size_t i = 0; i < image.sampleCount(); ++i)
            ASSERT_NEAR(image.data[i], input.data[i], 0.01f) << method;
    }
}

TEST(ImageModToneCurve, InvertedCurveInvertsEveryColourChannel)
{
    ImageModToneCurve mod(1.0f, Curve("0 1 1 0"), 0);
    const ByteImage input = randomByteImage(16, 4, 3, 6);
    ByteImage image(input);
    mod.render8(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_LE(std::abs(int(image.data[i]) - (255 - int(input.data[i]))), 1);
}

TEST(ImageModToneCurve, LuminanceOfBlackAndWhiteTakesTheTargetOnEveryChannel)
{
    ImageModToneCurve mod(1.0f, Curve("0 .5 1 .5"), 1);
    FloatImage image = toFloat(pixels8({{0, 0, 0}, {255, 255, 255}}));
    mod.renderFloat(image, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(image.data[i], 127.5f, 1e-3);
}

TEST(ImageModToneCurve, GreysStayGreyUnderValueAndLightness)
{
    for (int method : {2, 3}) {
        ImageModToneCurve mod(0.9f, Curve("0 .2 .5 .8 1 1"), method);
        ByteImage image = pixels8({{40, 40, 40}, {128, 128, 128}, {230, 230, 230}});
        mod.render8(image, nullptr);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(image.data[p * 3], image.data[p * 3 + 1]);
            EXPECT_EQ(image.data[p * 3], image.data[p * 3 + 2]);
        }
        EXPECT_GT(image.data[0], 40);
    }
}

TEST(ImageModToneCurve, ValueMethodScalesTheHsvValue)
{
    ImageModToneCurve mod(1.0f, Curve("0 0 1 .5"), 2);
    FloatImage image = toFloat(pixels8({{200, 100, 50}}));
    mod.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[0], 100.0f, 0.1f);
    EXPECT_NEAR(image.data[1], 50.0f, 0.1f);
    EXPECT_NEAR(image.data[2], 25.0f, 0.1f);
}

TEST(ImageModToneCurve, EightBitReadsTheCurveAtTheSamplesPosition)
{
    // A steep ramp from x = 0.5 to 0.51 tells where 128 is read: at 0.50196, a fifth up the ramp.
    ImageModToneCurve mod(1.0f, Curve(".5 0 .51 1"), 0);
    ByteImage image = pixels8({{128, 127, 0}});
    mod.render8(image, nullptr);
    EXPECT_NEAR(image.data[0], 50, 2);
    EXPECT_EQ(image.data[1], 0);
}

TEST(ImageModToneCurve, MaskScalesTheAmountAndAChoiceOfAnotherTypeMeansRgb)
{
    ImageModToneCurve mod(1.0f, Curve("0 1 1 0"), 0);
    mod.parameterAt(2)->ensureFloat();
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 100, 50}}));
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], 127.5f, 0.05f);
    EXPECT_NEAR(image.data[2], 127.5f, 0.05f);
}

TEST(ImageModToneCurve, FactoryAndHover)
{
    ImageModToneCurve mod(0.3f, Curve("0 1 1 0"), 3);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_FLOAT_EQ(tone::floatValue(*fresh, 0), 1.0f);
    EXPECT_FALSE(tone::curveValue(*fresh, 1)->pointsDiffer(Curve(0).points));
    EXPECT_EQ(tone::choiceIndex(*fresh, 2), 0);
    EXPECT_EQ(fresh->animators.count, 2);
    EXPECT_FALSE(tone::curveValue(*fresh, 1) == nullptr);
    EXPECT_EQ(fresh->parameterAt(1)->asCurve()->presets.size(), 4u);
}

} // namespace

namespace {

// Grey images, with or without alpha: value and lightness act on the grey, alpha stays.
TEST(ImageModToneCurve, GreyAndGreyAlphaImagesUnderValueAndLightness)
{
    for (int method : {2, 3}) {
        for (int channels : {1, 2}) {
            ImageModToneCurve mod(1.0f, Curve("0 0 1 .5"), method);
            FloatImage image(2, 1, channels);
            image.data[0] = 200.0f;
            if (channels == 2) {
                image.data[1] = 77.0f;
                image.data[2] = 100.0f;
                image.data[3] = 66.0f;
            } else {
                image.data[1] = 100.0f;
            }
            mod.renderFloat(image, nullptr);
            EXPECT_NEAR(image.data[0], 100.0f, 0.1f) << method << channels;
            if (channels == 2) {
                EXPECT_EQ(image.data[1], 77.0f);
                EXPECT_EQ(image.data[3], 66.0f);
            }
        }
    }
}

} // namespace
