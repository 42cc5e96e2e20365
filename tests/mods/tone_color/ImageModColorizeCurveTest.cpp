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

} // namespace
