/*
 * Holds the dye to plain per-pixel arithmetic, bit for bit. An HsvDye is built once from a colour
 * and an Amount, and its apply must match colorizePixelF and colorizePixel8, which get the raw
 * colour again for every pixel. Whole float renders follow: version 1 against lumaDyeByHand,
 * version 2 against colorizePixelF. All three tests draw on the same list of colours, and each
 * works on two copies of its input, because both sides write in place.
 */
#include "mods/styles/ImageModDye.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/styles/LegacyTestSupport.h"

namespace {

// Colours in every HSV sector, on their edges, grey, black, white and beyond 0..255.
const std::vector<std::vector<float>>& colours()
{
    // Static, so the reference handed out stays valid and the list is built once. (255, 0, 1) and
    // (255, 1, 0) sit on either side of pure red, where the hue wraps round.
    static const std::vector<std::vector<float>> c = {
        {255, 0, 0},     {255, 128, 0},  {200, 255, 0}, {0, 255, 0},    {0, 255, 160}, {0, 90, 255},
        {0, 0, 255},     {130, 0, 255},  {255, 0, 200}, {255, 0, 1},    {255, 1, 0},   {40, 160, 220},
        {128, 128, 128}, {0, 0, 0},      {255, 255, 255}, {300, -20, 10}, {1, 2, 3},   {254.9f, 0.1f, 254.8f},
        {255, 212.925f, 178.5f}};
    return c;
}

// Samples of every kind a float image may hold.
std::vector<float> awkwardSamples()
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> s = {0.0f, -0.0f, 1.0f, 255.0f, 127.5f, -1.0f, -300.0f, 256.0f, 1000.0f, 1e-40f,
                            3e38f, -3e38f, inf, -inf, std::nanf(""), 0.003f, 254.99998f};
    // Adds 40 ordinary values from 0.25 to 248.68, making 57 samples in all.
    for (int i = 0; i < 40; ++i)
        s.push_back(float(i) * 6.37f + 0.25f);
    return s;
}

TEST(ImageModDye, PreparedDyeGivesTheBitsOfColourisingEveryPixelAnew)
{
    const std::vector<float> samples = awkwardSamples();
    for (const std::vector<float>& colour : colours())
        for (float amount : {1.0f, 0.35f, 0.999f, 1e-7f, -0.5f, 2.0f}) {
            // One prepared dye serves all the channel counts and both sample types below, so apply
            // must not depend on the pixels that came before. The amounts -0.5 and 2 lie outside
            // 0..1 on purpose.
            const ImageModDye::HsvDye dye(colour.data(), amount);
            for (int channels : {1, 2, 3, 4}) {
                // The 1 x 1 images are passed only along with the pixel; the samples themselves
                // live in the local arrays.
                FloatImage shape(1, 1, channels);
                ByteImage shape8(1, 1, channels);
                uint64_t differences = 0;
                std::string first;
                // Triples of samples: every first sample with a spread of the other two.
                for (size_t i = 0; i < samples.size(); ++i)
                    for (size_t j = 0; j < samples.size(); j += 3)
                        for (size_t k = 0; k < samples.size(); k += 5) {
                            // Four samples are filled whatever the channel count, and all four are
                            // compared, so a write beyond the pixel's channels shows up. The
                            // strides of 3 and 5 keep this to 57 x 19 x 12 = 12996 pixels.
                            float fast[4] = {samples[i], samples[j], samples[k], samples[(i + j) % samples.size()]};
                            float slow[4];
                            std::memcpy(slow, fast, sizeof fast);
                            dye.apply(shape, fast);
                            colorizePixelF(shape, slow, colour.data(), amount);
                            // Comparing bytes is stricter than ==: it tells -0 from 0 and accepts
                            // a NaN only with the same bits. The counter takes in every mismatch,
                            // while the text is kept for the first.
                            if (std::memcmp(fast, slow, sizeof fast) != 0 && differences++ == 0)
                                first = "float " + std::to_string(samples[i]) + " " + std::to_string(samples[j]) + " " +
                                        std::to_string(samples[k]) + " gave " + std::to_string(fast[0]) + " " +
                                        std::to_string(fast[1]) + " " + std::to_string(fast[2]) + " for " +
                                        std::to_string(slow[0]) + " " + std::to_string(slow[1]) + " " +
                                        std::to_string(slow[2]);
                        }
                // All 256 values of v meet 16 values of w (0, 17, ... 255), with the other two
                // samples derived from them: 4096 pixels for each channel count.
                for (int v = 0; v < 256; ++v)
                    for (int w = 0; w < 256; w += 17) {
                        uint8_t fast[4] = {uint8_t(v), uint8_t(w), uint8_t(255 - v), uint8_t(v ^ w)};
                        uint8_t slow[4];
                        std::memcpy(slow, fast, sizeof fast);
                        dye.apply(shape8, fast);
                        colorizePixel8(shape8, slow, colour.data(), amount);
                        if (std::memcmp(fast, slow, sizeof fast) != 0 && differences++ == 0)
                            first = "8-bit " + std::to_string(v) + " " + std::to_string(w) + " gave " +
                                    std::to_string(fast[0]) + " " + std::to_string(fast[1]) + " " +
                                    std::to_string(fast[2]) + " for " + std::to_string(slow[0]) + " " +
                                    std::to_string(slow[1]) + " " + std::to_string(slow[2]);
                    }
                EXPECT_EQ(differences, 0u) << "colour " << colour[0] << " " << colour[1] << " " << colour[2]
                                           << ", amount " << amount << ", " << channels << " channels: " << first;
            }
        }
}

// Version 1 as written, one pixel at a time: the colour's hue at the pixel's luminance times
// the colour's value, its saturation fading as that rises, drawn in by the Amount.
void lumaDyeByHand(FloatImage& image, const ColorRGBA& colour, float amount)
{
    float hue, saturation, value;
    colour.toHSV(hue, saturation, value);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.pixelAt(x, y);
            // Luminance 127.5 with a colour value of 1 gives t = 0.5, and so half the saturation.
            // As t reaches 1 the saturation reaches 0, so the lightest pixels lose the hue. t has
            // to be taken before the loop below overwrites the samples it is read from.
            const float t = pixelLuma(p, image.fPixelWidth) / 255.0f * value;
            ColorRGBA dye;
            dye.setHSV(hue, (1.0f - t) * saturation, t);
            const float d[3] = {dye.r, dye.g, dye.b};
            // Writes three samples, so the image needs at least three channels; a fourth keeps its
            // value.
            for (int k = 0; k < 3; ++k)
                p[k] = p[k] * (1.0f - amount) + d[k] * amount;
        }
}

TEST(ImageModDye, FloatVersionOneRendersBitForBitTheWrittenArithmetic)
{
    // The eight-lane rows where the processor has them, and the four-lane ones beside.
    for (const bool baseline : {false, true})
        for (const std::vector<float>& c : colours())
            for (const float amount : {1.0f, 0.35f, 0.999f, 1e-7f})
                for (const int channels : {3, 4}) {
                    std::optional<lanes8::BaselineForced> forced;
                    if (baseline)
                        forced.emplace();
                    const ColorRGBA colour(c[0], c[1], c[2], 255.0f);
                    // The first argument chooses the version, here the luminance dye.
                    ImageModDye mod(1, amount, colour);
                    const FloatImage source = legacytest::awkwardPixels(channels);
                    // Both copies come from one source, so awkward samples enter the two
                    // computations with the same bits.
                    FloatImage rendered(source), byHand(source);
                    mod.renderFloat(rendered, nullptr);
                    lumaDyeByHand(byHand, colour, amount);
                    legacytest::expectSameBits(rendered, byHand,
                                               "colour " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                                                   std::to_string(c[2]) + ", Amount " + std::to_string(amount) + ", " +
                                                   std::to_string(channels) + " channels" +
                                                   (baseline ? ", four lanes" : ""));
                }
}

// Version 2's float rows against colourising every pixel anew with the colour's HSV, one
// pixel at a time.
TEST(ImageModDye, FloatVersionTwoRendersBitForBitColourisingEveryPixel)
{
    for (const std::vector<float>& c : colours())
        for (const float amount : {1.0f, 0.35f, 0.999f, 1e-7f})
            for (const int channels : {3, 4}) {
                ImageModDye mod(2, amount, ColorRGBA(c[0], c[1], c[2], 255.0f));
                // Not const, unlike in the test above, because a few pixels are replaced before
                // the copies are made.
                FloatImage source = legacytest::awkwardPixels(channels);
                // Pixels whose largest sample is -0: a value of 0 of either sign gives black.
                const float negativeZeros[][3] = {{-0.0f, -0.0f, -0.0f}, {-0.0f, -1.0f, -5.0f}, {-3.0f, -0.0f, -0.0f},
                                                  {-0.0f, -0.0f, -1e-40f}};
                // Overwrites the first four pixels of the last row. Three floats are copied to
                // each, so an alpha keeps what it had.
                for (int i = 0; i < 4; ++i)
                    std::memcpy(source.pixelAt(i, source.height - 1), negativeZeros[i], sizeof negativeZeros[i]);
                FloatImage rendered(source), byHand(source);
                mod.renderFloat(rendered, nullptr);
                // The reference gets the raw colour for each pixel, while the mod was given it
                // once through its constructor; equal bits show that nothing is lost by preparing
                // it.
                for (int y = 0; y < byHand.height; ++y)
                    for (int x = 0; x < byHand.width; ++x)
                        colorizePixelF(byHand, byHand.pixelAt(x, y), c.data(), amount);
                legacytest::expectSameBits(rendered, byHand,
                                           "colour " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                                               std::to_string(c[2]) + ", Amount " + std::to_string(amount) + ", " +
                                               std::to_string(channels) + " channels");
            }
}

} // namespace
