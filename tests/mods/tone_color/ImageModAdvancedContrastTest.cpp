/*
 * Renders small images with a chosen contrast amount, centre level and method, and compares them
 * with the untouched input or with the contrast formula worked out in the test. The parameters sit
 * at index 0, 1 and 2 in that order.
 */
#include "mods/tone_color/ImageModAdvancedContrast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModAdvancedContrast, MethodBeyondThreeLeavesTheImage)
{
    ImageModAdvancedContrast mod(1.8f, 90.0f, 0);
    // The constructor gets a valid method first; the index past the last one is then set directly
    // on the parameter.
    tone::setChoiceIndex(mod, 2, 4);
    const ByteImage input = randomByteImage(8, 8, 3);
    ByteImage image(input);
    mod.render8(image, nullptr);
    EXPECT_TRUE(sameSamples(image, input));
}

TEST(ImageModAdvancedContrast, LuminanceMovesThePixelToTheMappedLuma)
{
    ImageModAdvancedContrast mod(1.5f, 90.0f, 1);
    FloatImage image = toFloat(pixels8({{200, 150, 100}}));
    // Taken before the render, which overwrites the pixel in place.
    const float l = pixelLuma(image.data, 3);
    mod.renderFloat(image, nullptr);
    // Amount 1.5 gives the exponent 1 / (2 - 1.5) = 2, and 165 is the span from the centre 90 up
    // to 255. A luma of 150, for example, would map to 255 - (105 / 165)^2 x 165 = 188.2.
    const float target = 255.0f - std::pow((255.0f - l) / 165.0f, 2.0f) * 165.0f;
    EXPECT_NEAR(pixelLuma(image.data, 3), target, 1e-2);
}

TEST(ImageModAdvancedContrast, ValueAndLightnessAroundTheTopLevel)
{
    for (int method : {2, 3}) {
        ImageModAdvancedContrast mod(1.5f, 255.0f, method);
        // Value 1 (or lightness at the centre) keeps its exact colour; darker levels spread by (s / 1)^e.
        ByteImage image = pixels8({{255, 40, 10}, {100, 50, 25}});
        mod.render8(image, nullptr);
        if (method == 2) {
            EXPECT_EQ(image.data[0], 255);
            EXPECT_EQ(image.data[1], 40);
            EXPECT_EQ(image.data[2], 10);
            float h, s, v;
            const uint8_t before[3] = {100, 50, 25};
            rgbToHsv8(before, &h, &s, &v);
            uint8_t expected[3];
            // With the centre at 255 the value is simply squared: 100 / 255 = 0.392 becomes 0.154,
            // so red falls to about 39 while hue and saturation stay.
            hsvToRgb8(h, s, std::pow(v, 2.0f), expected);
            EXPECT_EQ(image.data[3], expected[0]);
            EXPECT_EQ(image.data[5], expected[2]);
        } else {
            EXPECT_LT(image.data[3], 100);
        }
    }
}

TEST(ImageModAdvancedContrast, FactoryDefaultsAndHover)
{
    ImageModAdvancedContrast mod;
    // createInstance hands over a raw pointer, which the unique_ptr owns from here on.
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_FLOAT_EQ(tone::floatValue(*fresh, 0), 1.0f);
    EXPECT_FLOAT_EQ(tone::floatValue(*fresh, 1), 90.0f);
    EXPECT_EQ(tone::choiceIndex(*fresh, 2), 0);
    EXPECT_EQ(fresh->animators.count, 3);
    EXPECT_STREQ(fresh->label().c_str(), "Advanced Contrast");
}

} // namespace
