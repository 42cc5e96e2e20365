/*
 * Checks the tone curve effect by rendering images in 8-bit and float and comparing them with the
 * input, with values worked out by hand or with a second implementation, ToneCurveByHand. The
 * effect takes a strength, a curve and a method: 0 curves each colour sample by itself, 1 goes
 * through applyLumaCurve, 2 curves the largest channel and 3 the mean of the largest and smallest.
 * Curve text is a row of x y pairs. The two sweeps give ToneCurveByHand the effect's own curve,
 * render copies of one source both ways and compare the bits.
 */
#include "mods/tone_color/ImageModToneCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModToneCurve, IdentityCurveLeavesARandomImageBitIdentical)
{
    const ByteImage input = randomByteImage(40, 30, 4, 77);
    for (int method = 0; method < 4; ++method) {
        ImageModToneCurve mod(1.0f, Curve(0), method);
        ByteImage image(input);
        mod.render8(image, nullptr);
        // Exact equality, not a tolerance: an identity curve may leave no trace of samples being
        // turned into fractions of 255 and back.
        EXPECT_TRUE(sameSamples(image, input)) << method;
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << method;
    }
}

TEST(ImageModToneCurve, DiagonalWithMorePointsRendersWithoutVisibleChange)
{
    const FloatImage input = toFloat(randomByteImage(20, 10, 3, 5));
    for (int method = 0; method < 4; ++method) {
        ImageModToneCurve mod(1.0f, Curve(1), method); // (0,0) (.5,.5) (1,1)
        FloatImage image(input);
        mod.renderFloat(image, nullptr);
        for (size_t i = 0; i < image.sampleCount(); ++i)
            ASSERT_NEAR(image.data[i], input.data[i], 0.01f) << method;
    }
}

TEST(ImageModToneCurve, InvertedCurveInvertsEveryColourChannel)
{
    ImageModToneCurve mod(1.0f, Curve("0 1 1 0"), 0);
    const ByteImage input = randomByteImage(16, 4, 3, 6);
    ByteImage image(input);
    mod.render8(image, nullptr);
    // The curve runs from (0, 1) to (1, 0), so 200 should become 55; one level of slack covers the
    // conversion back to a byte.
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_LE(std::abs(int(image.data[i]) - (255 - int(input.data[i]))), 1);
}

TEST(ImageModToneCurve, LuminanceOfBlackAndWhiteTakesTheTargetOnEveryChannel)
{
    // A flat curve asks for a luma of 127.5 from any pixel. Black is the hard end: scaling its
    // channels by any factor leaves them at 0, so they have to be set to the target.
    ImageModToneCurve mod(1.0f, Curve("0 .5 1 .5"), 1);
    FloatImage image = toFloat(pixels8({{0, 0, 0}, {255, 255, 255}}));
    mod.renderFloat(image, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(image.data[i], 127.5f, 1e-3);
}

TEST(ImageModToneCurve, GreysStayGreyUnderValueAndLightness)
{
    for (int method : {2, 3}) {
        ImageModToneCurve mod(0.9f, Curve("0 .2 .5 .8 1 1"), method);
        ByteImage image = pixels8({{40, 40, 40}, {128, 128, 128}, {230, 230, 230}});
        mod.render8(image, nullptr);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(image.data[p * 3], image.data[p * 3 + 1]);
            EXPECT_EQ(image.data[p * 3], image.data[p * 3 + 2]);
        }
        EXPECT_GT(image.data[0], 40);
    }
}

TEST(ImageModToneCurve, ValueMethodScalesTheHsvValue)
{
    // The curve halves its input. The largest channel, 200, goes to 100, and with hue and
    // saturation kept the other two halve with it, to 50 and 25.
    ImageModToneCurve mod(1.0f, Curve("0 0 1 .5"), 2);
    FloatImage image = toFloat(pixels8({{200, 100, 50}}));
    mod.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[0], 100.0f, 0.1f);
    EXPECT_NEAR(image.data[1], 50.0f, 0.1f);
    EXPECT_NEAR(image.data[2], 25.0f, 0.1f);
}

TEST(ImageModToneCurve, EightBitReadsTheCurveAtTheSamplesPosition)
{
    // A steep ramp from x = 0.5 to 0.51 tells where 128 is read: at 0.50196, a fifth up the ramp.
    ImageModToneCurve mod(1.0f, Curve(".5 0 .51 1"), 0);
    ByteImage image = pixels8({{128, 127, 0}});
    mod.render8(image, nullptr);
    // The ramp position 0.196 times 255 is 50. Reading 128 at 128/256 = 0.5 would give 0 instead,
    // and 127/255 = 0.498 lies before the ramp.
    EXPECT_NEAR(image.data[0], 50, 2);
    EXPECT_EQ(image.data[1], 0);
}

TEST(ImageModToneCurve, MaskScalesTheAmountAndAChoiceOfAnotherTypeMeansRgb)
{
    ImageModToneCurve mod(1.0f, Curve("0 1 1 0"), 0);
    mod.parameterAt(2)->ensureFloat();
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 100, 50}}));
    mod.renderFloat(image, &context);
    // Half strength mixes each sample equally with its inverse: 200 with 55 and 50 with 205 both
    // give 127.5.
    EXPECT_NEAR(image.data[0], 127.5f, 0.05f);
    EXPECT_NEAR(image.data[2], 127.5f, 0.05f);
}

TEST(ImageModToneCurve, FactoryAndHover)
{
    // All three arguments differ from the defaults expected below, so a createInstance that copied
    // this effect's settings would fail.
    ImageModToneCurve mod(0.3f, Curve("0 1 1 0"), 3);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_FLOAT_EQ(tone::floatValue(*fresh, 0), 1.0f);
    EXPECT_FALSE(tone::curveValue(*fresh, 1)->pointsDiffer(Curve(0).points));
    EXPECT_EQ(tone::choiceIndex(*fresh, 2), 0);
    EXPECT_EQ(fresh->animators.count, 2);
    EXPECT_FALSE(tone::curveValue(*fresh, 1) == nullptr);
    EXPECT_EQ(fresh->parameterAt(1)->asCurve()->presets.size(), 4u);
}

} // namespace

namespace {

// Grey images, with or without alpha: value and lightness act on the grey, alpha stays.
TEST(ImageModToneCurve, GreyAndGreyAlphaImagesUnderValueAndLightness)
{
    for (int method : {2, 3}) {
        for (int channels : {1, 2}) {
            ImageModToneCurve mod(1.0f, Curve("0 0 1 .5"), method);
            FloatImage image(2, 1, channels);
            image.data[0] = 200.0f;
            // With two channels the greys sit at indices 0 and 2 and the alphas at 1 and 3; with
            // one channel the second grey is at index 1.
            if (channels == 2) {
                image.data[1] = 77.0f;
                image.data[2] = 100.0f;
                image.data[3] = 66.0f;
            } else {
                image.data[1] = 100.0f;
            }
            mod.renderFloat(image, nullptr);
            EXPECT_NEAR(image.data[0], 100.0f, 0.1f) << method << channels;
            if (channels == 2) {
                EXPECT_EQ(image.data[1], 77.0f);
                EXPECT_EQ(image.data[3], 66.0f);
            }
        }
    }
}

} // namespace

namespace {

// The row body written out the plain way, one pixel at a time, for the faster row loops to
// be held to bit for bit: x is a sample's fraction of 255 (float samples times 0.003921569,
// bytes divided by 255 in double), v the strength.
struct ToneCurveByHand {
    // Borrowed, not copied: the effect that owns the curve must outlive this object.
    const Curve& curve;
    int method;

    // Rewrites three fractions in place. Method 2 works in hue, saturation and value and returns
    // early; any other method falls through to hue, lightness and saturation.
    void pixel(float rgb[3], float v) const
    {
        const float r = rgb[0], g = rgb[1], b = rgb[2];
        // The nesting order decides what NaN does, since std::max and std::min return their first
        // argument when the comparison fails. A NaN in r becomes both mx and mn, one in g hides b
        // and leaves r, and one in b drops out.
        const float mx = std::max(r, std::max(g, b));
        const float mn = std::min(r, std::min(g, b));
        if (method == 2) {
            const float d = mx - mn;
            float hue = 0.0f, s = 0.0f;
            // For 200, 100, 50 the spread d is 150/255, s is 0.75 and the hue is 60 * 50 / 150 =
            // 20 degrees.
            if (d != 0.0f) {
                s = d / mx;
                if (r == mx)
                    hue = 60.0f * (g - b) / d;
                else if (g == mx)
                    hue = 120.0f + 60.0f * (b - r) / d;
                else
                    hue = 240.0f + 60.0f * (r - g) / d;
                // Infinite samples can make the hue minus infinity over infinity, which is NaN;
                // such a pixel is handled as a grey.
                if (!std::isfinite(hue))
                    hue = s = 0.0f;
                if (hue < 0.0f)
                    hue += 360.0f;
                // A tiny negative hue plus 360 can round to exactly 360, which belongs back at 0.
                if (hue >= 360.0f)
                    hue -= 360.0f;
            }
            const float vv = mx + (curve.valueAt(mx) - mx) * v;
            // A grey takes the new value as it is, sign of zero included; a coloured pixel whose
            // value drops to 0 gets plain 0 in all channels.
            if (s == 0.0f || vv == 0.0f) {
                rgb[0] = rgb[1] = rgb[2] = s == 0.0f ? vv : 0.0f;
                return;
            }
            const float kf = std::floor(hue / 60.0f);
            // Any floor outside 0..4 selects the last row, which keeps the index within the table.
            const int k = kf >= 0.0f && kf < 5.0f ? int(kf) : 5;
            const float f = hue / 60.0f - kf;
            const float p = vv * (1.0f - s), q = vv * (1.0f - f * s), t = vv * (1.0f - (1.0f - f) * s);
            // One row per 60 degrees of hue, with vv for the largest channel and p for the
            // smallest. At hue 20 and s 0.75, f is 1/3, so t is vv * 0.5 and p is vv * 0.25: a vv
            // of 100/255 gives 100, 50, 25.
            const float rows[6][3] = {{vv, t, p}, {q, vv, p}, {p, vv, t}, {p, q, vv}, {t, p, vv}, {vv, p, q}};
            for (int c = 0; c < 3; ++c)
                rgb[c] = rows[k][c];
            return;
        }
        const float l = (mx + mn) / 2.0f, d = mx - mn;
        float s = 0.0f, hue = 0.0f;
        // Written so that NaN fails the test too; those pixels and ones with a lightness of 0 or
        // less keep s and hue at 0.
        if (l > 0.0f && d > 0.0f) {
            s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
            const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
            float h;
            // h counts sixths of the hue circle. For 200, 100, 50, gc is 2/3 and h is 1/3, again
            // 20 degrees. Pure red has g == mn and bc == 1, so it lands on 6 rather than 0.
            if (r == mx)
                h = g == mn ? 5.0f + bc : 1.0f - gc;
            else if (g == mx)
                h = b == mn ? 1.0f + rc : 3.0f - bc;
            else
                h = r == mn ? 3.0f + gc : 5.0f - rc;
            hue = h * 60.0f;
        }
        const float ll = l + (curve.valueAt(l) - l) * v;
        const float q = ll <= 0.5f ? ll * (1.0f + s) : ll + s - ll * s;
        const float h6 = hue / 60.0f;
        // The remainder brings pure red's 6 back to row 0. A NaN hue or a q that is not positive
        // gives -1, and the pixel is written as a grey of lightness ll.
        const int k = q > 0.0f && h6 > -1.0f && h6 < 7.0f ? int(h6) % 6 : -1;
        if (k < 0) {
            rgb[0] = rgb[1] = rgb[2] = ll;
            return;
        }
        // p mirrors q about ll, so the largest and smallest output channels average to the new
        // lightness.
        const float p = 2.0f * ll - q;
        const float f = h6 - float(int(h6));
        const float up = p + (q - p) * f, down = q - (q - p) * f;
        const float rows[6][3] = {{q, up, p}, {down, q, p}, {p, q, up}, {p, down, q}, {up, p, q}, {q, p, down}};
        for (int c = 0; c < 3; ++c)
            rgb[c] = rows[k][c];
    }

    template <typename T>
    void render(ImageBuffer<T>& image, float amount, const TestMask* mask) const
    {
        // Images of one or two channels have one grey to curve; it is copied into all three
        // fractions below and only the first result is stored.
        const int n = image.colorChannels >= 3 ? 3 : 1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                T* px = image.row(y) + x * image.fPixelWidth;
                const float v = mask ? amount * mask->byPosition(x, y) : amount;
                // Skipping keeps the pixel's exact bits, which a trip through fractions and back
                // might not.
                if (v == 0.0f)
                    continue;
                if (method == 1) {
                    // This branch calls the image's own routine, so for method 1 the sweeps
                    // compare the effect with applyLumaCurve, not with arithmetic spelled out
                    // here.
                    image.applyLumaCurve(px, curve, v);
                } else if (method == 2 || method == 3) {
                    float rgb[3];
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = fraction(px[c < n ? c : 0]);
                    pixel(rgb, v);
                    for (int c = 0; c < n; ++c)
                        storeSample(px[c], rgb[c] * 255.0f);
                } else {
                    // v * 255 is multiplied out first. Another grouping can round differently and
                    // would break the bit comparison.
                    for (int c = 0; c < image.colorChannels; ++c)
                        storeSample(px[c], v * 255.0f * curve.valueAt(fraction(px[c])) + float(px[c]) * (1.0f - v));
                }
            }
    }

    static float fraction(uint8_t c) { return float(c * (1.0 / 255.0)); }
    static float fraction(float c) { return c * 0.003921569f; }
};

// Every triple of these levels: ties of two and three channels, each channel the largest and
// the smallest, the ends of 0..255 and samples beyond them (a float render may meet those).
FloatImage levelTriples(int channels)
{
    const float levels[] = {0.0f, 0.5f, 1.0f, 37.25f, 64.0f, 127.5f, 128.0f, 200.0f, 254.75f, 255.0f, -3.0f, 262.0f, 1000.0f};
    const int n = int(sizeof(levels) / sizeof(levels[0]));
    // Thirteen levels make 169 x 13 pixels, one for each of the 2197 triples: x = 30, y = 2 holds
    // levels 2, 2 and 4, which are 1, 1 and 64.
    FloatImage image(n * n, n, channels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n * n; ++x) {
            float* px = image.row(y) + x * channels;
            px[0] = levels[y];
            if (channels >= 3) {
                px[1] = levels[x / n];
                px[2] = levels[x % n];
            }
            if (channels == 4 || channels == 2)
                px[channels - 1] = float(x % 256);
        }
    return image;
}

TEST(ImageModToneCurve, EveryMethodRendersBitForBitTheWrittenArithmetic)
{
    const char* curves[] = {"0 0 .25 .35 .75 .7 1 1", "0 1 .4 .2 1 0", "0 .1 .5 .9 1 .95"};
    for (const char* text : curves)
        for (int method = 0; method < 4; ++method)
            for (int channels : {1, 3, 4})
                for (float amount : {1.0f, 0.37f})
                    for (bool masked : {false, true}) {
                        ImageModToneCurve mod(amount, Curve(text), method);
                        TestMask mask;
                        // The mask takes the values 0, 0.25, 0.5, 0.75 and 1, so masked runs cover
                        // skipped pixels, partial strength and full strength.
                        mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 5) * 0.25f; };
                        const ApplyContext context = maskContext(&mask);
                        const ToneCurveByHand hand{*tone::curveValue(mod, 1), method};
                        const FloatImage source = levelTriples(channels);
                        FloatImage f(source), fHand(source);
                        mod.renderFloat(f, masked ? &context : nullptr);
                        hand.render(fHand, amount, masked ? &mask : nullptr);
                        ByteImage b(source.width, source.height, channels), bHand(b.width, b.height, channels);
                        // Both byte images start from the same converted levels, so a later
                        // difference can come only from the two renders.
                        for (size_t i = 0; i < b.sampleCount(); ++i)
                            b.data[i] = bHand.data[i] = toSample8(source.data[i]);
                        ByteImage bSource(b);
                        mod.render8(b, masked ? &context : nullptr);
                        hand.render(bHand, amount, masked ? &mask : nullptr);
                        const std::string what = std::string(text) + " method " + std::to_string(method) + " channels " +
                                                 std::to_string(channels) + " amount " + std::to_string(amount) +
                                                 (masked ? " masked" : "");
                        EXPECT_TRUE(sameSamples(f, fHand)) << what;
                        EXPECT_TRUE(sameSamples(b, bHand)) << what;
                        // Guards the two checks above: they would also pass if neither side
                        // changed a sample.
                        EXPECT_FALSE(sameSamples(f, source)) << what;
                    }
}


// The same on float samples where a fast form can slip (NaN, infinities, signed zeros,
// denormals, samples below 0 and above 255, every table node of the curve with the floats
// either side), in rows whose length leaves a few samples after the last four, at every
// channel count, on images large enough that their rows are split over the threads.
TEST(ImageModToneCurve, EveryMethodRendersAwkwardFloatSamplesBitForBitTheWrittenArithmetic)
{
    const char* curves[] = {"0 0 .25 .35 .75 .7 1 1", "0 1 .4 .2 1 0"};
    for (const char* text : curves)
        for (int method = 0; method < 4; ++method)
            for (int channels : {1, 2, 3, 4})
                for (float amount : {1.0f, 0.37f})
                    for (bool masked : {false, true}) {
                        ImageModToneCurve mod(amount, Curve(text), method);
                        TestMask mask;
                        mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 5) * 0.25f; };
                        const ApplyContext context = maskContext(&mask);
                        const ToneCurveByHand hand{*tone::curveValue(mod, 1), method};
                        // 1023 is 4 * 255 + 3, so three pixels of each row remain after groups of
                        // four.
                        const FloatImage source = tonetest::awkwardSampleImage(1023, 72, channels);
                        FloatImage f(source), fHand(source);
                        mod.renderFloat(f, masked ? &context : nullptr);
                        hand.render(fHand, amount, masked ? &mask : nullptr);
                        size_t differ = 0, first = 0;
                        // Counts every mismatch but remembers the first; differ++ runs only when
                        // the samples disagree. Without a mismatch first stays 0, still a valid
                        // index for the message.
                        for (size_t i = 0; i < f.sampleCount(); ++i)
                            if (!tonetest::sameBitsOrNaN(f.data[i], fHand.data[i]) && differ++ == 0)
                                first = i;
                        EXPECT_EQ(differ, 0u) << text << " method " << method << " channels " << channels << " amount "
                                              << amount << (masked ? " masked" : "") << ": first at sample " << first
                                              << " (" << source.data[first] << " gives " << f.data[first]
                                              << " instead of " << fHand.data[first] << ")";
                    }
}

} // namespace
