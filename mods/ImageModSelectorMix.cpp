// Mixing an effect's result with its input by a mask's strength, pixel by pixel.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModSelector.h"

bool ImageModSelector::mixByMask8(const ByteImage& unprocessed, ByteImage& processed,
                                  const RenderGeometry* geometry) const
{
    if (unprocessed.width != processed.width || unprocessed.height != processed.height ||
        unprocessed.fPixelWidth != processed.fPixelWidth)
        return false;
    if (!unprocessed.data || !processed.data)
        return true;
    const int ch = processed.fPixelWidth;
    for (int y = 0; y < processed.height; ++y) {
        for (int x = 0; x < processed.width; ++x) {
            const float m = maskValue8(unprocessed, x, y, geometry);
            const uint8_t* u = unprocessed.pixelAt(x, y);
            uint8_t* p = processed.pixelAt(x, y);
            for (int k = 0; k < ch; ++k) {
                const double keep = double(u[k]) * (1.0 - double(m));
                const double mixed = keep + double(float(p[k]) * m);
                // A mask strength outside 0..1 must not reach an undefined conversion.
                p[k] = mixed > 0.0 ? (mixed < 255.0 ? uint8_t(mixed) : uint8_t(255)) : uint8_t(0);
            }
        }
    }
    return true;
}

bool ImageModSelector::mixByMaskFloat(const FloatImage& unprocessed, FloatImage& processed,
                                      const RenderGeometry* geometry) const
{
    if (unprocessed.width != processed.width || unprocessed.height != processed.height ||
        unprocessed.fPixelWidth != processed.fPixelWidth)
        return false;
    if (!unprocessed.data || !processed.data)
        return true;
    const int ch = processed.fPixelWidth;
    for (int y = 0; y < processed.height; ++y) {
        for (int x = 0; x < processed.width; ++x) {
            const float m = maskValueFloat(unprocessed, x, y, geometry);
            const float* u = unprocessed.pixelAt(x, y);
            float* p = processed.pixelAt(x, y);
            for (int k = 0; k < ch; ++k)
                p[k] = u[k] * (1.0f - m) + p[k] * m;
        }
    }
    return true;
}
