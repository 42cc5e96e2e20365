// Disc averages from running sums against the direct sum over every cell of the disc: the
// per-pixel form (Circular Blur) and the whole-image disc blur (Blur, method Circle), over
// tables of radii (fractional ones included), channel counts and every pixel up to the
// image edges. Results may differ from the direct sum only by rounding: 0.01 of a level for
// float samples, one level for 8-bit ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dunmarrow_std_core/graphics/DiscAverage.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "tests/support/PatternedImage.h"

namespace {

template <typename T>
ImageBuffer<T> patterned(int w, int h, int ch, unsigned seed = 3)
{
    ImageBuffer<T> im(w, h, ch);
    testsupport::fillPatterned(im, seed);
    return im;
}

template <typename T>
float tolerance();
template <>
float tolerance<float>()
{
    return 0.01f;
}
template <>
float tolerance<uint8_t>()
{
    return 1.0f;
}

// The disc average written out as directly as it reads: a (2l + 1)² kernel, 1 below the
// radius, radius + 1 - q up to radius + 1, normalised; every cell summed in single
// precision with clamped coordinates; the 8-bit result truncated once and held to 0..255.
template <typename T>
void directDiscAverage(const ImageBuffer<T>& image, int x, int y, float radius, T* target)
{
    if (!(radius > 0.0f))
        radius = 0.0f;
    const int l = int(std::ceil(radius)), side = 2 * l + 1;
    std::vector<float> kernel(size_t(side) * size_t(side));
    float sum = 0.0f;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const float di = float(i - l), dj = float(j - l);
            const float q = std::sqrt(di * di + dj * dj);
            const float w = q < radius ? 1.0f : (q < radius + 1.0f ? radius + 1.0f - q : 0.0f);
            kernel[size_t(j) * size_t(side) + size_t(i)] = w;
            sum += w;
        }
    const int n = std::min(image.fPixelWidth, 3);
    float acc[3] = {0, 0, 0};
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int sx = std::clamp(x - l + i, 0, image.width - 1), sy = std::clamp(y - l + j, 0, image.height - 1);
            for (int k = 0; k < n; ++k)
                acc[k] += kernel[size_t(j) * size_t(side) + size_t(i)] * (1.0f / sum) * float(image.pixelAt(sx, sy)[k]);
        }
    for (int k = 0; k < n; ++k) {
        const float v = std::clamp(acc[k], 0.0f, 255.0f);
        target[k] = std::is_same<T, float>::value ? T(v) : T(int(v));
    }
}

const float kRadii[] = {0.3f, 0.5f, 1.0f, 1.5f, 2.0f, 2.25f, 3.7f, 5.0f, 7.5f, 12.0f, 20.3f};

template <typename T>
void checkPerPixelForm()
{
    for (const int ch : {1, 2, 3, 4}) {
        const ImageBuffer<T> image = patterned<T>(41, 33, ch);
        const DiscAverage<T> discs(image, 20.3f);
        for (const float radius : kRadii)
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    T fast[4] = {7, 7, 7, 7}, direct[4] = {7, 7, 7, 7}, member[4] = {7, 7, 7, 7};
                    discs.at(x, y, radius, fast);
                    directDiscAverage(image, x, y, radius, direct);
                    image.discAverageAt(x, y, radius, member);
                    for (int k = 0; k < 4; ++k) {
                        ASSERT_LE(std::fabs(float(fast[k]) - float(direct[k])), tolerance<T>())
                            << "radius " << radius << " channels " << ch << " at " << x << "," << y << " k " << k;
                        // The member keeps the direct sum; alpha is never written.
                        ASSERT_EQ(member[k], direct[k]) << radius << " " << x << "," << y;
                    }
                }
    }
}

TEST(DiscAverage, PerPixelFormMatchesTheDirectSumFloat) { checkPerPixelForm<float>(); }
TEST(DiscAverage, PerPixelFormMatchesTheDirectSumEightBit) { checkPerPixelForm<uint8_t>(); }

// Each thread moves the bounds of its last disc to the next one: radii that jump up and down
// from pixel to pixel (and beyond the tabulated distances) must give each disc its own cells.
TEST(DiscAverage, RadiiInAnyOrderGiveTheirOwnDiscs)
{
    const FloatImage image = patterned<float>(60, 45, 3, 11);
    const DiscAverage<float> discs(image, 6.0f); // distances tabulated up to 6 only
    const float radii[] = {9.5f, 0.4f, 6.0f, 6.01f, 5.99f, 14.2f, 1.0f, 3.3f, 3.2f, 3.4f, 11.0f, 2.0f};
    int n = 0;
    for (int y = 0; y < image.height; y += 2)
        for (int x = 0; x < image.width; ++x, ++n) {
            const float radius = radii[size_t((n * 7 + y) % 12)];
            float fast[3], direct[3];
            discs.at(x, y, radius, fast);
            directDiscAverage(image, x, y, radius, direct);
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(fast[k], direct[k], 0.01f) << radius << " at " << x << "," << y;
        }
}

// An impulse worked by hand: radius 1 weighs the centre and its four neighbours 1 (the
// neighbours by radius + 1 - q = 1), the four diagonal cells 2 - sqrt 2 = 0.585786, so the
// total is 7.343146 and each cell's share of 255 is 255 x weight / 7.343146.
TEST(DiscAverage, ImpulseAtRadiusOne)
{
    FloatImage image(9, 9, 1);
    image.setAllSamples(0.0f);
    image.pixelAt(4, 4)[0] = 255.0f;
    const DiscAverage<float> discs(image, 1.0f);
    struct Case {
        int x, y;
        float expected;
    } cases[] = {{4, 4, 34.72626f}, {5, 4, 34.72626f}, {4, 3, 34.72626f}, {5, 5, 20.34217f}, {3, 5, 20.34217f},
                 {6, 4, 0.0f},      {2, 2, 0.0f}};
    for (const Case& c : cases) {
        float v = -1.0f;
        discs.at(c.x, c.y, 1.0f, &v);
        EXPECT_NEAR(v, c.expected, 1e-4f) << c.x << "," << c.y;
    }
}

// Blur method 2 written out directly: the (2g + 1)² kernel with the box profile on the
// distance (1 below radius - 1, radius - q below radius), normalised, convolved over every
// channel into a new image (the 8-bit result truncated), then mixed with the unblurred image.
template <typename T>
ImageBuffer<T> directCircleBlur(const ImageBuffer<T>& image, float radius, float amount)
{
    const int g = int(std::ceil(radius - 1.0f)), n = 2 * g + 1;
    std::vector<float> kernel(size_t(n) * size_t(n));
    float sum = 0.0f;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float dx = float(i - g), dy = float(j - g);
            const float t = std::sqrt(dx * dx + dy * dy);
            const float v = t < radius - 1.0f ? 1.0f : (t >= radius ? 0.0f : radius - t);
            kernel[size_t(j) * size_t(n) + size_t(i)] = v;
            sum += v;
        }
    ImageBuffer<T> out(image);
    const int ch = image.fPixelWidth;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int k = 0; k < ch; ++k) {
                float acc = 0.0f;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        const int sx = std::clamp(x - g + i, 0, image.width - 1);
                        const int sy = std::clamp(y - g + j, 0, image.height - 1);
                        acc += kernel[size_t(j) * size_t(n) + size_t(i)] * (1.0f / sum) * float(image.pixelAt(sx, sy)[k]);
                    }
                const float disc = std::is_same<T, float>::value ? acc : float(int(std::clamp(acc, 0.0f, 255.0f)));
                const float mixed = std::clamp(disc * amount + float(image.pixelAt(x, y)[k]) * (1.0f - amount), 0.0f, 255.0f);
                out.pixelAt(x, y)[k] = std::is_same<T, float>::value ? T(mixed) : T(int(mixed));
            }
    return out;
}

template <typename T>
void checkWholeImageBlur()
{
    struct Case {
        int w, h, ch;
        float radius, amount;
    } cases[] = {
        {37, 29, 3, 1.5f, 1.0f},  {37, 29, 3, 2.0f, 1.0f}, {37, 29, 4, 3.5f, 1.0f},  {37, 29, 1, 4.25f, 0.5f},
        {90, 23, 3, 7.0f, 1.0f},  {90, 23, 2, 12.6f, 0.8f}, {150, 20, 3, 21.0f, 1.0f},
        // Discs wider than the picture (the blur holds radii to the longer side plus one),
        // a single row and a single column.
        {6, 4, 3, 6.5f, 1.0f},    {70, 1, 3, 5.5f, 1.0f},   {1, 40, 1, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ImageBuffer<T> image = patterned<T>(c.w, c.h, c.ch, unsigned(c.w + c.ch));
        const ImageBuffer<T> expected = directCircleBlur(image, c.radius, c.amount);
        image.blur(2, c.radius, c.amount);
        for (size_t m = 0; m < image.sampleCount(); ++m)
            ASSERT_LE(std::fabs(float(image.data[m]) - float(expected.data[m])), tolerance<T>())
                << c.w << "x" << c.h << "x" << c.ch << " radius " << c.radius << " sample " << m;
    }
}

TEST(DiscBlur, MatchesTheDirectConvolutionFloat) { checkWholeImageBlur<float>(); }
TEST(DiscBlur, MatchesTheDirectConvolutionEightBit) { checkWholeImageBlur<uint8_t>(); }

// A flat picture stays flat to the edges, whatever the radius: the repeated edge pixels and
// every cell's weight are counted once.
TEST(DiscBlur, FlatPicturesStayFlat)
{
    for (const float radius : {1.5f, 4.0f, 30.7f}) {
        FloatImage image(80, 50, 3);
        image.fill(200.0f, 120.0f, 40.0f, 255.0f);
        image.blur(2, radius, 1.0f);
        for (size_t m = 0; m < image.sampleCount(); ++m)
            ASSERT_NEAR(image.data[m], m % 3 == 0 ? 200.0f : (m % 3 == 1 ? 120.0f : 40.0f), 1e-3f) << radius;
    }
}

} // namespace
