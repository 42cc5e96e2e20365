#pragma once
// Small fixtures shared by the tone effect tests: images made here, masks that count their
// queries, and comparisons of 8-bit and float renders.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ImageModSelector.h"

namespace tonetest {

// A mask answering a fixed strength (or one computed from the position) and counting queries.
class TestMask : public ImageModSelector {
public:
    explicit TestMask(float strength = 1.0f) : ImageModSelector(GrowString("Test Mask"), GrowString("")), strength(strength) {}
    ImageMod* createInstance() const override { return new TestMask(strength); }
    float maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const override
    {
        ++queries;
        return byPosition ? byPosition(x, y) : strength;
    }
    float maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const override
    {
        ++queries;
        return byPosition ? byPosition(x, y) : strength;
    }

    float strength;
    std::function<float(int, int)> byPosition;
    mutable std::atomic<int> queries{0};
};

// Deterministic pseudo-random samples (a small LCG, the same on every machine).
inline ByteImage randomByteImage(int width, int height, int channels, uint32_t seed = 12345)
{
    ByteImage image(width, height, channels);
    uint32_t state = seed;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = static_cast<uint8_t>(state >> 24);
    }
    return image;
}

// Float samples for the per-sample memo of the pixel-block effects: the top half never
// repeats (and strays a little outside 0..255, one sample is NaN), the bottom half repeats
// the 256 levels of an 8-bit photo. Large enough that every block of the split, on any
// machine, sees thousands of samples of each kind.
inline FloatImage memoTestImage(int channels, uint32_t seed)
{
    FloatImage image(512, 512, channels);
    uint32_t state = seed;
    const size_t half = image.sampleCount() / 2;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = i < half ? float(state >> 8) * (260.0f / 16777216.0f) - 2.0f : float(state >> 24);
    }
    image.data[5] = std::nanf("");
    return image;
}

// Float samples where a per-sample curve or table can slip, in every sample position of
// width x height pixels: NaN, infinities, signed zeros, denormals, values below 0 and above
// 255, 0 and 255 and the floats either side, every table node of a 2048-entry curve on the
// 0..255 scale (j x 255 / 2047) with its neighbours, and random fractions for the rest.
inline FloatImage awkwardSampleImage(int width, int height, int channels)
{
    std::vector<float> special = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, 0.0f, -0.0f, 1e-45f, -1e-45f,
                                  -3.0f, 262.0f, 1e4f, -1e30f, 3e38f, 255.0f, std::nextafter(255.0f, 0.0f),
                                  std::nextafter(255.0f, 300.0f), 127.5f, 90.0f};
    for (int j = 0; j <= 2047; ++j) {
        const float node = float(j) * 255.0f / 2047.0f;
        special.push_back(node);
        special.push_back(std::nextafter(node, 0.0f));
        special.push_back(std::nextafter(node, 300.0f));
    }
    FloatImage image(width, height, channels);
    uint32_t state = 31337;
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.data[i] = i < special.size() ? special[i] : float(state >> 8) * (270.0f / 16777216.0f) - 7.5f;
    }
    return image;
}

// Whether a fast form's sample has the bits of the written form's: equal bits, or both not a
// number (which NaN an operation on a NaN returns, its sign among them, is the compiler's
// choice: clang's code for the written form may return the other operand's).
inline bool sameBitsOrNaN(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0 || (std::isnan(a) && std::isnan(b));
}

// The samples next to 255 on either side of the first one that a scaling to 0..1 (a division
// by 255 or a product with 0.003921569) takes to 1 or above: those just below it read the
// curve's last segment at a place that may round up to the table's end.
inline std::vector<float> unitEdgeSamples(float (*scale)(float))
{
    float v = 256.0f;
    while (scale(v) >= 1.0f)
        v = std::nextafter(v, 0.0f);
    std::vector<float> out;
    for (int k = 0; k < 12; ++k, v = std::nextafter(v, 0.0f))
        out.push_back(v);
    for (int k = 0; k < 4; ++k)
        out.push_back(std::nextafter(out[k == 0 ? 0 : out.size() - 1], 300.0f));
    return out;
}

// Writes samples into the image from sample index at on.
inline void placeSamples(FloatImage& image, const std::vector<float>& samples, size_t at)
{
    for (size_t k = 0; k < samples.size() && at + k < image.sampleCount(); ++k)
        image.data[at + k] = samples[k];
}

// A chroma (a* or b* of Lab) through a curve, written out the plain way: the table position
// (x + 0.5) x 2047 of x = value / 128, the first entry at or below x = -0.5 and the last at or
// above 0.5, back on the chroma scale.
inline float chromaThroughCurveByHand(const Curve& curve, float value)
{
    const GrowArray<float>& t = curve.table;
    const float x = value / 128.0f;
    float y;
    if (x >= 0.5f) {
        y = t[Curve::kTableSize - 1];
    } else if (!(x > -0.5f)) {
        y = t[0];
    } else {
        const float p = value * 15.9921875f + 1023.5f;
        int i = static_cast<int>(p);
        if (i > Curve::kTableSize - 2)
            i = Curve::kTableSize - 2;
        const float fi = static_cast<float>(i);
        y = (fi + 1.0f - p) * t[i] + (p - fi) * t[i + 1];
    }
    return (y - 0.5f) * 128.0f;
}

inline FloatImage toFloat(const ByteImage& source)
{
    FloatImage image(source.width, source.height, source.fPixelWidth);
    for (size_t i = 0; i < source.sampleCount(); ++i)
        image.data[i] = source.data[i];
    return image;
}

inline ByteImage pixels8(std::initializer_list<std::initializer_list<int>> list, int channels = 3)
{
    ByteImage image(static_cast<int>(list.size()), 1, channels);
    int i = 0;
    for (const auto& px : list) {
        int k = 0;
        for (int v : px)
            if (k < channels)
                image.data[i * channels + k++] = static_cast<uint8_t>(v);
        ++i;
    }
    return image;
}

template <typename T>
bool sameSamples(const ImageBuffer<T>& a, const ImageBuffer<T>& b)
{
    if (a.width != b.width || a.height != b.height || a.fPixelWidth != b.fPixelWidth)
        return false;
    for (size_t i = 0; i < a.sampleCount(); ++i) {
        if constexpr (std::is_same_v<T, float>) {
            if (std::memcmp(&a.data[i], &b.data[i], sizeof(float)) != 0)
                return false;
        } else if (a.data[i] != b.data[i]) {
            return false;
        }
    }
    return true;
}

// Largest |byte - float| over all samples.
inline float largestTwinGap(const ByteImage& b, const FloatImage& f)
{
    float gap = 0.0f;
    for (size_t i = 0; i < b.sampleCount(); ++i)
        gap = std::max(gap, std::fabs(float(b.data[i]) - f.data[i]));
    return gap;
}

// The first float sample that is not a number between lo and hi, -1 when there is none.
inline long firstSampleOutside(const FloatImage& image, float lo, float hi, size_t from = 0)
{
    for (size_t i = from; i < image.sampleCount(); ++i)
        if (!(image.data[i] >= lo && image.data[i] <= hi))
            return long(i);
    return -1;
}

// The bits of a float, and the float of some bits.
inline uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline float fromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

inline ApplyContext maskContext(ImageModSelector* mask)
{
    ApplyContext context;
    context.mask = mask;
    return context;
}

// A clone made the way renderers make them.
inline std::unique_ptr<ImageMod> cloneOf(const ImageMod& mod)
{
    std::unique_ptr<ImageMod> copy(mod.createInstance());
    copy->copyFrom(mod);
    return copy;
}

} // namespace tonetest
