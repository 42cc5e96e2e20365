/*
 * Paints a soft-edged disc over an image, clipped to the image bounds. The box around the disc is
 * computed once, then its rows are handed to parallelFor. Each pixel takes its coverage from its
 * squared distance to the centre and is blended there, with a separate formula for images that
 * carry alpha.
 */
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <algorithm>
#include <cmath>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "platform/Parallel.h"

namespace {

// The integer part of a box edge or squared radius, kept inside int range (NaN gives 0).
int64_t integerPart(double v)
{
    if (std::isnan(v))
        return 0;
    // The limits lie inside the int64 range, because converting a larger double is undefined.
    return int64_t(std::max(-4.0e18, std::min(4.0e18, v)));
}

} // namespace

template <typename T>
void ImageBuffer<T>::paintSoftDisc(int x, int y, const ColorRGBA& colour, float innerRadius, float radius)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const int64_t x0 = std::max<int64_t>(0, integerPart(double(x) - double(radius)));
    const int64_t x1 = std::min<int64_t>(width - 1, integerPart(double(x) + double(radius)));
    const int64_t y0 = std::max<int64_t>(0, integerPart(double(y) - double(radius)));
    const int64_t y1 = std::min<int64_t>(height - 1, integerPart(double(y) + double(radius)));
    if (x0 > x1 || y0 > y1)
        return;
    // Squares are truncated like the distances they are compared with: a radius of 2.5 gives 6.
    const float inner2 = float(integerPart(double(innerRadius) * double(innerRadius)));
    const float outer2 = float(integerPart(double(radius) * double(radius)));
    const float c[3] = {colour.r, colour.g, colour.b};
    const int channels = fPixelWidth;
    const int first = int(x0), last = int(x1);
    // y1 is the last row to paint and the range end is exclusive, hence the 1.
    platform::parallelFor(int(y0), int(y1) + 1, [&](int row) {
        T* p = pixelAt(first, row);
        const float dy = float(y - row);
        for (int column = first; column <= last; ++column, p += channels) {
            const float dx = float(x - column);
            const float d2 = dx * dx + dy * dy;
            float a = colour.a;
            // Coverage falls linearly in squared distance: with inner2 = 16 and outer2 = 64, d2 =
            // 40 gives half.
            if (d2 > inner2)
                a = std::max(0.0f, 1.0f - (d2 - inner2) / (outer2 - inner2)) * colour.a;
            const float h = a * 0.003921569f;
            const float l = 1.0f - h;
            if (channels == 4) {
                // Colours are not premultiplied, so they are weighted by alpha and divided by the
                // resulting alpha o. When o is 0 the pixel is left alone, which avoids the
                // division.
                const float alpha = float(p[3]) / 255.0f;
                const float o = alpha * l + h;
                if (o != 0.0f) {
                    for (int k = 0; k < 3; ++k)
                        storeSample(p[k], (float(p[k]) * alpha * l + h * c[k]) / o);
                    storeSample(p[3], o * 255.0f);
                }
            } else {
                for (int k = 0; k < channels; ++k)
                    storeSample(p[k], h * c[std::min(k, 2)] + l * float(p[k]));
            }
        }
    });
}

template void ImageBuffer<uint8_t>::paintSoftDisc(int, int, const ColorRGBA&, float, float);
template void ImageBuffer<float>::paintSoftDisc(int, int, const ColorRGBA&, float, float);
