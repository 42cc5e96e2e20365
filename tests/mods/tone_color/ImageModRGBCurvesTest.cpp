#include "mods/tone_color/ImageModRGBCurves.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModRGBCurves, InvertedRedCurveInvertsRedOnly)
{
    ImageModRGBCurves mod(Curve("0 1 1 0"), Curve(0), Curve(0), Curve(0), 1.0f);
    const ByteImage input = randomByteImage(9, 7, 4, 13);
    ByteImage image(input);
    mod.render8(image, nullptr);
    for (int i = 0; i < input.width * input.height; ++i) {
        ASSERT_LE(std::abs(int(image.data[i * 4]) - (255 - int(input.data[i * 4]))), 1);
        ASSERT_EQ(image.data[i * 4 + 1], input.data[i * 4 + 1]);
        ASSERT_EQ(image.data[i * 4 + 2], input.data[i * 4 + 2]);
        ASSERT_EQ(image.data[i * 4 + 3], input.data[i * 4 + 3]);
    }
}

TEST(ImageModRGBCurves, ChannelCurveThenCombinedCurve)
{
    ImageModRGBCurves mod(Curve("0 0 1 .5"), Curve(0), Curve(0), Curve("0 .5 1 1"), 1.0f);
    FloatImage image = toFloat(pixels8({{200, 100, 0}}));
    mod.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[0], 127.5f + 0.5f * 100.0f, 0.05f); // 200 -> 100 -> 177.5
    EXPECT_NEAR(image.data[1], 127.5f + 0.5f * 100.0f, 0.05f); // 100 -> (rgb only) 177.5
    EXPECT_NEAR(image.data[2], 127.5f, 0.05f);
}

TEST(ImageModRGBCurves, TheMaskTakesThePlaceOfTheAmount)
{
    ImageModRGBCurves mod(Curve("0 1 1 0"), Curve(0), Curve(0), Curve(0), 0.3f);
    TestMask mask(1.0f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 100, 0}}));
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], 55.0f, 0.05f);
    mask.strength = 0.5f;
    FloatImage half = toFloat(pixels8({{200, 100, 0}}));
    mod.renderFloat(half, &context);
    EXPECT_NEAR(half.data[0], 127.5f, 0.05f);
}

TEST(ImageModRGBCurves, EntriesAndFactory)
{
    ImageModRGBCurves mod;
    ASSERT_EQ(mod.parameterCount(), 5);
    EXPECT_FALSE(mod.parameterAt(3)->visible);
    EXPECT_FALSE(mod.parameterAt(4)->visible);
    EXPECT_STREQ(mod.label().c_str(), "R,G,B Curves");
    EXPECT_EQ(mod.animators.count, 3);
}

} // namespace
