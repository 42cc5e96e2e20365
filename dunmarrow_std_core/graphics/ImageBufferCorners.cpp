// Rounded inner corners of a border's window. The loops stay on the calling thread: only
// the four corner squares are visited, and the squares are small next to the picture.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

template <typename T>
void ImageBuffer<T>::paintRoundedCorners(int left, int right, int top, int bottom, int radius,
                                         const ColorRGBA& colour, const RenderGeometry* geometry)
{
    if (!data || width <= 0 || height <= 0 || radius <= 0)
        return;
    const int64_t w = width, h = height;
    // The insets in this image's coordinates, in 64 bits: a geometry may hold anything.
    int64_t l = left, r = right, t = top, b = bottom;
    if (geometry) {
        l -= geometry->regionX;
        r += int64_t(geometry->regionX) + w - geometry->outputWidth;
        t -= geometry->regionY;
        b += int64_t(geometry->regionY) + h - geometry->outputHeight;
    }
    const int64_t e = radius;
    // Corner squares: columns [l, l + e) and [w - r - e, w - r), rows [t, t + e) and
    // [h - b - e, h - b); where they overlap the right and the bottom ones win.
    const int64_t leftFrom = l, leftTo = l + e;
    const int64_t rightFrom = w - r - e, rightTo = w - r;
    const int64_t topFrom = t, topTo = t + e;
    const int64_t bottomFrom = h - b - e, bottomTo = h - b;
    const float cx[2] = {float(l + e - 1), float(w - r - e)};
    const float cy[2] = {float(t + e - 1), float(h - b - e)};
    const float ef = float(e);
    const float paint[4] = {colour.r, colour.g, colour.b, colour.a};
    const int n = std::min(fPixelWidth, 4);

    const int64_t y0 = std::max<int64_t>(0, std::min(topFrom, bottomFrom));
    const int64_t y1 = std::min<int64_t>(h, std::max(topTo, bottomTo));
    const int64_t x0 = std::max<int64_t>(0, std::min(leftFrom, rightFrom));
    const int64_t x1 = std::min<int64_t>(w, std::max(leftTo, rightTo));
    // Which square's side a row (column) lies in: 1 the bottom (right) one, which wins
    // where both hold it, 0 the top (left) one, -1 neither.
    auto sideOf = [](int64_t v, int64_t firstFrom, int64_t firstTo, int64_t secondFrom, int64_t secondTo) {
        if (v >= secondFrom && v < secondTo)
            return 1;
        return v >= firstFrom && v < firstTo ? 0 : -1;
    };
    for (int64_t y = y0; y < y1; ++y) {
        const int side = sideOf(y, topFrom, topTo, bottomFrom, bottomTo);
        if (side < 0)
            continue;
        const float dy = float(y) - cy[side];
        for (int64_t x = x0; x < x1; ++x) {
            const int column = sideOf(x, leftFrom, leftTo, rightFrom, rightTo);
            if (column < 0)
                continue;
            const float dx = float(x) - cx[column];
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (!(dist > 0.0f) || !(dist >= ef - 2.0f))
                continue;
            const float v = std::clamp(ef - dist, 0.0f, 2.0f);
            const float u = 2.0f - v;
            const float cover = u * u * u / 8.0f;
            if (!(cover > 0.1f))
                continue;
            T* p = pixelAt(int(x), int(y));
            for (int k = 0; k < n; ++k)
                storeSample(p[k], cover * paint[k] + (1.0f - cover) * static_cast<float>(p[k]));
        }
    }
}

template void ImageBuffer<uint8_t>::paintRoundedCorners(int, int, int, int, int, const ColorRGBA&,
                                                        const RenderGeometry*);
template void ImageBuffer<float>::paintRoundedCorners(int, int, int, int, int, const ColorRGBA&,
                                                      const RenderGeometry*);
