/*
 * Checks a mixer that replaces red, green and blue with one grey, the sum of the three channels
 * weighted in percent. Small hand-worked pixels go through both the byte and the float render,
 * which may differ by the fraction that bytes cannot hold. Masked tests reach the mask through an
 * ApplyContext built from its address, so a test can change the mask between two renders. The
 * parallel test switches a platform setting and has to put it back.
 */
#include "mods/styles/ImageModChannelMixerGreyscale.h"

#include <gtest/gtest.h>

#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModChannelMixerGreyscale, WeightsGiveTheWeightedGrey)
{
    struct Case {
        float r, g, b;
        int pixel[3];
        int grey;
    };
    // The weights need not add up to 100: a sum of 200 x 1 + 100 x 1 = 300 clips to 255, and -200
    // + 50 = -150 gives 0.
    const Case cases[] = {
        {30, 59, 11, {200, 100, 50}, 124}, // 60 + 59 + 5.5
        {100, 0, 0, {200, 100, 50}, 200},  // still runs: every channel becomes red
        {100, 100, 0, {200, 100, 50}, 255}, // sums above 100 clip
        {-100, 50, 0, {200, 100, 50}, 0},   // negative sums give 0
    };
    for (const Case& c : cases) {
        ImageModChannelMixerGreyscale mod(c.r, c.g, c.b);
        // The byte image has a fourth channel, 33, which must come through unchanged; the float
        // image has three channels, so both layouts are rendered.
        ByteImage image = pixels8({{c.pixel[0], c.pixel[1], c.pixel[2], 33}}, 4);
        mod.render8(image, nullptr);
        FloatImage f = toFloat(pixels8({{c.pixel[0], c.pixel[1], c.pixel[2]}}));
        mod.renderFloat(f, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(image.data[k], c.grey) << c.r << " " << c.g << " " << c.b;
            // A tolerance of 1 is needed because the float render keeps the 124.5 of the first
            // case, where the byte render gives 124.
            EXPECT_NEAR(f.data[k], float(c.grey), 1.0f);
        }
        EXPECT_EQ(image.data[3], 33);
    }
}

TEST(ImageModChannelMixerGreyscale, LumaWeightsOnAnOrangePixel)
{
    ImageModChannelMixerGreyscale mod(30, 59, 11);
    FloatImage f = toFloat(pixels8({{200, 100, 50}}));
    mod.renderFloat(f, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(f.data[k], 124.5f, 1e-4f);
    ByteImage b = pixels8({{200, 100, 50}});
    mod.render8(b, nullptr);
    EXPECT_EQ(b.data[0], 124);
}

TEST(ImageModChannelMixerGreyscale, ImagesOfFewerThanThreeChannelsStay)
{
    // These weights would change nearly any picture if they ran, so unchanged samples show that
    // the render left the image alone.
    ImageModChannelMixerGreyscale mod(100, 100, 0);
    for (const int channels : {1, 2}) {
        const ByteImage input = randomByteImage(6, 3, channels, 4);
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << channels;
    }
}

TEST(ImageModChannelMixerGreyscale, ParallelRowsEqualASerialRun)
{
    ImageModChannelMixerGreyscale mod(45, 70, -20);
    TestMask mask;
    // Strengths from 0 to 0.9 that change along x and along y, so a row rendered with the wrong y
    // would not match.
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 10) * 0.1f; };
    const ApplyContext context = maskContext(&mask);
    const FloatImage input = toFloat(randomByteImage(83, 57, 4, 5));
    FloatImage parallel(input), serial(input);
    mod.renderFloat(parallel, &context);
    platform::setForceSerial(true);
    mod.renderFloat(serial, &context);
    // The setting is not tied to this test's objects, so it is switched back before the check;
    // otherwise later renders would stay serial.
    platform::setForceSerial(false);
    EXPECT_TRUE(sameSamples(parallel, serial));
}

TEST(ImageModChannelMixerGreyscale, MaskMixesWithTheInput)
{
    // With all the weight on blue, each channel becomes the blue value, which makes the mixes
    // below easy to work out.
    ImageModChannelMixerGreyscale mod(0, 0, 100);
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    const ByteImage input = randomByteImage(8, 5, 3, 2);
    ByteImage image(input);
    mod.render8(image, &context);
    EXPECT_TRUE(sameSamples(image, input));
    // The context still points to this mask, so the next render sees the new strength without a
    // new context.
    mask.strength = 0.5f;
    FloatImage f = toFloat(pixels8({{100, 0, 50}}));
    mod.renderFloat(f, &context);
    // Half of the way to the blue value 50: 100 goes to 75, 0 to 25, and 50 stays.
    EXPECT_NEAR(f.data[0], 75.0f, 1e-3f);
    EXPECT_NEAR(f.data[1], 25.0f, 1e-3f);
    EXPECT_NEAR(f.data[2], 50.0f, 1e-3f);
}

TEST(ImageModChannelMixerGreyscale, EntriesAndFactory)
{
    ImageModChannelMixerGreyscale mod(1, 2, 3);
    mod.setVersion(4);
    // The new instance takes over the version but not the weights: 1, 2, 3 give way to the
    // defaults 30, 59, 11.
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 4);
    EXPECT_STREQ(fresh->name.c_str(), "Greyscale Channel Mixer");
    EXPECT_STREQ(fresh->label().c_str(), "Greyscale Mixer");
    ASSERT_EQ(fresh->parameterCount(), 3);
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 30.0f);
    EXPECT_EQ(fresh->parameterAt(1)->asFloat()->value, 59.0f);
    EXPECT_EQ(fresh->parameterAt(2)->asFloat()->value, 11.0f);
    EXPECT_EQ(fresh->parameterAt(2)->asFloat()->minimum, -200.0f);
}

} // namespace
