/*
 * Checks that the mod turns a picture grey by weighing red, green and blue according to a filter
 * hue, after a saturation step ruled by the first entry. Entry 0 is that amount and entry 1 the
 * hue, and the tests write both straight into the parameters before rendering. Two tests send the
 * same random picture through the byte and the float path, so both have to give one result. The
 * last test holds the defaults, the label and the version a clone carries.
 */
#include "mods/tone_color/ImageModFilteredBW.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

void setHue(ImageMod& mod, float hue) { mod.parameterAt(1)->asFloat()->value = hue; }

TEST(ImageModFilteredBW, HueZeroCopiesRedIntoEveryChannel)
{
    ImageModFilteredBW mod;
    setHue(mod, 0.0f);
    const ByteImage input = randomByteImage(19, 7, 4, 12);
    ByteImage image(input);
    mod.render8(image, nullptr);
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    for (size_t i = 0; i < input.sampleCount(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(image.data[i + k], input.data[i]);
            ASSERT_NEAR(f.data[i + k], float(input.data[i]), 1e-3f);
        }
        ASSERT_EQ(image.data[i + 3], input.data[i + 3]);
    }
}

TEST(ImageModFilteredBW, HueOneEightyGivesTheMeanOfGreenAndBlue)
{
    ImageModFilteredBW mod; // Hue 180 by default
    const ByteImage input = randomByteImage(19, 7, 3, 13);
    ByteImage image(input);
    mod.render8(image, nullptr);
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    for (size_t i = 0; i < input.sampleCount(); i += 3) {
        const float mean = (float(input.data[i + 1]) + float(input.data[i + 2])) * 0.5f;
        for (int k = 0; k < 3; ++k) {
            // The mean can end in a half, as 10 and 13 give 11.5, which a byte can't hold, so
            // bytes get one level of slack.
            ASSERT_LE(std::fabs(float(image.data[i + k]) - mean), 1.0f);
            ASSERT_NEAR(f.data[i + k], mean, 1e-3f);
        }
    }
}

TEST(ImageModFilteredBW, AmountZeroRemovesTheColourBeforeTheFilter)
{
    ImageModFilteredBW mod;
    mod.parameterAt(0)->asFloat()->value = 0.0f;
    setHue(mod, 0.0f);
    // At hue 0 and full amount this pixel would give 200, its red value, so a bound of 150 tells
    // whether the greying came first.
    FloatImage f = toFloat(pixels8({{200, 20, 20}}));
    mod.renderFloat(f, nullptr);
    // The saturation step greys the pixel first, so red no longer dominates the result.
    EXPECT_LT(f.data[0], 150.0f);
    EXPECT_EQ(f.data[0], f.data[1]);
    EXPECT_EQ(f.data[1], f.data[2]);
}

TEST(ImageModFilteredBW, LabelEntriesAndFactory)
{
    ImageModFilteredBW mod;
    EXPECT_STREQ(mod.label().c_str(), "Filtered\n B+W");
    EXPECT_STREQ(mod.name.c_str(), "Filtered B+W");
    ASSERT_EQ(mod.parameterCount(), 2);
    EXPECT_EQ(mod.parameterAt(0)->asFloat()->value, 100.0f);
    EXPECT_EQ(mod.parameterAt(1)->asFloat()->value, 180.0f);
    EXPECT_STREQ(mod.parameterAt(1)->caption().c_str(), "Filter Hue");
    mod.setVersion(3);
    EXPECT_EQ(cloneOf(mod)->version, 3);
}

} // namespace
