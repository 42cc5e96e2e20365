// Blurs, convolution, integer-image box blurs, glow and the power S-curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <cmath>
#include <limits>
#include <vector>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "tests/support/PatternedImage.h"

namespace {

// The caller owns the returned image; the tests put it straight into a unique_ptr.
template <typename T>
ImageBuffer<T>* patterned(int w, int h, int ch, unsigned seed = 7)
{
    ImageBuffer<T>* im = new ImageBuffer<T>(w, h, ch);
    testsupport::fillPatterned(*im, seed);
    return im;
}

template <typename T>
bool sameSamples(const ImageBuffer<T>& a, const ImageBuffer<T>& b)
{
    // The shapes are compared first, since std::equal reads as many samples from b as a holds. The
    // comparison is exact, with no tolerance.
    if (a.width != b.width || a.height != b.height || a.fPixelWidth != b.fPixelWidth)
        return false;
    return std::equal(a.data, a.data + a.sampleCount(), b.data);
}

template <typename T>
float maxDifference(const ImageBuffer<T>& a, const ImageBuffer<T>& b)
{
    // Walks a's sample count over both buffers, so b must be at least as large. The callers pass
    // copies of the same picture.
    float d = 0.0f;
    for (size_t i = 0; i < a.sampleCount(); ++i)
        d = std::max(d, std::fabs(float(a.data[i]) - float(b.data[i])));
    return d;
}

// The blur written out as plainly as the algorithm reads: one sample at a time, taps in
// order, edges clamped. The image code is checked against it.
std::vector<float> referenceKernel(int method, float radius, int g)
{
    // The kernel holds 2g + 1 weights with the centre at index g. Method 0 falls off along the
    // S-curve; the other branch is a box whose edge taps get a partial weight. For radius 2.5 and
    // g = 2 the box is 0.5, 1, 1, 1, 0.5, which sums to 4 and normalises to 0.125, 0.25, 0.25,
    // 0.25, 0.125.
    std::vector<float> w;
    float sum = 0.0f;
    for (int i = 0; i <= 2 * g; ++i) {
        const float t = float(std::abs(i - g));
        float v;
        if (method == 0) {
            const float x = t / radius;
            v = x > 1.0f ? 0.0f : powerSCurve(1.0f - x, 2.0f);
        } else {
            v = t < radius - 1.0f ? 1.0f : (t >= radius ? 0.0f : radius - t);
        }
        w.push_back(v);
        sum += v;
    }
    // Multiplying by the reciprocal can round differently from dividing each weight, and method 0
    // is compared sample for sample, so the form of this step matters.
    const float inv = 1.0f / sum;
    for (float& v : w)
        v *= inv;
    return w;
}

template <typename T>
void referenceBlur(ImageBuffer<T>& im, int method, float radius, float amount)
{
    // The reach is the largest whole distance still below the radius: 3.0 gives 2, 2.5 gives 2 and
    // 7.3 gives 7.
    const int g = int(std::ceil(radius - 1.0f));
    const std::vector<float> w = referenceKernel(method, radius, g);
    // Taken before either pass, because the final mix needs the unblurred samples.
    ImageBuffer<T> copy(im);
    const int W = im.width, H = im.height, C = im.fPixelWidth;
    std::vector<T> line;
    for (int y = 0; y < H; ++y) {
        // The row is copied out first since results are written back into the image; otherwise
        // later taps would read samples that are already blurred.
        line.assign(im.row(y), im.row(y) + size_t(W) * C);
        for (int x = 0; x < W; ++x)
            for (int k = 0; k < C; ++k) {
                float s = 0.0f;
                for (int t = 0; t <= 2 * g; ++t)
                    s += w[t] * float(line[size_t(std::clamp(x - g + t, 0, W - 1)) * C + k]);
                // For bytes this cast truncates, so the vertical pass works on whole numbers.
                // Keeping the fractions until the end would give different bytes.
                im.pixelAt(x, y)[k] = T(s);
            }
    }
    for (int x = 0; x < W; ++x) {
        line.resize(size_t(H) * C);
        for (int y = 0; y < H; ++y)
            for (int k = 0; k < C; ++k)
                line[size_t(y) * C + k] = im.pixelAt(x, y)[k];
        for (int y = 0; y < H; ++y)
            for (int k = 0; k < C; ++k) {
                float s = 0.0f;
                for (int t = 0; t <= 2 * g; ++t)
                    s += w[t] * float(line[size_t(std::clamp(y - g + t, 0, H - 1)) * C + k]);
                im.pixelAt(x, y)[k] = T(std::clamp(s, 0.0f, 255.0f));
            }
    }
    // An amount below 1 mixes the original with the finished blur, after both passes, and clamps
    // again because the original may lie outside 0..255.
    if (amount < 1.0f)
        for (size_t i = 0; i < im.sampleCount(); ++i)
            im.data[i] = T(std::clamp(float(copy.data[i]) * (1.0f - amount) + float(im.data[i]) * amount, 0.0f, 255.0f));
}

} // namespace

TEST(PowerSCurve, RampValues)
{
    // The values fit 0.5 * (2x)^p below the middle and its mirror image above: 0.5 * 0.5^2 = 0.125
    // and 1 - 0.125 = 0.875. The midpoint stays 0.5 for the power 7 too, and NaN comes out as 0.
    EXPECT_FLOAT_EQ(powerSCurve(0.25f, 2.0f), 0.125f);
    EXPECT_FLOAT_EQ(powerSCurve(0.75f, 2.0f), 0.875f);
    EXPECT_FLOAT_EQ(powerSCurve(0.5f, 7.0f), 0.5f);
    EXPECT_EQ(powerSCurve(-1.0f, 2.0f), 0.0f);
    EXPECT_EQ(powerSCurve(std::nanf(""), 2.0f), 0.0f);
    EXPECT_EQ(powerSCurve(1.5f, 2.0f), 1.0f);
}

TEST(ImageBlur, NoOpsLeaveTheImageAlone)
{
    // The cases cover a radius of 1 or less, a NaN radius, an amount of 0 or NaN, and method codes
    // outside 0..2. Each must leave the samples exactly as they were.
    struct Case {
        int method;
        float radius;
        float amount;
    } cases[] = {
        {0, 1.0f, 1.0f},   {1, 0.5f, 1.0f},   {2, 1.0f, 1.0f},  {0, -40.0f, 1.0f},
        {1, std::nanf(""), 1.0f}, {0, 5.0f, 0.0f}, {2, 5.0f, 0.0f}, {3, 5.0f, 1.0f},
        {-1, 5.0f, 1.0f},  {0, 5.0f, std::nanf("")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FloatImage> im(patterned<float>(9, 7, 3));
        FloatImage before(*im);
        im->blur(c.method, c.radius, c.amount);
        EXPECT_TRUE(sameSamples(*im, before)) << c.method << " " << c.radius << " " << c.amount;
    }
}

TEST(ImageBlur, SeparableBlursMatchThePlainAlgorithm)
{
    const float radii[] = {1.5f, 2.5f, 3.0f, 7.3f, 20.0f};
    for (int method = 0; method <= 1; ++method)
        for (float r : radii)
            for (int ch : {1, 3, 4}) {
                std::unique_ptr<FloatImage> f(patterned<float>(41, 37, ch));
                FloatImage fr(*f);
                f->blur(method, r, 1.0f);
                referenceBlur(fr, method, r, 1.0f);
                std::unique_ptr<ByteImage> b(patterned<uint8_t>(41, 37, ch));
                ByteImage br(*b);
                b->blur(method, r, 1.0f);
                referenceBlur(br, method, r, 1.0f);
                if (method == 0) {
                    // Same taps in the same order: identical results.
                    EXPECT_TRUE(sameSamples(*f, fr)) << r << " " << ch;
                    EXPECT_TRUE(sameSamples(*b, br)) << r << " " << ch;
                } else {
                    // The box sums run incrementally: equal up to rounding.
                    EXPECT_LT(maxDifference(*f, fr), 2e-3f) << r << " " << ch;
                    // A rounding difference far below 1 can still push a sum across a whole
                    // number, and truncation then turns it into a full step.
                    EXPECT_LE(maxDifference(*b, br), 1.0f) << r << " " << ch;
                }
            }
}

TEST(ImageBlur, WideBoxesKeepNoDrift)
{
    // Radii wider than the shorter side: the padded columns repeat their end rows many times.
    for (float r : {45.5f, 80.0f}) {
        std::unique_ptr<FloatImage> f(patterned<float>(90, 40, 3));
        FloatImage fr(*f);
        f->blur(1, r, 1.0f);
        referenceBlur(fr, 1, r, 1.0f);
        EXPECT_LT(maxDifference(*f, fr), 2e-3f) << r;
        std::unique_ptr<FloatImage> g(patterned<float>(90, 40, 1));
        FloatImage gr(*g);
        // The amount 0.75 also puts the final mix under the exact comparison.
        g->blur(0, r, 0.75f);
        referenceBlur(gr, 0, r, 0.75f);
        EXPECT_TRUE(sameSamples(*g, gr)) << r;
    }
}

TEST(ImageBlur, BoxEdgeTapsOnAnImpulse)
{
    // One row: the vertical pass only reads that row again.
    struct Case {
        float radius;
        std::vector<float> taps; // before normalising
    } cases[] = {{3.0f, {1, 1, 1, 1, 1}}, {2.5f, {0.5f, 1, 1, 1, 0.5f}}, {1.5f, {0.5f, 1, 0.5f}}};
    for (const Case& c : cases) {
        // With a single row, every vertical tap reads the same sample and the weights sum to 1, so
        // only the horizontal kernel shows. For radius 2.5 the impulse of 255 spreads to 31.875 at
        // columns 3 and 7 and 63.75 at columns 4 to 6.
        FloatImage im(11, 1, 1);
        std::fill(im.data, im.data + 11, 0.0f);
        im.data[5] = 255.0f;
        im.blur(1, c.radius, 1.0f);
        float sum = 0.0f;
        for (float t : c.taps)
            sum += t;
        const int g = int(c.taps.size() / 2);
        for (int x = 0; x < 11; ++x) {
            const int t = x - 5 + g;
            const float expected = (t >= 0 && t < int(c.taps.size())) ? 255.0f * c.taps[t] / sum : 0.0f;
            EXPECT_NEAR(im.data[x], expected, 1e-3f) << c.radius << " x=" << x;
        }
    }
}

TEST(ImageBlur, HalfAmountIsTheMeanAndResultsStayInRange)
{
    std::unique_ptr<FloatImage> a(patterned<float>(20, 16, 3));
    // Puts one sample above the range. The mean has to use the raw 300: with a blurred value of
    // 100 it is 200, while clamping the original first would give 177.5.
    a->data[17] = 300.0f;
    FloatImage original(*a);
    FloatImage full(*a);
    full.blur(0, 4.0f, 1.0f);
    a->blur(0, 4.0f, 0.5f);
    for (size_t i = 0; i < a->sampleCount(); ++i)
        EXPECT_NEAR(a->data[i], std::clamp(original.data[i] * 0.5f + full.data[i] * 0.5f, 0.0f, 255.0f), 1e-3f);
    for (int method = 0; method <= 2; ++method) {
        FloatImage hot(original);
        hot.blur(method, 2.0f, 1.0f);
        for (size_t i = 0; i < hot.sampleCount(); ++i)
            ASSERT_LE(hot.data[i], 255.0f) << method;
    }
}

TEST(ImageBlur, CircleIsTheDiscConvolution)
{
    std::unique_ptr<ByteImage> im(patterned<uint8_t>(15, 12, 3));
    ByteImage original(*im);
    const float r = 3.5f;
    // The reach is ceil(3.5 - 1) = 3, hence a 7 by 7 kernel. Weights follow the distance from the
    // centre: (3, 0) is 3 away and gets 0.5, (2, 1) is 2.24 away and gets 1, and the corners at
    // 4.24 get 0.
    const int g = 3, n = 7;
    std::vector<float> k(n * n);
    float sum = 0.0f;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float t = std::sqrt(float((i - g) * (i - g) + (j - g) * (j - g)));
            const float v = t < r - 1.0f ? 1.0f : (t >= r ? 0.0f : r - t);
            k[j * n + i] = v;
            sum += v;
        }
    for (float& v : k)
        v *= 1.0f / sum;
    // The destination starts default-constructed, yet the comparison below also checks its size
    // and channel count, so convolve has to give it the source's shape.
    ByteImage conv;
    original.convolve(k.data(), n, n, conv);
    im->blur(2, r, 1.0f);
    EXPECT_TRUE(sameSamples(*im, conv));
}

TEST(ImageBlur, UnboundedRadiiStayBoundedByTheImage)
{
    // None of these fits in an int, so the radius must be limited before it is converted or used
    // to size a kernel.
    const float huge[] = {1e9f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
    for (int method = 0; method <= 2; ++method)
        for (float r : huge) {
            std::unique_ptr<FloatImage> im(patterned<float>(12, 9, 3));
            FloatImage capped(*im);
            im->blur(method, r, 1.0f);
            // The cap is part of the result, not just a saving: a truly wider kernel would count
            // the repeated edge samples more often and give other values.
            capped.blur(method, 13.0f, 1.0f); // the longer side plus one
            EXPECT_TRUE(sameSamples(*im, capped)) << method << " " << r;
        }
}

TEST(ImageConvolve, IdentityKernelCopiesAndEdgesRepeat)
{
    std::unique_ptr<FloatImage> im(patterned<float>(6, 5, 4));
    const float one = 1.0f;
    FloatImage out(1, 1, 4);
    im->convolve(&one, 1, 1, out);
    EXPECT_TRUE(sameSamples(*im, out));

    FloatImage rows(3, 3, 1);
    // The 900 shows that convolve on floats doesn't clamp to 255: the bottom row averages (90 +
    // 900 + 900) / 3 = 630.
    const float values[3] = {0.0f, 90.0f, 900.0f};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            rows.data[y * 3 + x] = values[y];
    std::vector<float> box(9, 1.0f / 9.0f);
    FloatImage result(1, 1, 1);
    rows.convolve(box.data(), 3, 3, result);
    for (int x = 0; x < 3; ++x) {
        EXPECT_NEAR(result.data[x], 30.0f, 1e-3f);      // rows 0, 0, 1: the top row twice
        EXPECT_NEAR(result.data[6 + x], 630.0f, 1e-2f); // rows 1, 2, 2
    }
}

TEST(ImageConvolve, ByteSumsAreNotTruncatedOnTheWay)
{
    ByteImage im(30, 30, 3);
    std::fill(im.data, im.data + im.sampleCount(), uint8_t(255));
    // Each of the 361 terms is 255 / 361, about 0.71, so truncating term by term would sum to 0.
    // The check allows 254 because the float sum may end just under 255.
    std::vector<float> k(361, 1.0f / 361.0f);
    ByteImage out(1, 1, 3);
    im.convolve(k.data(), 19, 19, out);
    for (size_t i = 0; i < out.sampleCount(); ++i)
        ASSERT_GE(out.data[i], 254);
}

TEST(ImageConvolve, DestinationKeepsItsChannelCount)
{
    std::unique_ptr<FloatImage> im(patterned<float>(5, 4, 4));
    // One channel against the source's four: the size follows the source, the channel count stays,
    // and the grey samples come from channel 0 of each pixel.
    FloatImage grey(1, 1, 1);
    const float one = 1.0f;
    im->convolve(&one, 1, 1, grey);
    ASSERT_EQ(grey.fPixelWidth, 1);
    ASSERT_EQ(grey.width, 5);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(grey.data[i], im->data[i * 4]);
}

// ---- integer images ----

namespace {

IntImage greyImage(int w, int h, int depth, unsigned seed)
{
    IntImage im(w, h, IntImage::Grey, depth);
    unsigned s = seed;
    for (int i = 0; i < w * h; ++i) {
        // A linear congruential step on unsigned arithmetic, which wraps by definition, so a seed
        // gives the same picture on every run. The samples are taken from higher bits because the
        // lowest bits of such a generator repeat quickly.
        s = s * 1103515245u + 12345u;
        if (depth == IntImage::Depth8)
            im.data8()[i] = uint8_t((s >> 16) % 256);
        else
            im.data16()[i] = uint16_t((s >> 8) % 65536);
    }
    return im;
}

// Plain padded-line box average, as the algorithm describes it.
void referenceBoxLine(std::vector<int64_t>& line, int c)
{
    const int len = int(line.size());
    // Averages go into a separate line so that each window reads unblurred samples.
    std::vector<int64_t> out(line.size());
    for (int p = 0; p < len; ++p) {
        int64_t s = 0;
        for (int q = p - c; q <= p + c; ++q)
            s += line[std::clamp(q, 0, len - 1)];
        out[p] = s / (2 * c + 1);
    }
    line = out;
}

} // namespace

TEST(IntImageBoxBlur, GreyIsOneBoxOfTheWholeRadius)
{
    for (int depth : {0, 1})
        for (int r : {1, 4, 9}) {
            IntImage im = greyImage(23, 17, depth, 3);
            std::vector<std::vector<int64_t>> rows(17, std::vector<int64_t>(23));
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x)
                    rows[y][x] = depth == 0 ? im.data8()[y * 23 + x] : im.data16()[y * 23 + x];
            // Rows come before columns, and each pass truncates, so swapping them could change
            // single values in an exact comparison.
            for (auto& row : rows)
                referenceBoxLine(row, r);
            for (int x = 0; x < 23; ++x) {
                std::vector<int64_t> col(17);
                for (int y = 0; y < 17; ++y)
                    col[y] = rows[y][x];
                referenceBoxLine(col, r);
                for (int y = 0; y < 17; ++y)
                    rows[y][x] = col[y];
            }
            im.boxBlur(r);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x) {
                    const int64_t v = depth == 0 ? im.data8()[y * 23 + x] : im.data16()[y * 23 + x];
                    ASSERT_EQ(v, rows[y][x]) << depth << " r=" << r << " " << x << "," << y;
                }
        }
}

TEST(IntImageBoxBlur, ColourRunsThreeBoxes)
{
    // An RGB image whose channels are a grey picture: boxBlur(4) runs boxes 1, 1 and 2.
    IntImage grey = greyImage(19, 13, 0, 5);
    IntImage rgb(19, 13, IntImage::RGB, 0);
    for (int i = 0; i < 19 * 13; ++i)
        for (int k = 0; k < 3; ++k)
            rgb.data8()[i * 3 + k] = grey.data8()[i];
    // Grey images take one box of the whole radius, as the test above establishes, which lets them
    // stand in for the single boxes here.
    IntImage expected(grey);
    expected.boxBlur(1);
    expected.boxBlur(1);
    expected.boxBlur(2);
    rgb.boxBlur(4);
    for (int i = 0; i < 19 * 13; ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(rgb.data8()[i * 3 + k], expected.data8()[i]);

    IntImage twice(19, 13, IntImage::RGB, 0);
    IntImage once(19, 13, IntImage::RGB, 0);
    // The byte cast wraps, which gives the three channels different values, so mixing up channels
    // would show.
    for (int i = 0; i < 19 * 13 * 3; ++i)
        twice.data8()[i] = once.data8()[i] = uint8_t(i * 37);
    // A radius of 2 has to come out as two boxes of radius 1.
    twice.boxBlur(2);
    once.boxBlur(1);
    once.boxBlur(1);
    EXPECT_EQ(0, std::memcmp(twice.data, once.data, twice.byteCount()));
}

TEST(IntImageBoxBlur, TransparentPixelsDoNotDarkenColours)
{
    IntImage im(2, 1, IntImage::RGBA, 0);
    const uint8_t px[8] = {255, 0, 0, 255, 0, 0, 0, 0};
    std::memcpy(im.data, px, 8);
    // Colours are averaged by alpha weight. The second pixel's window holds the opaque red once
    // and itself twice, with weights 255, 0 and 0, so red stays 255; an unweighted average would
    // give 85.
    im.boxBlur(1);
    EXPECT_EQ(im.data8()[0], 255);
    EXPECT_EQ(im.data8()[4], 255); // the transparent pixel takes the opaque one's colour
    EXPECT_EQ(im.data8()[3], 170); // alpha blurs normally: (255 + 255 + 0) / 3
    EXPECT_EQ(im.data8()[7], 85);  // (255 + 0 + 0) / 3
}

TEST(IntImageBoxBlur, GreyRadiusLargerThanTheLine)
{
    IntImage im(3, 4, IntImage::Grey, 1);
    for (int i = 0; i < 12; ++i)
        im.data16()[i] = 40000;
    // A flat picture must stay flat whatever the radius, so a wrong divisor or window sum shows at
    // once.
    boxBlurGrey(im, 5);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(im.data16()[i], 40000);
    // Here 2 * radius + 1 is 4000000001, beyond a 32-bit int, and the window sum of 40000s is
    // larger still, so both need wider arithmetic.
    boxBlurGrey(im, 2000000000); // a radius from nowhere still costs one pass per line
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(im.data16()[i], 40000);
}

TEST(IntImageGlow, GlowUnderTransparentPixels)
{
    IntImage im(3, 3, IntImage::RGBA, 0);
    std::memset(im.data, 0, im.byteCount());
    // Pixel 4, the middle of the 3 by 3 image, at four bytes per pixel.
    uint8_t* centre = im.data8() + 4 * 4;
    centre[0] = 10;
    centre[1] = 20;
    centre[2] = 30;
    centre[3] = 255;
    im.addGlow(1, BlendColor(1.0, 0.5, 0.0, 1.0));
    for (int i = 0; i < 9; ++i) {
        const uint8_t* p = im.data8() + i * 4;
        if (i == 4) {
            EXPECT_EQ(p[0], 10);
            EXPECT_EQ(p[3], 255);
        } else {
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], 127);
            EXPECT_EQ(p[2], 0);
            // The centre's alpha is blurred with radius 1: 255 / 3 = 85 across the middle row,
            // then 85 / 3 = 28 down each column. With edges repeated, every pixel gets the same
            // 28.
            EXPECT_EQ(p[3], 28) << i;
        }
    }
}

TEST(IntImageGlow, OpaqueImagesAndZeroOpacityChangeNothing)
{
    IntImage opaque(4, 4, IntImage::RGBA, 0);
    for (int i = 0; i < 64; ++i)
        opaque.data8()[i] = (i % 4 == 3) ? 255 : uint8_t(i);
    IntImage before(opaque);
    // The glow lies beneath the picture, so where every pixel is opaque nothing of it can show.
    opaque.addGlow(2, BlendColor(1, 1, 1, 1));
    EXPECT_EQ(0, std::memcmp(opaque.data, before.data, before.byteCount()));

    IntImage half(before);
    // Makes pixel 0 the only one that a glow could show through.
    half.data8()[3] = 100;
    IntImage halfBefore(half);
    half.addGlow(2, BlendColor(1, 1, 1, 0));
    EXPECT_EQ(0, std::memcmp(half.data, halfBefore.data, half.byteCount()));
    // This has to follow the opacity 0 check, since it may change pixel 0. For the same reason the
    // loop starts at pixel 1, and halfBefore still holds the right values to compare with.
    half.addGlow(2, BlendColor(1, 1, 1, 1));
    for (int i = 1; i < 16; ++i) // fully opaque pixels stay exactly
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(half.data8()[i * 4 + k], halfBefore.data8()[i * 4 + k]);
}
