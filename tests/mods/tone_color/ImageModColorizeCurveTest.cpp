#include "mods/tone_color/ImageModColorizeCurve.h"

#include <gtest/gtest.h>

#include <optional>

#include "mods/tone_color/ColorMethods.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModColorizeCurve, DefaultCurveKeepsBlackAndWhiteAndTintsMidtonesGently)
{
    std::unique_ptr<ImageMod> mod(ImageModColorizeCurve().createInstance());
    ByteImage image = pixels8({{0, 0, 0}, {255, 255, 255}, {128, 128, 128}});
    mod->render8(image, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(image.data[k], 0);
        EXPECT_EQ(image.data[3 + k], 255);
    }
    // Mid grey gets the colour (127, 63, 0) at a small strength: red up, blue down.
    EXPECT_GT(image.data[6], 128);
    EXPECT_LT(image.data[8], 128);
    EXPECT_LE(image.data[6] - 128, int(0.2f * 127.0f)); // the cast of (127,63,0) moves red by < 0.2 x 64
}

TEST(ImageModColorizeCurve, BelowTheMiddleLineTheComplementGoesIn)
{
    // Curve at 0: strength -1 everywhere.
    ImageModColorizeCurve tint(1.0f, Curve("0 0 1 0"), ColorRGBA(255, 0, 0, 255), ColorMethodTint, 2);
    ByteImage image = pixels8({{10, 20, 30}});
    tint.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0);
    EXPECT_EQ(image.data[1], 255);
    EXPECT_EQ(image.data[2], 255);

    // Color Balance subtracts the colour itself instead.
    ImageModColorizeCurve balance(1.0f, Curve("0 0 1 0"), ColorRGBA(50, 0, 20, 255), ColorMethodColorBalance, 2);
    ByteImage b = pixels8({{100, 100, 100}});
    balance.render8(b, nullptr);
    EXPECT_EQ(b.data[0], 50);
    EXPECT_EQ(b.data[1], 100);
    EXPECT_EQ(b.data[2], 80);
}

TEST(ImageModColorizeCurve, MaskScalesTheStrength)
{
    ImageModColorizeCurve mod(1.0f, Curve("0 1 1 1"), ColorRGBA(255, 0, 0, 255), ColorMethodTint, 2);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage f = toFloat(pixels8({{55, 100, 200}}));
    mod.renderFloat(f, &context);
    EXPECT_NEAR(f.data[0], 155.0f, 1e-3f);
    EXPECT_NEAR(f.data[1], 50.0f, 1e-3f);
    EXPECT_NEAR(f.data[2], 100.0f, 1e-3f);
}

TEST(ImageModColorizeCurve, AccessorsEntriesAndFactory)
{
    ImageModColorizeCurve mod(0.4f, Curve("0 .5 1 .5"), ColorRGBA(1, 2, 3, 255), 5, 7);
    EXPECT_EQ(mod.amountParameter(), mod.parameterAt(2));
    EXPECT_EQ(mod.colorParameter(), mod.parameterAt(1));
    EXPECT_EQ(mod.colorMethodParameter(), mod.parameterAt(3));
    EXPECT_FALSE(mod.parameterAt(2)->visible);
    EXPECT_EQ(mod.parameterAt(0)->controlStyle, 8);
    EXPECT_STREQ(mod.parameterAt(0)->caption().c_str(), "Affected Brightness");
    EXPECT_EQ(mod.parameterAt(3)->asChoice()->selectedIndex, 5);
    EXPECT_EQ(mod.version, 7);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 7);
    EXPECT_EQ(fresh->parameterAt(2)->asFloat()->value, 1.0f);
    EXPECT_EQ(fresh->parameterAt(1)->asColor()->color, ColorRGBA(127, 63, 0, 255));
    EXPECT_STREQ(mod.label().c_str(), "Coloring Curve");
    EXPECT_EQ(mod.animators.count, 3);
}

TEST(ImageModColorizeNoCurve, TintWithRedAtFullAmountMakesEveryPixelRed)
{
    ImageModColorizeNoCurve mod(1.0f, ColorRGBA(255, 0, 0, 255), ColorMethodTint);
    const ByteImage input = randomByteImage(12, 5, 4, 6);
    ByteImage image(input);
    mod.render8(image, nullptr);
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    for (size_t i = 0; i < input.sampleCount(); i += 4) {
        ASSERT_EQ(image.data[i], 255);
        ASSERT_EQ(image.data[i + 1], 0);
        ASSERT_EQ(image.data[i + 2], 0);
        ASSERT_EQ(image.data[i + 3], input.data[i + 3]);
        ASSERT_EQ(f.data[i], 255.0f);
        ASSERT_EQ(f.data[i + 1], 0.0f);
    }
}

TEST(ImageModColorizeNoCurve, AFreshCloneRendersFromItsOwnEntries)
{
    ImageModColorizeNoCurve mod(0.8f, ColorRGBA(0, 0, 255, 255), ColorMethodTint);
    std::unique_ptr<ImageMod> clone = cloneOf(mod);
    const ByteImage input = randomByteImage(9, 3, 3, 4);
    ByteImage a(input), b(input);
    mod.render8(a, nullptr);
    clone->render8(b, nullptr);
    EXPECT_TRUE(sameSamples(a, b));
    EXPECT_FALSE(sameSamples(a, input));
    EXPECT_STREQ(mod.label().c_str(), "Coloring");
    EXPECT_EQ(mod.parameterAt(2)->asChoice()->optionGroups.items[0].count, 8);
}

// Float pixels of three or four channels under "Colorize" and "Color Balance" run eight at a
// time in the AVX2 rows, four at a time in the baseline rows, without a mask; each must keep
// the bits of the written form: the luma in double taken as a float, its curve value turned
// into the strength 2 Amount (h - 0.5), the colour or its complement by the strength's sign
// (Color Balance always the colour), then the method's products, sums and 0..255 limits, for
// awkward samples in any lane (grey pixels whose scaled luma is just below 1 among them) and in
// the pixels left over at the end of a row.
TEST(ImageModColorizeCurve, FloatColorizeAndBalanceRenderBitForBitTheWrittenArithmetic)
{
    const auto held = [](float v) {
        const float low = v > 0.0f ? v : 0.0f;
        return low < 255.0f ? low : 255.0f;
    };
    const Curve region("0 .5 .3 .9 .62 .1 1 .5");
    // A colour whose three components, and its complement's, sum to another float in another
    // order.
    const ColorRGBA colour(200.6055f, 99.515f, 3.5485f, 255.0f);
    const float direct[3] = {200.6055f, 99.515f, 3.5485f};
    const float complement[3] = {255.0f - 200.6055f, 255.0f - 99.515f, 255.0f - 3.5485f};
    const std::vector<float> edge = unitEdgeSamples([](float v) { return v * 0.003921569f; });
    // Pixels whose luma sum, taken in another order, rounds to another float: about one pixel
    // in 16000 of random ones.
    std::vector<float> reordered;
    for (uint32_t state = 99; reordered.size() < 3 * 48;) {
        float v[3];
        for (float& c : v) {
            state = state * 1664525u + 1013904223u;
            c = float(state >> 8) * (275.0f / 16777216.0f) - 10.0f;
        }
        const double r = 0.299 * double(v[0]), g = 0.587 * double(v[1]), b = 0.114 * double(v[2]);
        if (float((r + g) + b) != float(r + (g + b)) || float((r + g) + b) != float((r + b) + g))
            reordered.insert(reordered.end(), v, v + 3);
    }
    for (const bool wide : {true, false})
    for (const int method : {int(ColorMethodColorize), int(ColorMethodColorBalance)})
        for (const float amount : {1.0f, 0.37f, 0.81f})
            for (const int channels : {3, 4}) {
                std::optional<lanes8::BaselineForced> baseline;
                if (!wide)
                    baseline.emplace();
                ImageModColorizeCurve mod(amount, region, colour, method, 2);
                FloatImage source = awkwardSampleImage(37, 181, channels);
                std::vector<float> greys;
                for (const float v : edge)
                    greys.insert(greys.end(), size_t(channels), v);
                placeSamples(source, greys, size_t(channels) * 2001);
                for (size_t k = 0; k < reordered.size() / 3; ++k)
                    placeSamples(source, {reordered[3 * k], reordered[3 * k + 1], reordered[3 * k + 2]},
                                 size_t(channels) * (2101 + k));
                FloatImage rendered(source), byHand(source);
                mod.renderFloat(rendered, nullptr);
                for (size_t i = 0; i < byHand.sampleCount(); i += size_t(channels)) {
                    float* p = byHand.data + i;
                    const float l = float(0.299 * double(p[0]) + 0.587 * double(p[1]) + 0.114 * double(p[2]));
                    const float s = 2.0f * amount * (region.valueAt(l * 0.003921569f) - 0.5f);
                    const bool towards = s > 0.0f || method == ColorMethodColorBalance;
                    const float* k = towards ? direct : complement;
                    const float x = towards ? s : -s;
                    const float mean = (k[0] + k[1] + k[2]) * 0.33333334f;
                    for (int c = 0; c < 3; ++c)
                        p[c] = method == ColorMethodColorBalance ? held(p[c] + x * k[c]) : held(p[c] + (k[c] - mean) * x);
                }
                size_t slips = 0;
                for (size_t i = 0; i < source.sampleCount(); ++i)
                    if (!sameBitsOrNaN(byHand.data[i], rendered.data[i]) && slips++ < 5)
                        ADD_FAILURE() << "sample " << i << " = " << source.data[i] << ": " << rendered.data[i]
                                      << " instead of " << byHand.data[i] << " (method " << method << ", amount "
                                      << amount << ", " << channels << " channels, "
                                      << (wide ? "AVX2" : "baseline") << " rows)";
                EXPECT_EQ(slips, 0u);
                EXPECT_FALSE(sameSamples(rendered, source));
            }
}

// The "Color Filter" method written out pixel by pixel: the strength 2 Amount (h - 0.5) from
// the luma's curve value, the colour where it is above 0 and the complement with the negated
// strength otherwise, nothing at all for a strength of zero (samples outside 0..255 stay as
// they are), then per channel a lift toward 255 for a colour component above 127.5, a fall
// toward 0 for the rest, each in its own order of products, held to 0..255.
void colorFilterByHand(FloatImage& image, float amount, const Curve& region, const float* direct,
                       const float* complement, int* strengths)
{
    const size_t channels = size_t(image.fPixelWidth);
    for (size_t i = 0; i < image.sampleCount(); i += channels) {
        float* p = image.data + i;
        const float l = float(0.299 * double(p[0]) + 0.587 * double(p[1]) + 0.114 * double(p[2]));
        const float s = 2.0f * amount * (region.valueAt(l * 0.003921569f) - 0.5f);
        ++strengths[s > 0.0f ? 0 : s == 0.0f ? 1 : 2];
        const bool towards = s > 0.0f;
        const float* k = towards ? direct : complement;
        const float x = towards ? s : -s;
        if (x == 0.0f)
            continue;
        for (int c = 0; c < 3; ++c) {
            float v = p[c];
            if (k[c] > 127.5f)
                v = v + (k[c] - 127.5f) * 0.007843138f * x * (255.0f - v);
            else
                v = v - v * x * (127.5f - k[c]) * 0.007843138f;
            const float low = v > 0.0f ? v : 0.0f;
            p[c] = low < 255.0f ? low : 255.0f;
        }
    }
}

// Float rows of three or four channels under "Color Filter" run eight pixels at a time in
// the AVX2 rows and four at a time in the baseline rows; every sample must keep the bits of
// the pixel-by-pixel form, for awkward samples (NaN, infinities, signed zeros, denormals,
// values outside 0..255) in any lane and in the pixels left over at a row's end, colour
// components on either side of 127.5 and exactly on it, strengths of exactly zero among
// others in the same lanes, and amounts outside the slider a filter file may carry.
TEST(ImageModColorizeCurve, FloatColorFilterRowsRenderBitForBitTheWrittenArithmetic)
{
    // The first curve starts and ends at exactly .5: black, negative and NaN lumas and those
    // at 255 and above get a strength of zero, the others not.
    const Curve regions[2] = {Curve("0 .5 .3 .9 .62 .1 1 .5"), Curve("0 .5 1 .5")};
    const ColorRGBA colours[] = {
        ColorRGBA(200.6055f, 127.5f, 3.5485f, 255.0f),
        ColorRGBA(std::nextafter(127.5f, 200.0f), std::nextafter(127.5f, 0.0f), 255.0f, 255.0f),
        ColorRGBA(136.41609f, 92.0903f, 53.848454f, 255.0f),
        ColorRGBA(300.0f, -20.0f, std::nanf(""), 255.0f),
        ColorRGBA(INFINITY, -INFINITY, 127.5f, 255.0f),
        ColorRGBA(std::nextafter(127.5f, 0.0f), 64.0f, std::nextafter(191.0f, 0.0f), 255.0f),
    };
    const float amounts[] = {1.0f, 0.37f, 0.81f, 0.0f, -0.6f, 1.7f, 1e-40f, INFINITY};
    const bool avx2 = __builtin_cpu_supports("avx2");
    int strengths[3] = {0, 0, 0};
    for (const bool wide : {true, false})
        for (const int width : {37, 11, 3})
            for (const int channels : {3, 4}) {
                if (wide && !avx2)
                    continue;
                FloatImage source = awkwardSampleImage(width, 7000 / (width * channels) + 1, channels);
                for (int r = 0; r < 2; ++r)
                    for (const ColorRGBA& colour : colours)
                        for (const float amount : amounts) {
                            const float direct[3] = {colour.r, colour.g, colour.b};
                            const float complement[3] = {255.0f - colour.r, 255.0f - colour.g, 255.0f - colour.b};
                            FloatImage rendered(source), byHand(source);
                            for (int y = 0; y < rendered.height; ++y)
                                ImageModColorizeCurve::colorizeRowFloat(y, colour, rendered, amount, regions[r],
                                                                        nullptr, nullptr, ColorMethodColorFilter, wide);
                            colorFilterByHand(byHand, amount, regions[r], direct, complement, strengths);
                            size_t slips = 0;
                            for (size_t i = 0; i < source.sampleCount(); ++i)
                                if (bitsOf(byHand.data[i]) != bitsOf(rendered.data[i]) && slips++ < 5)
                                    ADD_FAILURE() << "sample " << i << " = " << source.data[i] << ": "
                                                  << rendered.data[i] << " instead of " << byHand.data[i]
                                                  << " (colour " << colour.r << " " << colour.g << " " << colour.b
                                                  << ", amount " << amount << ", curve " << r << ", width " << width
                                                  << ", " << channels << " channels, "
                                                  << (wide ? "AVX2" : "baseline") << " rows)";
                            EXPECT_EQ(slips, 0u);
                        }
            }
    // Every kind of strength was met, zero included.
    EXPECT_GT(strengths[0], 1000);
    EXPECT_GT(strengths[1], 1000);
    EXPECT_GT(strengths[2], 1000);
}

// The effect's own unmasked float render under "Color Filter" (the lanes) gives the bits of
// its masked render under a mask of full strength (the pixel loop), through the AVX2 rows and
// the baseline rows, for the colour and curve of a look and for the default ones.
TEST(ImageModColorizeCurve, FloatColorFilterUnmaskedRendersAsThePixelLoopAtFullMask)
{
    TestMask full(1.0f);
    const ApplyContext context = maskContext(&full);
    for (const bool baselineRows : {false, true})
        for (const int channels : {3, 4})
            for (const float amount : {1.0f, 0.45f}) {
                std::optional<lanes8::BaselineForced> baseline;
                if (baselineRows)
                    baseline.emplace();
                ImageModColorizeCurve look(amount, Curve("0.000000 1.000000 0.666000 0.475824 1.000000 0.390110"),
                                           ColorRGBA(129.2f, 96.7f, 61.3f, 255.0f), ColorMethodColorFilter, 2);
                ImageModColorizeCurve plain(amount, Curve("0 .5 .5 .6 1 .5"), ColorRGBA(127.0f, 63.0f, 0.0f, 255.0f),
                                            ColorMethodColorFilter, 2);
                for (ImageModColorizeCurve* mod : {&look, &plain}) {
                    const FloatImage source = awkwardSampleImage(45, 61, channels);
                    FloatImage lanes(source), pixels(source);
                    mod->renderFloat(lanes, nullptr);
                    mod->renderFloat(pixels, &context);
                    size_t slips = 0;
                    for (size_t i = 0; i < source.sampleCount(); ++i)
                        if (bitsOf(lanes.data[i]) != bitsOf(pixels.data[i]) && slips++ < 5)
                            ADD_FAILURE() << "sample " << i << " = " << source.data[i] << ": " << lanes.data[i]
                                          << " instead of " << pixels.data[i] << " (" << channels << " channels, "
                                          << (baselineRows ? "baseline" : "AVX2") << " rows)";
                    EXPECT_EQ(slips, 0u);
                    EXPECT_FALSE(sameSamples(lanes, source));
                }
            }
}

} // namespace
