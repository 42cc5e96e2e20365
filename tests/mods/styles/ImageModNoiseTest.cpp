/*
 * Checks the grain effect in its four modes, in float and in 8-bit. The first tests each pin one
 * property on a small picture: no change at Amount zero, one value at full Scale, which channels
 * move, and how context, region and offset shift the pattern. The main test then compares whole
 * renders with noiseByHand, a plain per-pixel version of the formula, over pictures built to hold
 * unusual samples, uniform greys and whole levels. Since the comparison is exact, the order of
 * operations and the float or double type of each step in noiseByHand matter.
 */
#include "mods/styles/ImageModNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ValueNoise.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/styles/LegacyTestSupport.h"

namespace {

using namespace tonetest;
using legacytest::regionOf;
using legacytest::uniform;

// Renders a copy and returns it, so one source can serve several renders within a test. With no
// context given, the effect gets a null pointer.
FloatImage noiseOf(ImageModNoise& mod, const FloatImage& source, const ApplyContext* context = nullptr)
{
    FloatImage image(source);
    mod.renderFloat(image, context);
    return image;
}

TEST(ImageModNoise, AmountZeroLeavesTheImageUntouched)
{
    const ByteImage input = randomByteImage(9, 4, 4, 3);
    for (const int version : {1, 2, 3, 4}) {
        // With Amount 0 the additive modes add a term multiplied by zero, and the tonal mode has
        // strength 0, which makes its exponent 1.
        ImageModNoise mod(0.0f, 20.0f, 0.0f, version);
        ByteImage b(input);
        mod.render8(b, nullptr);
        EXPECT_TRUE(sameSamples(b, input)) << version;
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << version;
    }
}

TEST(ImageModNoise, ScaleHundredGivesOneValueEverywhere)
{
    for (const int version : {1, 2, 4}) {
        // Scale 100 makes inner 0.6 + 0.4 = 1, so 1 / inner - 1 is 0 and so is the step between
        // pixels. Each pixel then reads the same noise point. The input has to be uniform as well,
        // because the grain is also weighted by the pixel's luma.
        ImageModNoise mod(60.0f, 100.0f, 0.0f, version);
        const FloatImage out = noiseOf(mod, uniform(17, 9, 3, 100.0f));
        EXPECT_NE(out.data[0], 100.0f) << version;
        for (size_t i = 0; i < out.sampleCount(); ++i)
            ASSERT_EQ(out.data[i], out.data[0]) << version << " sample " << i;
    }
}

TEST(ImageModNoise, ModesThreeAndFourAreTheSame)
{
    const FloatImage input = toFloat(randomByteImage(23, 11, 4, 8));
    // This equality is why several other tests here can run versions 1, 2 and 4 and leave 3 out.
    ImageModNoise three(50.0f, 20.0f, 3.0f, 3), four(50.0f, 20.0f, 3.0f, 4);
    EXPECT_TRUE(sameSamples(noiseOf(three, input), noiseOf(four, input)));
}

TEST(ImageModNoise, AdditiveModesChangeAlphaTheTonalModeDoesNot)
{
    for (const int version : {1, 2, 3, 4}) {
        ImageModNoise mod(80.0f, 10.0f, 0.0f, version);
        const FloatImage out = noiseOf(mod, uniform(31, 7, 4, 128.0f));
        bool alphaMoved = false, colourMoved = false;
        // All four channels start at 128, so any other value in sample 3 of a pixel shows that
        // alpha was written. One moved pixel is enough to set either flag.
        for (int i = 0; i < 31 * 7; ++i) {
            alphaMoved |= out.data[i * 4 + 3] != 128.0f;
            colourMoved |= out.data[i * 4] != 128.0f;
        }
        EXPECT_TRUE(colourMoved) << version;
        EXPECT_EQ(alphaMoved, version != 1) << version;
    }
}

TEST(ImageModNoise, TonalModeKeepsWhiteWhite)
{
    // White is 1 once divided by 255, and 1 to any power is 1, so the tonal exponent cannot move
    // it however strong the grain is.
    ImageModNoise mod(100.0f, 0.0f, 0.0f, 1);
    ByteImage image(12, 5, 3);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = 255;
    mod.render8(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_EQ(image.data[i], 255) << i;
}

TEST(ImageModNoise, TheContextIntegerMovesThePattern)
{
    const FloatImage input = toFloat(randomByteImage(20, 6, 3, 2));
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(70.0f, 20.0f, 0.0f, version);
        ApplyContext zero, one;
        one.contextValue = 1;
        // A null context has to act like a context whose integer is 0.
        EXPECT_TRUE(sameSamples(noiseOf(mod, input, &zero), noiseOf(mod, input))) << version;
        // One unit of the integer moves the pattern by 50 x 50 = 2500 before the factor q, about
        // 2030 noise units at Scale 20.
        EXPECT_FALSE(sameSamples(noiseOf(mod, input, &zero), noiseOf(mod, input, &one))) << version;
    }
}

TEST(ImageModNoise, AdditiveGrainFollowsTheFormula)
{
    // One pixel at the frame's origin, mode 4: the fractal value at (base, 10000).
    const float amount = 40.0f, scale = 20.0f, offset = 2.0f;
    ImageModNoise mod(amount, scale, offset, 4);
    FloatImage image = uniform(1, 1, 3, 100.0f);
    mod.renderFloat(image, nullptr);
    // Scale 20 gives inner = 0.12 + 0.4 = 0.52, and q = (1 / 0.52 - 1)^2.6, about 0.812.
    const float inner = float(double(scale) * 0.006 + 0.4);
    const float q = std::pow(float(1.0 / double(inner) - 1.0), 2.6f);
    // The offset of 2 moves the pattern by -100 q, about -81, and Scale adds 20000, so base is
    // near 29919. The pixel's own position adds nothing, since it is at column 0 and row 0.
    const float base = (0.0f - offset * 50.0f) * q + 10000.0f + scale * 1000.0f;
    const float g = fractalNoise2D(base, 10000.0f, 4, 1.137f, 0.7f);
    // Level 100 is 27.5 from the middle, about 0.216 of the way to black, so the weight is sqrt(1
    // - 0.151), about 0.92.
    const float weight = std::sqrt(1.0f - std::fabs((100.0f - 127.5f) * 0.007843138f) * 0.7f);
    EXPECT_FLOAT_EQ(image.data[0], 100.0f + g * weight * amount * amount * 0.0001f * 255.0f);
}

TEST(ImageModNoise, AFourthChoiceEntrySetsTheMode)
{
    ImageModNoise mod(60.0f, 20.0f, 0.0f, 1);
    GrowStringArray options;
    options.push(GrowString("one"));
    options.push(GrowString("two"));
    options.push(GrowString("three"));
    options.push(GrowString("four"));
    ModParameter method{GrowString("Method"), true};
    // The choice index counts from 0 and the modes from 1, so index 2 selects mode 3, whatever
    // version the effect was built with.
    method.value = new ImageModVariableDataChoice(options, 2);
    mod.addParameter(method);
    EXPECT_EQ(mod.noiseMode(), 3);
    ImageModNoise three(60.0f, 20.0f, 0.0f, 3);
    const FloatImage input = toFloat(randomByteImage(8, 8, 3, 5));
    EXPECT_TRUE(sameSamples(noiseOf(mod, input), noiseOf(three, input)));
    // A fourth entry that holds no choice gives mode 1.
    ImageModNoise plain(60.0f, 20.0f, 0.0f, 4);
    // Version 4 is used here so that a result of 1 cannot come from the version.
    plain.addParameter(ModParameter{GrowString("Other"), true});
    EXPECT_EQ(plain.noiseMode(), 1);
}

TEST(ImageModNoise, RegionsOfTheFrameMatchTheWholeFrame)
{
    const FloatImage whole = toFloat(randomByteImage(40, 20, 3, 6));
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(70.0f, 30.0f, 0.0f, version);
        // The step between noise points is divided by the frame's width. Without a geometry the
        // cut-out would use its own 15 columns instead of 40 and get a coarser pattern.
        RenderGeometry g;
        g.outputWidth = 40;
        g.outputHeight = 20;
        ApplyContext c;
        c.geometry = &g;
        const FloatImage full = noiseOf(mod, whole, &c);
        FloatImage part = regionOf(whole, 20, 9, 15, 8);
        // The context points at g, so changing g here also changes what the next render sees. The
        // full render must therefore come first, with the region still at its default.
        g.regionX = 20;
        g.regionY = 9;
        mod.renderFloat(part, &c);
        EXPECT_TRUE(sameSamples(part, regionOf(full, 20, 9, 15, 8))) << version;
    }
}

TEST(ImageModNoise, TwinsAgreeUpToTruncation)
{
    const ByteImage input = randomByteImage(21, 13, 4, 9);
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(90.0f, 15.0f, 1.0f, version);
        ByteImage b(input);
        mod.render8(b, nullptr);
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        // The bound is strict: the 8-bit render may lose the fraction of a level but never a whole
        // one.
        EXPECT_LT(largestTwinGap(b, f), 1.0f) << version;
    }
}

// The grain written out pixel by pixel, one valueNoise2D per octave, as the effect's formula
// reads: the render must give every sample of it bit for bit.
template <typename T>
void noiseByHand(ImageBuffer<T>& image, float amount, float scale, float offset, int mode, int64_t x0, int64_t y0,
                 int frameWidth, int64_t n)
{
    // Scale is held to 0..100, so the 140 used below must render like 100. The comparisons are
    // written so that NaN becomes 0.
    scale = scale > 0.0f ? (scale < 100.0f ? scale : 100.0f) : 0.0f;
    const float inner = float(double(scale) * 0.006 + 0.4);
    const float q = std::pow(float(1.0 / double(inner) - 1.0), 2.6f);
    // The pattern is sized relative to the frame and not to the image at hand: 1000 q noise units
    // span the full width.
    const float f = 1000.0f * q / float(frameWidth);
    const float shifted = (float(n * 50) * 50.0f - offset * 50.0f) * q + 10000.0f;
    // Any mode outside 2..4 takes the tonal path, which has three octaves instead of four and its
    // own lacunarity and gain.
    const bool additive = mode >= 2 && mode <= 4;
    const int octaves = additive ? 4 : 3;
    const float lacunarity = additive ? 1.137f : 1.33f, gain = additive ? 0.7f : 0.6f;
    const float b = additive ? shifted + scale * 1000.0f : shifted;
    const int channels = image.fPixelWidth;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            T* p = image.pixelAt(x, y);
            // The position in the frame is summed as integers before it becomes a float. The
            // absolute value mirrors the pattern at zero when a large offset pushes the coordinate
            // below it.
            const float X = std::fabs(float(int64_t(x) + x0) * f + b);
            const float Y = std::fabs(float(int64_t(y) + y0) * f + 10000.0f);
            float sum = 0.0f, total = 0.0f;
            for (int k = 0; k < octaves; ++k) {
                const float frequency = std::pow(lacunarity, float(k));
                const float weight = std::pow(gain, float(k));
                sum += valueNoise2D(X * frequency, Y * frequency) * weight;
                total += weight;
            }
            // The luma is read before any channel is written, as the loops below overwrite the
            // pixel in place.
            const float l = pixelLuma(p, channels);
            if (additive) {
                const float away = std::fabs((l - 127.5f) * 0.007843138f);
                // Only the additive modes divide by the weights' total, 1 + 0.7 + 0.49 + 0.343 =
                // 2.533. The tonal mode uses the plain sum and limits it to -1..1.
                const float mean = sum / total;
                float g, weight;
                if (mode == 2) {
                    g = mean < -1.0f ? -1.0f : (mean > 1.0f ? 1.0f : mean);
                    // At black and white, away is about 1 and may round to just above it. The
                    // limit at 0 keeps pow from taking a negative base, which would give NaN.
                    const float w = 1.0f - away;
                    weight = std::pow(w > 0.0f ? w : 0.0f, 0.34f);
                } else {
                    // The sign is taken out before the power and put back after it, because a
                    // negative base with the exponent 1.35 gives NaN.
                    g = mean > 0.0f ? std::pow(mean, 1.35f) : -std::pow(-mean, 1.35f);
                    const float w = 1.0f - away * 0.7f;
                    weight = std::sqrt(w > 0.0f ? w : 0.0f);
                }
                // Amount acts by its square: 100 gives a factor of 1 and 25 gives 0.0625. The same
                // value is added to all channels, alpha included.
                const float add = g * weight * (amount * amount * 0.0001f) * 255.0f;
                for (int k = 0; k < channels; ++k)
                    storeSample(p[k], clampSample(float(p[k]) + add));
                continue;
            }
            const float a = amount * 0.01f;
            const float strength = std::pow(a > 0.0f ? a : 0.0f, 1.4f);
            const float g = sum < -1.0f ? -1.0f : (sum > 1.0f ? 1.0f : sum);
            const float dark = 255.0f - clampSample(l);
            // 255 x 255 x 1.5378702e-05 is 1, so shadow runs from 0.3 on white to 1 on black and
            // the grain is strongest in dark areas. The factor 0.7 is a double, so the last steps
            // are done in double and rounded once.
            const float shadow = float(dark * dark * 1.5378702e-05f * 0.7 + 0.3);
            const float m0 = shadow * (g * strength) + 1.0f;
            const float m = m0 > 0.0f ? m0 : 0.0f;
            // Above 1 the multiplier lowers the exponent and lightens the pixel, below 1 it raises
            // it and darkens: 1.3 gives 0.7, and 0.7 gives about 1.43. A multiplier of 0 gives an
            // infinite exponent.
            const float e = m >= 1.0f ? 2.0f - m : 1.0f / m;
            // Running over colorChannels instead of channels leaves alpha alone in the tonal mode.
            for (int k = 0; k < image.colorChannels; ++k) {
                float u;
                if constexpr (std::is_same_v<T, uint8_t>)
                    u = float(p[k] / 255.0);
                else
                    u = p[k] / 255.0f;
                // Negative samples and NaN both become 0 here. On the next line a sample above 1
                // is held to 1 only where the exponent would push it further up.
                u = u > 0.0f ? u : 0.0f;
                storeSample(p[k], std::pow(e > 1.0f && u > 1.0f ? 1.0f : u, e) * 255.0f);
            }
        }
}

// Samples a photo never holds beside ordinary ones: NaN, infinities, negatives, values above
// 255, denormals, 0 and 255, on every channel; the rest fractions a little outside 0..255.
FloatImage awkwardPicture(int width, int height, int channels)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float levels[] = {0.0f, 255.0f, 127.5f, 1e-40f, -1e-40f, -3.0f, 262.0f, 1e6f, inf, -inf, std::nanf(""),
                            0.5f, 254.9f, -0.0f};
    const int count = int(sizeof(levels) / sizeof(levels[0]));
    FloatImage image(width, height, channels);
    uint32_t state = 77;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top four bits choose the kind of sample, so 3 of 16 states take one of the listed
        // levels. The others give a fraction from -5 to about 260.
        image.data[i] = (state >> 28) < 3 ? levels[(state >> 8) % count] : float(state >> 8) * (265.0f / 16777216.0f) - 5.0f;
    }
    return image;
}

// Whole levels 0 … 255 as a photo from an 8-bit file holds them, -0 among them; with
// oneFraction, every third row also holds one sample between two levels.
FloatImage levelPicture(int width, int height, int channels, bool oneFraction)
{
    FloatImage image(width, height, channels);
    uint32_t state = 5;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = (state >> 27) == 0 ? -0.0f : float(state >> 24);
    }
    // The fraction's place moves along the row with y, from sample 0 in row 0 to sample 15 in row
    // 3, so it does not stay in one lane or channel.
    if (oneFraction)
        for (int y = 0; y < height; y += 3)
            image.row(y)[(y * 5) % (width * channels)] = 100.25f;
    return image;
}

// A black and white picture: every pixel's colour samples one value (awkward ones and, with
// levels, whole levels), but for one pixel in every fourth row whose blue differs, one in every
// fourth row after the second whose green is -0 beside a red and blue of +0 (which are not the
// same bits), and one in every fourth row after the third whose green differs.
FloatImage greyPicture(int width, int height, int channels, bool levels)
{
    FloatImage image = levels ? levelPicture(width, height, channels, false) : awkwardPicture(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float* p = image.pixelAt(x, y);
            // Sample 3, where there is one, keeps its own value, so alpha still varies. The
            // picture needs at least three channels.
            p[1] = p[2] = p[0];
        }
    for (int y = 0; y < height; y += 4) {
        float* odd = image.pixelAt((y * 7) % width, y);
        // Choosing between 17 and 18 makes blue differ from red whatever red holds, NaN included.
        odd[2] = odd[0] == 17.0f ? 18.0f : 17.0f;
        // The height checks keep the rows below inside a picture whose height is not a multiple of
        // 4. Row y + 1 of each group gets no odd pixel and stays grey throughout.
        if (y + 2 < height) {
            float* zeros = image.pixelAt((y * 3 + 1) % width, y + 2);
            zeros[0] = zeros[2] = 0.0f;
            // -0 and +0 compare equal, so only a check of the bits can tell this pixel from a grey
            // one.
            zeros[1] = -0.0f;
        }
        if (y + 3 < height) {
            float* green = image.pixelAt((y * 5 + 3) % width, y + 3);
            green[1] = green[0] == 17.0f ? 18.0f : 17.0f;
        }
    }
    return image;
}

TEST(ImageModNoise, RendersBitForBitTheWrittenArithmetic)
{
    // Tall enough for many row blocks and many lattice rows; a region inside a wider frame.
    const FloatImage floats[] = {awkwardPicture(37, 97, 4), awkwardPicture(29, 61, 3), awkwardPicture(23, 41, 1),
                                 levelPicture(31, 53, 3, false), levelPicture(19, 47, 4, true),
                                 greyPicture(35, 57, 3, false), greyPicture(21, 43, 4, true), greyPicture(40, 9, 3, true)};
    for (const FloatImage& source : floats)
        for (const int mode : {1, 2, 3, 4})
            for (const float scale : {0.0f, 6.5f, 20.0f, 63.0f, 100.0f, 140.0f})
                for (const float amount : {25.0f, 100.0f, 7.3f})
                    for (const bool framed : {false, true}) {
                        // The framed case also sets a negative offset and a context integer of 3,
                        // so the position, the shift and the frame's width are all tested away
                        // from their plain values.
                        ImageModNoise mod(amount, scale, framed ? -2.5f : 0.0f, mode);
                        RenderGeometry g;
                        g.outputWidth = 3000;
                        g.regionX = 1211;
                        g.regionY = 430;
                        ApplyContext c;
                        c.geometry = framed ? &g : nullptr;
                        c.contextValue = framed ? 3 : 0;
                        const int64_t x0 = framed ? g.regionX : 0, y0 = framed ? g.regionY : 0;
                        // Without a geometry the image counts as the whole frame, so its own width
                        // sets the step.
                        const int frameWidth = framed ? g.outputWidth : source.width;
                        const std::string what = "mode " + std::to_string(mode) + " scale " + std::to_string(scale) +
                                                 " amount " + std::to_string(amount) + " channels " +
                                                 std::to_string(source.fPixelWidth) + (framed ? " framed" : "");
                        FloatImage byHand(source);
                        noiseByHand(byHand, amount, scale, mod.parameterAt(2)->asFloat()->value, mode, x0, y0,
                                    frameWidth, c.contextValue);
                        // Through the baseline build and, where the processor has it, the AVX2 one.
                        for (const bool baseline : {true, false}) {
                            // The optional ends with each turn of the loop, so the second turn
                            // runs with nothing forced.
                            std::optional<lanes8::BaselineForced> forced;
                            if (baseline)
                                forced.emplace();
                            // A fresh copy is needed each turn, since the render before it has
                            // overwritten its image.
                            FloatImage rendered(source);
                            mod.renderFloat(rendered, &c);
                            ASSERT_TRUE(sameSamples(rendered, byHand)) << what << (baseline ? " baseline" : "");
                        }
                        ByteImage bytes = randomByteImage(source.width, source.height, source.fPixelWidth, 5);
                        ByteImage byteHand(bytes);
                        mod.render8(bytes, &c);
                        // The 8-bit reference comes from the same template, so both sample types
                        // are held to one formula.
                        noiseByHand(byteHand, amount, scale, mod.parameterAt(2)->asFloat()->value, mode, x0, y0,
                                    frameWidth, c.contextValue);
                        ASSERT_TRUE(sameSamples(bytes, byteHand)) << what << " 8-bit";
                    }
}

TEST(ImageModNoise, EntriesAndFactory)
{
    ImageModNoise mod(10.0f, 5.0f, 3.0f, 1);
    EXPECT_STREQ(mod.name.c_str(), "Noise");
    EXPECT_STREQ(mod.label().c_str(), "Grain");
    const ImageModVariableDataFloat* offset = mod.parameterAt(2)->asFloat();
    // The maximum of 100 is not enforced, and neither is the minimum, so an offset such as the
    // -2.5 used above is kept as given.
    EXPECT_FALSE(offset->clampMinimum || offset->clampMaximum);
    EXPECT_EQ(offset->maximum, 100.0f);
    EXPECT_EQ(cloneOf(mod)->version, 1);
    // A clone keeps version 1, while createInstance starts from the defaults: version 4, Amount 25
    // and Scale 20.
    std::unique_ptr<ImageMod> fresh(ImageModNoise().createInstance());
    EXPECT_EQ(fresh->version, 4);
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 25.0f);
    EXPECT_EQ(fresh->parameterAt(1)->asFloat()->value, 20.0f);
}

} // namespace
