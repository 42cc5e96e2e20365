/*
 * Checks the temperature tint by comparing red with blue after rendering greys, where any
 * difference comes from the effect itself. The constructor takes the amount and a version, and the
 * tests run over several versions because the strength formula depends on them.
 */
#include "mods/tone_color/ImageModColorTemperature.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

// Red minus blue after rendering a mid grey: positive is warm, negative cool.
float warmth(ImageModColorTemperature& mod)
{
    // Three brightness levels are summed, so the measure does not hang on a single tone.
    FloatImage f = toFloat(pixels8({{128, 128, 128}, {90, 90, 90}, {170, 170, 170}}));
    mod.renderFloat(f, nullptr);
    float sum = 0.0f;
    for (int p = 0; p < 3; ++p)
        sum += f.data[p * 3] - f.data[p * 3 + 2];
    return sum;
}

TEST(ImageModColorTemperature, OppositeAmountsGiveOppositeTintsInEveryVersion)
{
    for (int version = 1; version <= 5; ++version) {
        ImageModColorTemperature warm(1.0f, version), cool(-1.0f, version);
        // The margin of 1 over the summed pixels keeps rounding noise from passing as a tint.
        EXPECT_GT(warmth(warm), 1.0f) << version;
        EXPECT_LT(warmth(cool), -1.0f) << version;
    }
}

TEST(ImageModColorTemperature, AmountZeroDoesNothing)
{
    const ByteImage input = randomByteImage(11, 7, 4, 8);
    for (int version = 1; version <= 4; ++version) {
        ImageModColorTemperature mod(0.0f, version);
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, input)) << version;
    }
}

TEST(ImageModColorTemperature, VersionFourIsWeakerThanThreeBelowFullAmount)
{
    // Version 4 uses a^2, version 3 |a|: at a = 0.5 the newer one tints half as strongly.
    ImageModColorTemperature v3(0.5f, 3), v4(0.5f, 4);
    // At 0.5, version 4 has strength 0.25 and version 3 has 0.5, so doubling the former should
    // match. The tolerance is 5 percent of version 3's tint.
    EXPECT_NEAR(warmth(v4) * 2.0f, warmth(v3), 0.05f * warmth(v3));
}

TEST(ImageModColorTemperature, FactoryAndClonesKeepTheVersion)
{
    ImageModColorTemperature mod(0.25f, 2);
    std::unique_ptr<ImageMod> clone = cloneOf(mod);
    EXPECT_EQ(clone->version, 2);
    EXPECT_STREQ(clone->name.c_str(), "Colorize Temperature");
    EXPECT_STREQ(clone->label().c_str(), "Temperature");
    std::unique_ptr<ImageMod> fresh(ImageModColorTemperature().createInstance());
    // A clone keeps its source's version, here 2, while an instance made from a
    // default-constructed mod gets 4.
    EXPECT_EQ(fresh->version, 4);
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->minimum, -1.0f);
}

} // namespace
