/*
 * Checks the colour wheels, where each wheel drives a colorize curve of its own. Setting a wheel's
 * entry and calling parameterChanged passes its colour and strength to that curve, and entry 4
 * passes one colour method to all the curves. The tests look at those inner curves directly and at
 * rendered pixels.
 */
#include "mods/tone_color/ImageModColorWheels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mods/tone_color/ColorMethods.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

void setWheel(ImageMod& mod, int wheel, const ColorRGBA& c)
{
    mod.parameterAt(wheel)->setColor(c);
    // Needed after the write: this is the point where the wheel's curve takes over the new colour
    // and strength.
    mod.parameterChanged(wheel);
}

void setMethod(ImageMod& mod, int method)
{
    mod.parameterAt(4)->asChoice()->selectedIndex = method;
    mod.parameterChanged(4);
}

TEST(ImageModColorWheels, AllWheelWithTintMakesEveryPixelRed)
{
    ImageModColorWheels mod;
    setMethod(mod, ColorMethodTint);
    setWheel(mod, ImageModColorWheels::WheelAll, ColorRGBA(255, 0, 0, 255));
    const ByteImage input = randomByteImage(10, 6, 3, 4);
    ByteImage image(input);
    mod.render8(image, nullptr);
    // Full-strength tint replaces the colour whatever the pixel's brightness, so random input must
    // come out as pure red.
    for (size_t i = 0; i < input.sampleCount(); i += 3) {
        ASSERT_EQ(image.data[i], 255);
        ASSERT_EQ(image.data[i + 1], 0);
        ASSERT_EQ(image.data[i + 2], 0);
    }
}

TEST(ImageModColorWheels, ShadowsWheelLeavesHighlights)
{
    ImageModColorWheels mod;
    setWheel(mod, ImageModColorWheels::WheelShadows, ColorRGBA(0, 0, 255, 255));
    ByteImage image = pixels8({{255, 255, 255}, {30, 30, 30}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 255);
    EXPECT_EQ(image.data[1], 255);
    EXPECT_EQ(image.data[2], 255);
    // Samples 3 and 5 are red and blue of the second pixel, which started equal at 30.
    EXPECT_GT(image.data[5], image.data[3]); // the dark pixel turned blue
}

TEST(ImageModColorWheels, WheelAlphaIsTheStrengthAndTheMethodReachesEveryWheel)
{
    ImageModColorWheels mod;
    setWheel(mod, ImageModColorWheels::WheelMidtones, ColorRGBA(10, 200, 30, 128));
    const float amount = floatParameterValue(*mod.wheelCurves[ImageModColorWheels::WheelMidtones]->amountParameter());
    // Alpha 128 scales to about 0.502, and 0.502 to the power 1.7 is about 0.31, so half alpha
    // gives less than half strength.
    EXPECT_NEAR(amount, std::pow(128.0f * 0.003921569f, 1.7f), 1e-6f);
    EXPECT_NEAR(amount, 0.31f, 0.01f);
    // The alpha has moved into the amount, so the curve's own colour is opaque.
    EXPECT_EQ(mod.wheelCurves[ImageModColorWheels::WheelMidtones]->colorParameter()->asColor()->color,
              ColorRGBA(10, 200, 30, 255));
    setMethod(mod, ColorMethodScreen);
    for (ImageModColorizeCurve* curve : mod.wheelCurves)
        EXPECT_EQ(curve->colorMethodParameter()->asChoice()->selectedIndex, int(ColorMethodScreen));
}

TEST(ImageModColorWheels, CopiesRenderExactlyLikeTheSource)
{
    ImageModColorWheels mod;
    setMethod(mod, ColorMethodDye);
    setWheel(mod, ImageModColorWheels::WheelHighlights, ColorRGBA(255, 200, 0, 200));
    setWheel(mod, ImageModColorWheels::WheelShadows, ColorRGBA(0, 60, 255, 90));
    std::unique_ptr<ImageMod> clone = cloneOf(mod);
    const ByteImage input = randomByteImage(20, 8, 4, 40);
    ByteImage a(input), b(input);
    mod.render8(a, nullptr);
    clone->render8(b, nullptr);
    EXPECT_TRUE(sameSamples(a, b));
    // Rules out the case where both renders agree merely because neither changed anything.
    EXPECT_FALSE(sameSamples(a, input));
}

TEST(ImageModColorWheels, ConstructorArgumentsFollowTheirOwnOrder)
{
    // The constructor takes shadows, midtones, highlights, all, whereas the entries run all,
    // shadows, midtones, highlights. The distinct colours reveal any mix-up between the two
    // orders.
    const ColorRGBA s(1, 0, 0, 255), m(0, 1, 0, 255), h(0, 0, 1, 255), a(1, 1, 1, 255);
    ImageModColorWheels mod(s, m, h, a);
    EXPECT_EQ(mod.parameterAt(0)->asColor()->color, a);
    EXPECT_EQ(mod.parameterAt(1)->asColor()->color, s);
    EXPECT_EQ(mod.parameterAt(2)->asColor()->color, m);
    EXPECT_EQ(mod.parameterAt(3)->asColor()->color, h);
    EXPECT_EQ(mod.parameterAt(1)->controlStyle, 6);
    EXPECT_EQ(floatParameterValue(*mod.wheelCurves[1]->amountParameter()), 1.0f);
    // The valid entries are 0 to 4, so an index just past either end gives null.
    EXPECT_EQ(mod.entryAt(5), nullptr);
    EXPECT_EQ(mod.entryAt(-1), nullptr);
}

} // namespace
