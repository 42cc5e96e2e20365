/*
 * Tests a blotchy colour cast by its visible properties and against a scalar spelling of its
 * arithmetic. In that spelling a two-octave noise sum becomes a weight through powerSCurve, mask
 * and Amount scale the weight, and up to three channels then move towards 255 or 0 as the colour's
 * component lies above or below 127.5. Whole renders are held to discolorByHand, and the weight
 * row alone to weightByHand. Renders work in place, so inputs are copied first. The serial switch
 * and BaselineForced affect the renders that follow, so they are set just around those they
 * concern.
 */
#include "mods/styles/ImageModDiscolor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ValueNoise.h"
#include "platform/Parallel.h"
#include "tests/mods/styles/LegacyTestSupport.h"

namespace {

using namespace tonetest;
using legacytest::regionOf;
using legacytest::uniform;

TEST(ImageModDiscolor, ScaleZeroGivesOneUniformCast)
{
    // Every pixel reads the noise at (0, 0): 1.5 x V(0, 0), about 0.096 strength per Amount.
    const float sum = 1.5f * valueNoise2D(0.0f, 0.0f);
    // The second octave doubles the coordinates, which leaves (0, 0) where it is, and counts half:
    // hence 1.5 times one noise value. Halving and adding 0.5 takes a sum in -1..1 to the curve's
    // 0..1.
    const float strength = powerSCurve(sum * 0.5f + 0.5f, 3.0f);
    EXPECT_NEAR(strength, 0.096f, 0.001f);
    ImageModDiscolor mod(0.5f, 0.0f, ColorRGBA(255.0f, 127.5f, 0.0f, 255.0f), 0.0f, 1.0f);
    FloatImage image = uniform(13, 7, 4, 100.0f);
    mod.renderFloat(image, nullptr);
    // About 0.096 x 0.5 = 0.048. As 127.5 x 0.007843138 comes to 1, red goes from 100 to about
    // 107.4 (155 x 0.048 up) and blue to about 95.2 (100 x 0.048 down).
    const float w = strength * 0.5f;
    for (int i = 0; i < 13 * 7; ++i) {
        EXPECT_FLOAT_EQ(image.data[i * 4 + 0], 100.0f + 155.0f * (w * 127.5f * 0.007843138f));
        EXPECT_EQ(image.data[i * 4 + 1], 100.0f); // a component of 127.5 leaves its channel
        EXPECT_FLOAT_EQ(image.data[i * 4 + 2], 100.0f - 100.0f * w * 127.5f * 0.007843138f);
        EXPECT_EQ(image.data[i * 4 + 3], 100.0f); // alpha untouched
    }
}

TEST(ImageModDiscolor, AmountZeroAndZeroMaskChangeNothing)
{
    const ByteImage input = randomByteImage(30, 9, 3, 4);
    ImageModDiscolor none(0.0f);
    ByteImage a(input);
    none.render8(a, nullptr);
    EXPECT_TRUE(sameSamples(a, input));
    ImageModDiscolor full(1.0f);
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    ByteImage b(input);
    full.render8(b, &context);
    EXPECT_TRUE(sameSamples(b, input));
    // Unchanged samples alone could also come from a render that did nothing; the queries show
    // that the mask was really asked.
    EXPECT_GT(mask.queries.load(), 0);
}

TEST(ImageModDiscolor, WhiteOnlyLightensBlackOnlyDarkens)
{
    const FloatImage input = toFloat(randomByteImage(60, 30, 3, 5));
    for (const bool white : {true, false}) {
        const float c = white ? 255.0f : 0.0f;
        ImageModDiscolor mod(1.0f, 0.0f, ColorRGBA(c, c, c, 255.0f), 1.0f, 1.0f);
        FloatImage image(input);
        mod.renderFloat(image, nullptr);
        // An untouched image would pass both the >= and the <= checks, so at least one sample has
        // to differ.
        bool moved = false;
        for (size_t i = 0; i < image.sampleCount(); ++i) {
            if (white)
                ASSERT_GE(image.data[i], input.data[i]);
            else
                ASSERT_LE(image.data[i], input.data[i]);
            moved |= image.data[i] != input.data[i];
        }
        EXPECT_TRUE(moved);
    }
}

TEST(ImageModDiscolor, ParallelRowsEqualASerialRun)
{
    const FloatImage input = toFloat(randomByteImage(97, 61, 4, 6));
    const ByteImage bytes = randomByteImage(97, 61, 3, 7);
    ImageModDiscolor mod(0.8f, 12.0f, ColorRGBA(255.0f, 60.0f, 200.0f, 255.0f), 1.5f, 0.7f);
    FloatImage parallel(input), serial(input);
    ByteImage parallel8(bytes), serial8(bytes);
    mod.renderFloat(parallel, nullptr);
    mod.render8(parallel8, nullptr);
    // The switch outlives this test unless it is put back. Only EXPECT checks stand in this test,
    // so nothing can return early between the two calls.
    platform::setForceSerial(true);
    mod.renderFloat(serial, nullptr);
    mod.render8(serial8, nullptr);
    platform::setForceSerial(false);
    EXPECT_TRUE(sameSamples(parallel, serial));
    EXPECT_TRUE(sameSamples(parallel8, serial8));
}

TEST(ImageModDiscolor, TheFrameSetsFrequencyAndOrigin)
{
    // A region of the frame, with a border band, shows the whole frame's blotches.
    const FloatImage whole = toFloat(randomByteImage(80, 40, 3, 8));
    ImageModDiscolor mod(1.0f, 7.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.0f, 1.0f);
    RenderGeometry g;
    g.outputWidth = 80 + 10;
    g.outputHeight = 40;
    g.borderInsets.left = 6;
    g.borderInsets.right = 4;
    g.borderInsets.top = 3;
    ApplyContext c;
    c.geometry = &g;
    FloatImage full(whole);
    mod.renderFloat(full, &c);
    FloatImage part = regionOf(whole, 33, 21, 30, 12);
    // The context holds a pointer to g, so these changes reach the next render without touching c.
    // Column 0 of the part now reads position 33 - 6 = 27, just as column 33 of the full render
    // did.
    g.regionX = 33;
    g.regionY = 21;
    mod.renderFloat(part, &c);
    EXPECT_TRUE(sameSamples(part, regionOf(full, 33, 21, 30, 12)));
    // Without geometry the image's own width gives the frequency: a different pattern.
    FloatImage plain(whole);
    // The frame less its insets is 90 - 4 - 6 = 80 wide, the same as the image, so here the two
    // patterns part by their origin: with geometry, pixel (0, 0) stands at (-6, -3) before the
    // Offset comes in.
    mod.renderFloat(plain, nullptr);
    EXPECT_FALSE(sameSamples(plain, full));
}

TEST(ImageModDiscolor, ScaleTwoStaysFinite)
{
    // Scale and stretch of 2 are where the ramp 1 / (2 - v) would divide by zero.
    ImageModDiscolor mod(1.0f, 0.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 2.0f, 2.0f);
    FloatImage image = toFloat(randomByteImage(25, 25, 3, 9));
    mod.renderFloat(image, nullptr);
    // NaN fails both comparisons, so this catches it along with infinities and samples out of
    // range.
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f) << i;
}

TEST(ImageModDiscolor, TwinsAgreeUpToTruncation)
{
    const ByteImage input = randomByteImage(41, 23, 4, 10);
    ImageModDiscolor mod(0.9f, 3.0f, ColorRGBA(230.0f, 20.0f, 140.0f, 255.0f), 1.2f, 1.0f);
    ByteImage b(input);
    mod.render8(b, nullptr);
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    // Cutting a float to a byte loses less than 1, so a gap of 1 or more would mean that the twins
    // computed different values.
    EXPECT_LT(largestTwinGap(b, f), 1.0f);
}

// The blotches written out pixel by pixel, two valueNoise2D octaves and the S-curve per pixel,
// as the effect's formula reads: the render must give every sample of it bit for bit.
float rampByHand(float v)
{
    // Keeps the division below finite: 1 / (2 - 1.9999) is about 10000.
    if (v == 2.0f)
        v = 1.9999f;
    // Up to 1 the value passes straight through; above it climbs steeply, 1.5 giving 2 and 1.9
    // giving 10. Both branches give 1 at v = 1, so there is no jump.
    return v > 1.0f ? 1.0f / (2.0f - v) : v;
}

// Edits the image in place. T chooses between byte and float arithmetic, g and mask may each be
// null, and colour must hold three floats.
template <typename T>
void discolorByHand(ImageBuffer<T>& image, float amount, float offset, const float* colour, float scale, float stretch,
                    const RenderGeometry* g, const ImageModSelector* mask)
{
    int64_t frameWidth = image.width, regionX = 0;
    int32_t regionY = 0;
    if (g) {
        // Widened to 64 bits before subtracting, so the insets cannot overflow. With the frame of
        // the bit-for-bit test below this gives 400 - 4 - 6 = 390 for the width, 133 - 6 = 127 for
        // regionX and 2100 - 3 = 2097 for regionY.
        frameWidth = int64_t(g->outputWidth) - g->borderInsets.right - g->borderInsets.left;
        regionX = int64_t(g->regionX) - g->borderInsets.left;
        regionY = g->regionY - g->borderInsets.top;
    }
    const float W = float(frameWidth);
    // The quotient is taken in double and rounded to float once, before the ramp multiplies it;
    // another order could change the last bit. At scale 1 the noise coordinate grows by 1.35 over
    // the frame's width, whatever that width is.
    const float frequency = float(1.35 / double(W)) * rampByHand(scale);
    const float shift = float(-(double(offset) + 144.0) * 0.03);
    // The cast to int64_t cuts the origin to whole pixels, towards zero. Offset 0 gives a shift of
    // -4.32, so with W = 80 and regionX = -6 the origin is -345.6 - 6 = -351.6, cut to -351.
    const float offsetX = float(int64_t(double(shift * W + float(regionX))));
    const float stretchFactor = rampByHand(stretch);
    const int channels = image.fPixelWidth;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            T* p = image.pixelAt(x, y);
            const float ny = std::fabs(float(int64_t(y) + regionY) * frequency * stretchFactor);
            // The absolute value mirrors the pattern about coordinate 0. Offset -129.2 with W = 83
            // gives an origin of -36, so the fold falls inside the image, at x = 36.
            const float nx = std::fabs((float(x) + offsetX) * frequency);
            const float sum = valueNoise2D(nx, ny) + 0.5f * valueNoise2D(2.0f * nx, 2.0f * ny);
            float w = 0.0f;
            // Negated so that a NaN sum enters the branch, where the failed sum < 1 test turns it
            // into 1. Writing sum >= -1.0f instead would give NaN a weight of 0.
            if (!(sum < -1.0f))
                w = powerSCurve((sum < 1.0f ? sum : 1.0f) * 0.5f + 0.5f, 3.0f);
            if (mask)
                w *= tone::maskValue(mask, image, x, y, g);
            w *= amount;
            // A skipped pixel keeps its samples exactly, without a pass through clampSample, which
            // matters for float samples outside the usual range.
            if (w == 0.0f)
                continue;
            // Alpha is left out, and an image of one channel uses the first colour component
            // alone.
            for (int k = 0; k < std::min(channels, 3); ++k) {
                const float c = colour[k], v = float(p[k]);
                float out;
                // A component of exactly 127.5 takes the other branch, where the factor 127.5 - c
                // is 0. For c = 200 the lift is w x 72.5 x 0.007843138, about 0.57 w.
                if (c > 127.5f) {
                    const float lift = w * (c - 127.5f) * 0.007843138f;
                    // Bytes blend in double and round to float once; floats stay in float
                    // throughout. Merging the two forms would change low bits and, near a whole
                    // number, the stored byte.
                    if constexpr (std::is_same_v<T, uint8_t>)
                        out = float(v + (255.0 - v) * double(lift));
                    else
                        out = v + (255.0f - v) * lift;
                } else {
                    out = v - v * w * (127.5f - c) * 0.007843138f;
                }
                storeSample(p[k], clampSample(out));
            }
        }
}

TEST(ImageModDiscolor, RendersBitForBitTheWrittenArithmetic)
{
    struct Case {
        float amount, offset, scale, stretch;
        float colour[3];
    };
    // Between them the cases reach scale and stretch 2, scale 0, an offset that puts the fold
    // inside the image, one far out, and components on 127.5 and just below it.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, {255.0f, 127.0f, 0.0f}},      {0.37f, 12.0f, 2.0f, 2.0f, {127.5f, 200.0f, 30.0f}},
        {1.0f, -129.2f, 1.5f, 0.3f, {0.0f, 255.0f, 128.0f}},   {0.8f, 3.0f, 0.0f, 1.0f, {255.0f, 60.0f, 200.0f}},
        {1.0f, 5000.0f, 1.9f, 1.6f, {10.0f, 127.4f, 250.0f}}, {0.5f, -3.5f, 0.4f, 2.0f, {255.0f, 255.0f, 255.0f}},
    };
    // The widths 83, 47 and 31 leave 3, 7 and 7 pixels over after groups of eight.
    const FloatImage floats[] = {toFloat(randomByteImage(83, 71, 4, 11)), toFloat(randomByteImage(47, 53, 3, 12)),
                                 toFloat(randomByteImage(31, 29, 1, 13))};
    const float inf = std::numeric_limits<float>::infinity();
    const float awkward[] = {std::nanf(""), inf, -4.0f, 300.0f, 1e-40f, 0.0f, -0.0f, -inf};
    const size_t kinds = sizeof(awkward) / sizeof(awkward[0]);
    // The rows of eight pixels where the processor has AVX2, and the baseline rows.
    for (const bool baseline : {false, true})
        for (const Case& c : cases)
            for (const FloatImage& clean : floats)
                for (const bool framed : {false, true})
                    for (const bool masked : {false, true}) {
                        std::optional<lanes8::BaselineForced> forced;
                        if (baseline)
                            forced.emplace();
                        FloatImage source(clean);
                        // A step of 7 shares no factor with 3 or 4, so the awkward values fall on
                        // each channel in turn, alpha included.
                        for (size_t i = 0; i < source.sampleCount(); i += 7)
                            source.data[i] = awkward[(i / 7) % kinds];
                        ImageModDiscolor mod(c.amount, c.offset, ColorRGBA(c.colour[0], c.colour[1], c.colour[2], 255.0f),
                                             c.scale, c.stretch);
                        RenderGeometry g;
                        g.outputWidth = 400;
                        g.borderInsets.left = 6;
                        g.borderInsets.right = 4;
                        g.borderInsets.top = 3;
                        g.regionX = 133;
                        g.regionY = 2100;
                        TestMask mask;
                        // Gives weights from 0 to 1 in tenths that change from pixel to pixel; the
                        // zeros exercise the skip of unweighted pixels beside weighted ones.
                        mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 11) * 0.1f; };
                        ApplyContext context;
                        context.geometry = framed ? &g : nullptr;
                        context.mask = masked ? &mask : nullptr;
                        const std::string what = "offset " + std::to_string(c.offset) + " scale " +
                                                 std::to_string(c.scale) + " channels " +
                                                 std::to_string(source.fPixelWidth) + (framed ? " framed" : "") +
                                                 (masked ? " masked" : "") + (baseline ? ", baseline" : "");
                        FloatImage rendered(source), byHand(source);
                        mod.renderFloat(rendered, &context);
                        discolorByHand(byHand, c.amount, c.offset, c.colour, c.scale, c.stretch, context.geometry,
                                       context.mask);
                        ASSERT_TRUE(sameSamples(rendered, byHand)) << what;
                        // Fresh random bytes of the same shape, as the awkward float values have
                        // no byte form.
                        ByteImage bytes = randomByteImage(source.width, source.height, source.fPixelWidth, 14);
                        ByteImage byteHand(bytes);
                        mod.render8(bytes, &context);
                        discolorByHand(byteHand, c.amount, c.offset, c.colour, c.scale, c.stretch, context.geometry,
                                       context.mask);
                        ASSERT_TRUE(sameSamples(bytes, byteHand)) << what << " 8-bit";
                    }
}

// A blotch weight as written: none below -1, else the S-curve of exponent 3 through the
// library's pow at min(sum, 1) / 2 + 1 / 2.
float weightByHand(float sum)
{
    // A sum of exactly -1 still goes through the curve, with argument 0; -0.4 gives the argument
    // 0.3, and 3, infinity and NaN all give 1.
    return sum < -1.0f ? 0.0f : powerSCurve((sum < 1.0f ? sum : 1.0f) * 0.5f + 0.5f, 3.0f);
}

// Noise sums of every kind: not numbers, infinities, signed zeros, subnormals, the ends -1
// and 1 and their neighbours, those putting the S-curve's argument on 0.5 or either side of
// it, beyond the range both ways, and a dense sweep of -1.5..1.5 (about one sum in ten there
// has a cube the lanes leave to pow).
std::vector<float> awkwardSums()
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The argument sum / 2 + 1 / 2 is rounded to float: -0x1p-24 lands on the float just below
    // 0.5, while 0x1p-24 falls half a step above and rounds back to 0.5.
    std::vector<float> sums = {nan, -nan, inf, -inf, 0.0f, -0.0f, tiny, -tiny, 1e-40f, -1e-40f,
                               std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(),
                               -1.0f, std::nextafter(-1.0f, -2.0f), std::nextafter(-1.0f, 0.0f),
                               1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f),
                               0x1p-24f, -0x1p-24f, 0x1p-25f, -0x1p-25f, -0x1p-23f, 0.5f, -0.5f,
                               3.0f, -3.0f, 1e30f, -1e30f, std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max()};
    // Each sum is worked out from i instead of by repeated adding, so rounding errors do not pile
    // up over the 300001 steps.
    for (int i = 0; i <= 300000; ++i)
        sums.push_back(-1.5f + float(i) * 1e-5f);
    uint32_t state = 99;
    for (int i = 0; i < 100000; ++i) {
        // Unsigned arithmetic wraps by definition, and the fixed start value makes each run give
        // the same sums. The top 24 bits fit a float exactly and are scaled to -1 up to just under
        // 1.
        state = state * 1664525u + 1013904223u;
        sums.push_back(float(state >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }
    return sums;
}

TEST(ImageModDiscolor, BlotchWeightsAreTheWrittenCurveBitForBit)
{
    const std::vector<float> all = awkwardSums();
    // The eight-lane form where the processor has AVX2 and the four-lane one, from a start off
    // the vector alignment and over widths with every kind of tail.
    for (const bool baseline : {false, true}) {
        std::optional<lanes8::BaselineForced> forced;
        if (baseline)
            forced.emplace();
        for (const size_t start : {size_t(0), size_t(3)}) {
            const int width = int(all.size() - start);
            // One element longer than the sums, so that weights[width] exists even from start 0
            // and can show a write past the end.
            std::vector<float> weights(all.size() + 1, -7.0f);
            // Only the input pointer moves with start; the weights are written from the front of
            // their vector.
            ImageModDiscolor::blotchWeightRow(all.data() + start, weights.data(), width);
            size_t slips = 0;
            for (int x = 0; x < width; ++x) {
                const float expected = weightByHand(all[start + size_t(x)]);
                if (!sameBitsOrNaN(weights[size_t(x)], expected) && slips++ < 5)
                    ADD_FAILURE() << "sum " << all[start + size_t(x)] << " weighs " << weights[size_t(x)]
                                  << " instead of " << expected << (baseline ? ", four lanes" : "");
            }
            EXPECT_EQ(slips, 0u);
            EXPECT_EQ(weights[size_t(width)], -7.0f); // nothing written past the row
        }
        // Width 0 must write nothing, and widths up to 19 cover none, one and two groups of eight
        // with their tails. The head of the list holds the NaNs, infinities and subnormals, so
        // these reach the tail code too.
        for (int width = 0; width <= 19; ++width) {
            std::vector<float> weights(size_t(width) + 1, -7.0f);
            ImageModDiscolor::blotchWeightRow(all.data(), weights.data(), width);
            for (int x = 0; x < width; ++x)
                EXPECT_TRUE(sameBitsOrNaN(weights[size_t(x)], weightByHand(all[size_t(x)])))
                    << "width " << width << " sum " << all[size_t(x)] << (baseline ? ", four lanes" : "");
            EXPECT_EQ(weights[size_t(width)], -7.0f) << "width " << width;
        }
    }
}

TEST(ImageModDiscolor, EntriesAndFactory)
{
    ImageModDiscolor mod;
    EXPECT_STREQ(mod.name.c_str(), "Discolor");
    EXPECT_STREQ(mod.label().c_str(), "Discolor");
    // Stops the test on another count, since parameters up to index 4 are read below.
    ASSERT_EQ(mod.parameterCount(), 5);
    EXPECT_FALSE(mod.parameterAt(1)->asFloat()->clampMaximum);
    EXPECT_FALSE(mod.parameterAt(3)->visible);
    EXPECT_FALSE(mod.parameterAt(4)->visible);
    EXPECT_EQ(mod.parameterAt(2)->asColor()->color, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f));
}

} // namespace
