// The per-pixel tone members of the image template and paste.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/Curve.h"
#include "platform/Parallel.h"

// ---- gamma: the two kinds differ in how they read and store a sample ----

uint8_t gammaSample8(uint8_t c, float x) { return gammaSample8(c, x, gammaPower(x)); }

// Form for a single sample: it works out the power on every call. Loops should compute gammaPower
// once and use the three-argument form, as the gamma members do.
float gammaSampleF(float c, float x) { return gammaSampleF(c, x, gammaPower(x)); }

template <>
void ImageBuffer<uint8_t>::gamma(uint8_t* pixel, float x) const
{
    // True for x equal to 1 and for NaN; both leave the pixel as it was.
    if (!(x < 1.0f) && !(x > 1.0f))
        return;
    const float power = gammaPower(x);
    for (int k = 0; k < colorChannels; ++k)
        pixel[k] = gammaSample8(pixel[k], x, power);
}

template <>
void ImageBuffer<float>::gamma(float* pixel, float x) const
{
    if (!(x < 1.0f) && !(x > 1.0f))
        return;
    // The power depends on x alone, so one value serves every colour channel; channels from
    // colorChannels on are not touched.
    const float power = gammaPower(x);
    for (int k = 0; k < colorChannels; ++k)
        pixel[k] = gammaSampleF(pixel[k], x, power);
}

template <typename T>
void ImageBuffer<T>::saturatePixel(T* pixel, float x) const
{
    saturateSamples(pixel, fPixelWidth, colorChannels, x);
}

template <typename T>
void ImageBuffer<T>::gammaAndSaturation(T* pixel, float x) const
{
    if (x < 1.0f) {
        // Darkening also drains colour: x = 0.5 gives s of about 0.76, and x = 0 gives 0. At 1 and
        // above only the gamma step runs.
        const float s = std::pow(1.0f - std::fabs(x - 1.0f), 0.4f);
        gamma(pixel, x);
        saturatePixel(pixel, s);
    } else {
        gamma(pixel, x);
    }
}

// Pushes each channel towards 255 when the colour is above the midpoint 127.5 and towards 0 when
// below, in proportion to its distance from the midpoint. The factor 0.007843138 is 1 / 127.5, so
// that distance scales to 0..1. With amount 1, c = 100 and v = 191.25 the push is half of the
// remaining 155, giving 177.5 before storing.
template <typename T>
void ImageBuffer<T>::overlayColor(T* pixel, const float* colour, float amount) const
{
    if (amount == 0.0f)
        return;
    for (int k = 0; k < colorChannels; ++k) {
        const float v = colour[k];
        float c = static_cast<float>(pixel[k]);
        if (v > 127.5f)
            c = c + (v - 127.5f) * 0.007843138f * amount * (255.0f - c);
        else
            c = c - c * amount * (127.5f - v) * 0.007843138f;
        storeSample(pixel[k], clampSample(c));
    }
}

// Moves every colour channel by the same fraction of its way to 255 or to 0, the fraction being
// the one that takes the luma to the target. From luma 100 to target 150 it is 50 / 155, so a
// channel at 200 rises to about 217.7. A target within 0..255 is expected, as the result is stored
// without clampSample.
template <typename T>
void ImageBuffer<T>::setLuminance(T* pixel, float target) const
{
    const float y = pixelLuma(pixel, fPixelWidth);
    if (y != 0.0f && y != 255.0f) {
        if (target > y) {
            const float f = (target - y) / (255.0f - y);
            for (int k = 0; k < colorChannels; ++k) {
                const float c = static_cast<float>(pixel[k]);
                storeSample(pixel[k], c + f * (255.0f - c));
            }
        } else {
            const float f = (y - target) / y;
            for (int k = 0; k < colorChannels; ++k) {
                const float c = static_cast<float>(pixel[k]);
                storeSample(pixel[k], c - f * c);
            }
        }
    } else {
        // At luma 0 or 255 one of the divisions above could have a zero divisor, so the pixel
        // becomes a flat grey at the target instead.
        for (int k = 0; k < colorChannels; ++k)
            storeSample(pixel[k], target);
    }
}

template <typename T>
void ImageBuffer<T>::applyLumaCurve(T* pixel, const Curve& curve, float amount) const
{
    const float l = pixelLuma(pixel, fPixelWidth);
    float position;
    // The byte form multiplies in double and the float form in single precision; merging the two
    // could change the last bits of the curve position.
    if constexpr (std::is_same_v<T, uint8_t>)
        position = static_cast<float>(l * (1.0 / 255.0));
    else
        position = l * 0.003921569f;
    // Blends the curve's output, scaled to 0..255, with the old luma. For l = 100, a curve value
    // of 0.6 and amount 0.5, the target is 76.5 + 50 = 126.5.
    const float target = amount * 255.0f * curve.valueAt(position) + (1.0f - amount) * l;
    // setLuminance with the luma already at hand and without branches on the pixel (both
    // factors computed, one selected): a tone curve runs this for every pixel of a photo,
    // where which way a pixel moves cannot be predicted. The same bits as setLuminance.
    const bool inside = l != 0.0f && l != 255.0f;
    const bool up = target > l;
    // The divisor becomes 1 whenever this factor will not be selected, so computing both never
    // divides by zero at luma 0 or 255.
    const float upFactor = (target - l) / (inside && up ? 255.0f - l : 1.0f);
    const float downFactor = (l - target) / (inside && !up ? l : 1.0f);
    for (int k = 0; k < colorChannels; ++k) {
        const float c = static_cast<float>(pixel[k]);
        const float moved = up ? c + upFactor * (255.0f - c) : c - downFactor * c;
        storeSample(pixel[k], inside ? moved : target);
    }
}

template <typename T>
void ImageBuffer<T>::lumaHistogram(GrowArray<int>& histogram) const
{
    // The 256 bins are set up before the image is checked, so an empty image still yields a full
    // histogram of zeros.
    histogram.clear();
    for (int i = 0; i < 256; ++i)
        histogram.push(0);
    if (!data || width <= 0 || height <= 0)
        return;
    const size_t n = size_t(width) * size_t(height);
    const T* p = data;
    for (size_t i = 0; i < n; ++i, p += fPixelWidth) {
        // The cast truncates towards zero, so -0.5 counts in bin 0 and 255.9 in bin 255. Lumas
        // outside are dropped, so the bins may sum to less than the pixel count.
        const float l = pixelLuma(p, fPixelWidth);
        // Only lumas that truncate into 0..255 are counted (NaN is not).
        if (l > -1.0f && l < 256.0f)
            ++histogram.items[static_cast<int>(l)];
    }
}

// ---- paste ----

namespace {

// Copies or adds the part of the source left after cropping the insets. Source pixel (i, j) lands
// at (x + i, y + j), so x and y place the corner of the uncropped source and a larger left inset
// does not shift the picture.
template <typename T>
void pasteImpl(ImageBuffer<T>& target, const ImageBuffer<uint8_t>& source, int x, int y,
               int left, int right, int top, int bottom, int mode)
{
    if (!target.data || !source.data)
        return;
    // A negative inset would reach outside the source, so it counts as 0.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::max(right, 0);
    bottom = std::max(bottom, 0);
    const int64_t colEnd = int64_t(source.width) - right;   // one past the last column
    const int64_t rowEnd = int64_t(source.height) - bottom; // one past the last row
    if (colEnd <= left || rowEnd <= top)
        return;
    // Source columns whose destination lies inside the target.
    const int64_t firstCol = std::max<int64_t>(left, -int64_t(x));
    // Columns are clipped once here so the inner loop needs no bounds test. Pasting a source 20
    // wide at x = 90 into a target 100 wide keeps columns 0 to 9; at x = -5 the first column is 5.
    // The 64-bit sums keep extreme offsets from overflowing.
    const int64_t lastCol = std::min<int64_t>(colEnd, int64_t(target.width) - int64_t(x));
    if (lastCol <= firstCol)
        return;
    // Only channels both images have are written; further target channels keep their values, and
    // each image advances by its own pixel width.
    const int n = std::min(source.fPixelWidth, target.fPixelWidth);
    const int srcStep = source.fPixelWidth;
    const int dstStep = target.fPixelWidth;
    platform::parallelFor(top, static_cast<int>(rowEnd), [&](int j) {
        // Rows are clipped here, per task. Different j give different target rows, so no two tasks
        // write the same one.
        const int64_t dy = int64_t(y) + j;
        if (dy < 0 || dy >= target.height)
            return;
        const uint8_t* s = source.pixelAt(static_cast<int>(firstCol), j);
        T* d = target.pixelAt(static_cast<int>(int64_t(x) + firstCol), static_cast<int>(dy));
        for (int64_t i = firstCol; i < lastCol; ++i, s += srcStep, d += dstStep) {
            for (int k = 0; k < n; ++k) {
                // Mode 1 adds, and any other value overwrites. Byte sums stop at 255 (200 + 100
                // stores 255), while float sums may go above it.
                if (mode == 1) {
                    if constexpr (std::is_same_v<T, uint8_t>)
                        d[k] = static_cast<uint8_t>(std::min(int(d[k]) + int(s[k]), 255));
                    else
                        d[k] += static_cast<float>(s[k]);
                } else {
                    d[k] = static_cast<T>(s[k]);
                }
            }
        }
    });
}

} // namespace

template <typename T>
void ImageBuffer<T>::paste(const ImageBuffer<uint8_t>& source, int x, int y, const PixelInsets* insets, int mode)
{
    if (insets)
        pasteImpl(*this, source, x, y, insets->left, insets->right, insets->top, insets->bottom, mode);
    else
        pasteImpl(*this, source, x, y, 0, 0, 0, 0, mode);
}

// The array holds left, right, top, bottom, in that order.
template <typename T>
void ImageBuffer<T>::paste(const ImageBuffer<uint8_t>& source, int x, int y, const int* insets, int mode)
{
    if (insets)
        pasteImpl(*this, source, x, y, insets[0], insets[1], insets[2], insets[3], mode);
    else
        pasteImpl(*this, source, x, y, 0, 0, 0, 0, mode);
}

// A literal nullptr would fit both pointer overloads equally well and fail to compile as
// ambiguous; this exact match settles it.
template <typename T>
void ImageBuffer<T>::paste(const ImageBuffer<uint8_t>& source, int x, int y, std::nullptr_t, int mode)
{
    pasteImpl(*this, source, x, y, 0, 0, 0, 0, mode);
}

// The template bodies are in a source file, so other translation units can link only to what is
// instantiated here. A new template member needs its line in this list; gamma has none because it
// is fully specialised for both sample types.
#define LUMIYO_INSTANTIATE_PIXEL_MEMBERS(T)                                                              \
    template void ImageBuffer<T>::saturatePixel(T*, float) const;                                       \
    template void ImageBuffer<T>::gammaAndSaturation(T*, float) const;                                  \
    template void ImageBuffer<T>::overlayColor(T*, const float*, float) const;                          \
    template void ImageBuffer<T>::setLuminance(T*, float) const;                                        \
    template void ImageBuffer<T>::applyLumaCurve(T*, const Curve&, float) const;                        \
    template void ImageBuffer<T>::lumaHistogram(GrowArray<int>&) const;                                 \
    template void ImageBuffer<T>::paste(const ImageBuffer<uint8_t>&, int, int, const PixelInsets*, int); \
    template void ImageBuffer<T>::paste(const ImageBuffer<uint8_t>&, int, int, const int*, int);         \
    template void ImageBuffer<T>::paste(const ImageBuffer<uint8_t>&, int, int, std::nullptr_t, int);

LUMIYO_INSTANTIATE_PIXEL_MEMBERS(uint8_t)
LUMIYO_INSTANTIATE_PIXEL_MEMBERS(float)
