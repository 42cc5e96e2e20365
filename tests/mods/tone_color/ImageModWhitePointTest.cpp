/*
 * Checks that the effect removes the cast of a chosen neutral colour: that colour must come out
 * grey at its own luminance, while grey pictures, black and white stay as they are. The render
 * tests build the effect from a neutral colour, render in place and compare the result with the
 * input, a range or the other sample type. Parameter 0 holds the colour and parameter 1 is a
 * button; reporting a change of the button resets the colour.
 */
#include "mods/tone_color/ImageModWhitePoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModWhitePoint, NeutralColourBecomesItsOwnGrey)
{
    const ColorRGBA neutral(200, 150, 100, 255);
    ImageModWhitePoint mod(neutral);
    const float lc = neutral.luminance();
    FloatImage f = toFloat(pixels8({{200, 150, 100}}));
    mod.renderFloat(f, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(f.data[k], lc, 0.01f);
    ByteImage b = pixels8({{200, 150, 100}});
    mod.render8(b, nullptr);
    // int(lc) cuts off the fraction, so a render that rounds to nearest can be one level higher.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(b.data[k], int(lc), 1);
}

TEST(ImageModWhitePoint, BlackWhiteAndGreyNeutralsChangeNothing)
{
    const ByteImage input = randomByteImage(10, 10, 3, 17);
    // All three have equal channels and so no cast. Black is also the one where a division by the
    // neutral's luminance would be 0 / 0.
    for (const ColorRGBA& neutral : {ColorRGBA(255, 255, 255, 255), ColorRGBA(0, 0, 0, 255), ColorRGBA(90, 90, 90, 255)}) {
        ImageModWhitePoint mod(neutral);
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input));
    }
    // Pixels of luma 0 or 255 keep their colour whatever the neutral colour.
    ImageModWhitePoint cast(ColorRGBA(255, 120, 0, 255));
    ByteImage ends = pixels8({{0, 0, 0}, {255, 255, 255}});
    const ByteImage endsInput(ends);
    cast.render8(ends, nullptr);
    EXPECT_TRUE(sameSamples(ends, endsInput));
}

TEST(ImageModWhitePoint, StrongCastsStayWithinTheSampleRange)
{
    // Pure red is a cast with two channels at 0, which pushes the corrections far enough to test
    // the limits of the range.
    ImageModWhitePoint mod(ColorRGBA(255, 0, 0, 255));
    const ByteImage input = randomByteImage(16, 16, 3, 23);
    ByteImage b(input);
    mod.render8(b, nullptr);
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    for (size_t i = 0; i < f.sampleCount(); ++i) {
        ASSERT_GE(f.data[i], 0.0f);
        ASSERT_LE(f.data[i], 255.0f);
    }
    // The byte render may be one level away from the float render, plus a hundredth for float
    // rounding.
    EXPECT_LE(largestTwinGap(b, f), 1.01f);
}

TEST(ImageModWhitePoint, ResetMakesTheNeutralColourWhiteKeepingAlpha)
{
    ImageModWhitePoint mod(ColorRGBA(10, 20, 30, 100));
    mod.parameterChanged(0); // not the button: nothing happens
    EXPECT_FALSE(mod.takeLayoutChanged());
    mod.parameterChanged(1);
    const ColorRGBA c = mod.parameterAt(0)->asColor()->color;
    EXPECT_EQ(c, ColorRGBA(255, 255, 255, 100));
    // Taking the flag also clears it, so the first call sees the reset and the second finds
    // nothing; an extra call in between would break the test.
    EXPECT_TRUE(mod.takeLayoutChanged());
    EXPECT_FALSE(mod.takeLayoutChanged());
}

TEST(ImageModWhitePoint, AMaskDoesNotLimitIt)
{
    ImageModWhitePoint mod(ColorRGBA(200, 150, 100, 255));
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    ByteImage image = pixels8({{200, 150, 100}});
    mod.render8(image, &context);
    EXPECT_NE(image.data[0], 200);
    // A mask of 0 would have blocked the change seen above. The count adds that the render does
    // not even ask the mask.
    EXPECT_EQ(mask.queries.load(), 0);
}

TEST(ImageModWhitePoint, EntriesAndFactory)
{
    ImageModWhitePoint mod(ColorRGBA(1, 2, 3, 255));
    EXPECT_STREQ(mod.name.c_str(), "White Point");
    EXPECT_STREQ(mod.label().c_str(), "White Balance");
    ASSERT_EQ(mod.parameterCount(), 2);
    EXPECT_NE(mod.parameterAt(1)->asButton(), nullptr);
    // Has to stop the test on failure, because the next line reads the first hint.
    ASSERT_EQ(mod.parameterAt(0)->hints.count, 1);
    EXPECT_STREQ(mod.parameterAt(0)->hints[0].c_str(), "resetcolorpickertowhite");
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->parameterAt(0)->asColor()->color, ColorRGBA(255, 255, 255, 255));
    // The clone's reset button works on its own entry.
    std::unique_ptr<ImageMod> copy = cloneOf(mod);
    copy->parameterChanged(1);
    EXPECT_EQ(copy->parameterAt(0)->asColor()->color, ColorRGBA(255, 255, 255, 255));
    // A clone whose reset still pointed at the original's colour entry would have turned this one
    // white.
    EXPECT_EQ(mod.parameterAt(0)->asColor()->color, ColorRGBA(1, 2, 3, 255));
}

} // namespace

namespace {

TEST(ImageModWhitePoint, GreyImagesHaveNoCastToRemove)
{
    ImageModWhitePoint mod(ColorRGBA(200, 150, 100, 255));
    ByteImage grey(3, 2, 1);
    grey.fill(0, 0, 0, 0); // fewer than 3 channels: fill does nothing, set by hand
    // Six samples from 0 to 200 in steps of 40, all within a byte.
    for (size_t i = 0; i < grey.sampleCount(); ++i)
        grey.data[i] = uint8_t(40 * i);
    const ByteImage input(grey);
    mod.render8(grey, nullptr);
    EXPECT_TRUE(sameSamples(grey, input));
}

} // namespace

namespace {

// Every float sample comes out within 0..255, the ones past the colour samples too, whether
// the neutral colour moves the colours or not; not-a-number samples become 255.
TEST(ImageModWhitePoint, FloatSamplesOfEveryChannelAreHeldToTheSampleRange)
{
    for (const ColorRGBA& neutral : {ColorRGBA(200, 150, 100, 255), ColorRGBA(255, 255, 255, 255)}) {
        ImageModWhitePoint mod(neutral);
        FloatImage image(3, 1, 4);
        // Three pixels of four samples, so indices 3, 7 and 11 are the fourth channel: above the
        // range, below it and NaN. Index 4 is a NaN in a colour channel.
        const float samples[12] = {300.0f, -5.0f, 128.0f, 300.0f, std::nanf(""), 40.0f, 250.0f, -5.0f,
                                   10.0f,  20.0f, 30.0f,  std::nanf("")};
        std::memcpy(image.data, samples, sizeof samples);
        mod.renderFloat(image, nullptr);
        EXPECT_EQ(image.data[3], 255.0f);
        EXPECT_EQ(image.data[7], 0.0f);
        EXPECT_EQ(image.data[11], 255.0f);
        EXPECT_EQ(image.data[4], 255.0f);
        // -1 means no sample lies outside. With the white neutral this shows that the limits apply
        // even when the colours need no correction.
        EXPECT_EQ(tonetest::firstSampleOutside(image, 0.0f, 255.0f), -1);
    }
}

} // namespace
