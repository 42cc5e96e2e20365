/*
 * Checks the colour balance, which adds one offset per channel, scaled by the amount and the mask,
 * and holds the result to 0..255. Known offsets go in through the constructor, after the amount,
 * and the rendered samples are compared with sums worked out by hand in byte and float images.
 */
#include "mods/tone_color/ImageModColorBalance.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModColorBalance, FullOffsetsDriveTheChannelToItsEnd)
{
    const ByteImage input = randomByteImage(13, 5, 4, 1);
    ImageModColorBalance up(1.0f, 255, 0, 0);
    ByteImage image(input);
    up.render8(image, nullptr);
    ImageModColorBalance down(1.0f, -255, 0, 0);
    FloatImage f = toFloat(input);
    down.renderFloat(f, nullptr);
    // Steps by the four channels of a pixel. Adding 255 to a byte value reaches at least 255 and
    // subtracting it reaches at most 0, so the random input does not matter.
    for (size_t i = 0; i < input.sampleCount(); i += 4) {
        ASSERT_EQ(image.data[i], 255);
        ASSERT_EQ(f.data[i], 0.0f);
        for (int k = 1; k < 4; ++k) {
            ASSERT_EQ(image.data[i + k], input.data[i + k]);
            ASSERT_EQ(f.data[i + k], float(input.data[i + k]));
        }
    }
}

TEST(ImageModColorBalance, AmountAndMaskScaleTheOffsets)
{
    ImageModColorBalance mod(0.5f, 40, -40, 10);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage f = toFloat(pixels8({{100, 100, 100}}));
    mod.renderFloat(f, &context);
    // Amount and mask multiply: 0.5 x 0.5 = 0.25, so the offsets 40, -40 and 10 act as 10, -10 and
    // 2.5.
    EXPECT_EQ(f.data[0], 110.0f);
    EXPECT_EQ(f.data[1], 90.0f);
    EXPECT_EQ(f.data[2], 102.5f);
}

TEST(ImageModColorBalance, GreyImageTakesOnlyTheRedOffset)
{
    ImageModColorBalance mod(1.0f, 20, 90, 90);
    ByteImage image(3, 1, 1);
    image.data[0] = 0;
    image.data[1] = 100;
    image.data[2] = 250;
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 20);
    EXPECT_EQ(image.data[1], 120);
    // 250 + 20 = 270 is held to 255. The offsets of 90 for green and blue play no part.
    EXPECT_EQ(image.data[2], 255);
}

TEST(ImageModColorBalance, EntriesAndFactory)
{
    ImageModColorBalance mod(0.3f, 1, 2, 3);
    mod.setVersion(5);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1); // applies no version of its own
    ASSERT_EQ(fresh->parameterCount(), 4);
    EXPECT_FALSE(fresh->parameterAt(0)->visible);
    // The new instance starts from the default amount, not from the 0.3 of the mod that made it.
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 1.0f);
    EXPECT_EQ(fresh->parameterAt(1)->asFloat()->minimum, -255.0f);
    EXPECT_EQ(fresh->animators.count, 4);
}

} // namespace
