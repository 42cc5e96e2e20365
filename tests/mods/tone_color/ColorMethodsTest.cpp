/*
 * Tests the per-pixel colour methods in their 8-bit and float forms, mostly side by side on the
 * same input. A table of hand-worked pixels fixes the arithmetic of the methods, and the tests
 * after it check general rules with random or extreme input: strength 0 changes nothing, the two
 * forms differ by truncation only, and no sample outside the pixel's colour is written. Both
 * functions take the image together with a pointer to the pixel inside it, and the method as a
 * plain index.
 */
#include "mods/tone_color/ColorMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

// One pixel with the colour and strength applied to it. expected holds the truncated 8-bit result,
// and the float check derives its range from the same numbers.
struct MethodCase {
    const char* what;
    int method;
    int pixel[3];
    float colour[3];
    float strength;
    int expected[3];
    int tolerance; // 1 where the exact value is an integer that truncation may land just below
};

// Some rows worked out: red has a mean of 85, so Colorize adds 255 - 85 = 170 to red and takes 85
// from the others, turning 50, 100, 150 into 220, 15, 65. Screen gives 255 - 127 * 127 / 255 =
// 191.75, stored as 191. The last two rows hold the indices just outside the valid range, which
// must leave the pixel as it is.
const MethodCase kCases[] = {
    {"colorize grey colour", ColorMethodColorize, {50, 100, 150}, {90, 90, 90}, 1.0f, {50, 100, 150}, 0},
    {"colorize red adds 170, takes 85", ColorMethodColorize, {50, 100, 150}, {255, 0, 0}, 1.0f, {220, 15, 65}, 0},
    {"colorize clamps", ColorMethodColorize, {200, 50, 0}, {255, 0, 0}, 1.0f, {255, 0, 0}, 0},
    {"tint full", ColorMethodTint, {10, 200, 90}, {255, 0, 0}, 1.0f, {255, 0, 0}, 0},
    {"tint half", ColorMethodTint, {0, 200, 100}, {200, 0, 100}, 0.5f, {100, 100, 100}, 0},
    {"filter 127.5 keeps, 255 lifts, 0 drops", ColorMethodColorFilter, {100, 100, 100}, {255, 127.5f, 0}, 1.0f,
     {255, 100, 0}, 0},
    {"dye takes hue, keeps value", ColorMethodDye, {51, 51, 51}, {255, 0, 0}, 1.0f, {51, 0, 0}, 1},
    {"balance adds, clamped", ColorMethodColorBalance, {250, 100, 0}, {10, 20, 30}, 1.0f, {255, 120, 30}, 0},
    {"balance subtracts", ColorMethodColorBalance, {250, 100, 0}, {10, 20, 30}, -1.0f, {240, 80, 0}, 0},
    {"screen 128 with 128", ColorMethodScreen, {128, 128, 128}, {128, 128, 128}, 1.0f, {191, 191, 191}, 0},
    {"screen with black keeps", ColorMethodScreen, {0, 255, 51}, {0, 0, 0}, 1.0f, {0, 255, 51}, 1},
    {"screen with white gives white", ColorMethodScreen, {0, 77, 200}, {255, 255, 255}, 1.0f, {255, 255, 255}, 0},
    {"screen of black takes the colour", ColorMethodScreen, {0, 0, 0}, {255, 0, 255}, 1.0f, {255, 0, 255}, 1},
    {"multiply by white keeps", ColorMethodMultiply, {12, 130, 250}, {255, 255, 255}, 1.0f, {12, 130, 250}, 1},
    {"multiply by black", ColorMethodMultiply, {12, 130, 250}, {0, 0, 0}, 1.0f, {0, 0, 0}, 0},
    {"hue of a grey colour keeps", ColorMethodHue, {200, 30, 90}, {128, 128, 128}, 1.0f, {200, 30, 90}, 0},
    {"hue keeps a grey pixel grey", ColorMethodHue, {90, 90, 90}, {255, 0, 0}, 1.0f, {90, 90, 90}, 1},
    {"hue turns red to blue", ColorMethodHue, {255, 0, 0}, {0, 0, 255}, 1.0f, {0, 0, 255}, 0},
    {"index 8 keeps", 8, {1, 2, 3}, {255, 0, 0}, 1.0f, {1, 2, 3}, 0},
    {"index -1 keeps", -1, {1, 2, 3}, {255, 0, 0}, 1.0f, {1, 2, 3}, 0},
};

class ColorMethodTable : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ColorMethodTable, EightBitAndFloat)
{
    const MethodCase& c = GetParam();
    ByteImage image = pixels8({{c.pixel[0], c.pixel[1], c.pixel[2], 77}}, 4);
    FloatImage f = toFloat(image);
    applyColorMethod8(image, image.data, c.colour, c.strength, c.method);
    applyColorMethodF(f, f.data, c.colour, c.strength, c.method);
    // Adding 0.5 centres the float check on the interval that truncates to the expected value. For
    // 191 with tolerance 0 it accepts 190.99 to 192.01, so the exact 191.75 passes.
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(std::abs(int(image.data[k]) - c.expected[k]), c.tolerance) << c.what << " channel " << k;
        // The float form keeps the fraction the 8-bit form truncates away.
        EXPECT_NEAR(f.data[k], float(c.expected[k]) + 0.5f, 0.51f + c.tolerance) << c.what << " channel " << k;
    }
    EXPECT_EQ(image.data[3], 77) << c.what;
    EXPECT_EQ(f.data[3], 77.0f) << c.what;
}

// Runs the test once per row. The generated test names carry the row's position, so inserting a
// row shifts the names after it; the text in what identifies the row in a failure message.
INSTANTIATE_TEST_SUITE_P(ColorMethods, ColorMethodTable, ::testing::ValuesIn(kCases));

TEST(ColorMethods, NamesInFileOrder)
{
    const GrowStringArray names = colorMethodNames();
    const char* expected[] = {"Colorize", "Tint", "Color Filter", "Dye", "Color Balance", "Screen", "Multiply", "Hue"};
    // Stops here on a wrong count, since the loop would otherwise read past the end of a shorter
    // list.
    ASSERT_EQ(names.count, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(names.items[i].c_str(), expected[i]);
}

// The float image must match exactly too, so a method may not leave even a rounding error behind
// at strength 0. The colours include grey-free, black, white and fractional ones.
TEST(ColorMethods, StrengthZeroKeepsEveryPixelInEveryMethod)
{
    const ByteImage input = randomByteImage(64, 1, 3, 5);
    const float colours[][3] = {{255, 0, 0}, {12, 240, 77}, {0, 0, 0}, {255, 255, 255}, {127.5f, 3, 200}};
    for (int method = 0; method < ColorMethodCount; ++method) {
        for (const auto& colour : colours) {
            ByteImage image(input);
            FloatImage f = toFloat(input);
            for (int x = 0; x < image.width; ++x) {
                applyColorMethod8(image, image.pixelAt(x, 0), colour, 0.0f, method);
                applyColorMethodF(f, f.pixelAt(x, 0), colour, 0.0f, method);
            }
            EXPECT_TRUE(sameSamples(image, input)) << "method " << method;
            EXPECT_TRUE(sameSamples(f, toFloat(input))) << "method " << method;
        }
    }
}

TEST(ColorMethods, EightBitAndFloatTwinsAgreeUpToTruncation)
{
    const ByteImage input = randomByteImage(200, 1, 3, 9);
    // A fixed seed makes each run use the same numbers. The state carries on from one method to
    // the next, so they do not share their colours.
    uint32_t state = 7;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, and dividing by 2^24 keeps the result from 0 to
        // just below 1.
        return float(state >> 8) / float(1 << 24);
    };
    for (int method = 0; method < ColorMethodCount; ++method) {
        ByteImage image(input);
        FloatImage f = toFloat(input);
        for (int x = 0; x < image.width; ++x) {
            const float colour[3] = {next() * 255.0f, next() * 255.0f, next() * 255.0f};
            // Color Balance also takes negative strengths, so its range is stretched to -1 to 1:
            // 0.25 becomes -0.5.
            const float strength = method == ColorMethodColorBalance ? next() * 2.0f - 1.0f : next();
            applyColorMethod8(image, image.pixelAt(x, 0), colour, strength, method);
            applyColorMethodF(f, f.pixelAt(x, 0), colour, strength, method);
        }
        // Dye rebuilds the colour through an 8-bit HSV step, which adds a second truncation.
        const float limit = method == ColorMethodDye ? 2.01f : 1.01f;
        EXPECT_LE(largestTwinGap(image, f), limit) << "method " << method;
    }
}

TEST(ColorMethods, GreyImagesWriteOnlyTheirOneSample)
{
    // Two one-channel pixels: the first must never spill into the second.
    for (int method = 0; method < ColorMethodCount; ++method) {
        // A method that wrote three colour samples here would overwrite the 42 and then run past
        // the end of the two-sample image.
        ByteImage image(2, 1, 1);
        image.data[0] = 100;
        image.data[1] = 42;
        const float colour[3] = {255, 0, 0};
        applyColorMethod8(image, image.data, colour, 1.0f, method);
        EXPECT_EQ(image.data[1], 42) << "method " << method;
    }
}

// Wild colours and strengths (under the sanitizers: no undefined conversion) write the
// colour samples of their own pixel only: its alpha and the neighbours keep their values.
TEST(ColorMethods, WildValuesWriteOnlyTheColourOfTheirPixel)
{
    const float colours[][3] = {{NAN, 0, 0}, {INFINITY, -INFINITY, 1e30f}, {-1e30f, 3e38f, 0}};
    const float strengths[] = {NAN, INFINITY, -1e30f, 1e30f};
    const ByteImage input = pixels8({{10, 200, 90, 17}, {30, 60, 120, 33}, {250, 5, 40, 99}}, 4);
    const FloatImage inputF = toFloat(input);
    for (int method = 0; method < ColorMethodCount; ++method)
        for (const auto& colour : colours)
            for (float strength : strengths) {
                ByteImage image(input);
                applyColorMethod8(image, image.pixelAt(1, 0), colour, strength, method);
                FloatImage f(inputF);
                applyColorMethodF(f, f.pixelAt(1, 0), colour, strength, method);
                for (size_t i = 0; i < input.sampleCount(); ++i) {
                    // The middle pixel starts at sample 4, so 4 to 6 are its colour and may take
                    // any value. Its alpha at 7 stays in the comparison, as do both neighbours.
                    if (i >= 4 && i < 7)
                        continue; // the colour of the middle pixel
                    ASSERT_EQ(image.data[i], input.data[i]) << "method " << method << " sample " << i;
                    ASSERT_EQ(f.data[i], inputF.data[i]) << "method " << method << " sample " << i;
                }
            }
}

} // namespace
