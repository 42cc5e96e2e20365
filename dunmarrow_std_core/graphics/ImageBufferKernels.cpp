// Kernels applied at one pixel, for effects whose kernel changes from pixel to pixel.
// Both sample types accumulate in single precision and the 8-bit form truncates once, at
// the end: truncating every partial sum would drop each tap's share below one level, and
// a wide kernel of small weights would sum a bright picture to black.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

inline int clampedCoordinate(int64_t v, int size)
{
    return v < 0 ? 0 : (v >= size ? size - 1 : int(v));
}

} // namespace

template <typename T>
void ImageBuffer<T>::convolveAt(int x, int y, const float* kernel, int kw, int kh, T* target) const
{
    const int n = std::min(fPixelWidth, 3);
    float acc[3] = {0.0f, 0.0f, 0.0f};
    if (data && width > 0 && height > 0 && kernel && kw > 0 && kh > 0) {
        const int64_t hx = kw / 2, hy = kh / 2;
        for (int r = 0; r < kh; ++r) {
            const T* srow = row(clampedCoordinate(int64_t(y) - hy + r, height));
            const float* wrow = kernel + size_t(r) * size_t(kw);
            for (int c = 0; c < kw; ++c) {
                const float w = wrow[c];
                if (w == 0.0f)
                    continue;
                const T* s = srow + size_t(clampedCoordinate(int64_t(x) - hx + c, width)) * size_t(fPixelWidth);
                for (int k = 0; k < n; ++k)
                    acc[k] += w * static_cast<float>(s[k]);
            }
        }
    }
    for (int k = 0; k < n; ++k)
        storeSample(target[k], acc[k]);
}

template <typename T>
void ImageBuffer<T>::discAverageAt(int x, int y, float radius, T* target) const
{
    if (!(radius > 0.0f))
        radius = 0.0f;
    const int l = int(std::ceil(std::min(radius, 1073741824.0f)));
    const int side = 2 * l + 1;
    // One buffer per thread, grown to the largest disc it has made.
    thread_local std::vector<float> kernel;
    const size_t cells = size_t(side) * size_t(side);
    if (kernel.size() < cells)
        kernel.resize(cells);
    float sum = 0.0f;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const float di = float(i - l), dj = float(j - l);
            const float q = std::sqrt(di * di + dj * dj);
            const float w = q < radius ? 1.0f : (q < radius + 1.0f ? radius + 1.0f - q : 0.0f);
            kernel[size_t(j) * size_t(side) + size_t(i)] = w;
            sum += w;
        }
    const float inv = 1.0f / sum;
    for (size_t c = 0; c < cells; ++c)
        kernel[c] *= inv;
    convolveAt(x, y, kernel.data(), side, side, target);
    for (int k = 0; k < std::min(fPixelWidth, 3); ++k)
        storeSample(target[k], clampSample(static_cast<float>(target[k])));
}

template void ImageBuffer<uint8_t>::convolveAt(int, int, const float*, int, int, uint8_t*) const;
template void ImageBuffer<float>::convolveAt(int, int, const float*, int, int, float*) const;
template void ImageBuffer<uint8_t>::discAverageAt(int, int, float, uint8_t*) const;
template void ImageBuffer<float>::discAverageAt(int, int, float, float*) const;
