// Mixing an effect's result with its input by a mask's strength, pixel by pixel.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModSelector.h"

namespace {

// unprocessed x (1 - m) + processed x m for one sample. The 8-bit form keeps the first
// product in double, widens the second from single precision and truncates the sum.
inline uint8_t mixSample(uint8_t unprocessed, uint8_t processed, float m)
{
    const double keep = double(unprocessed) * (1.0 - double(m));
    const double mixed = keep + double(float(processed) * m);
    // A mask strength outside 0..1 must not reach an undefined conversion.
    return mixed > 0.0 ? (mixed < 255.0 ? uint8_t(mixed) : uint8_t(255)) : uint8_t(0);
}

// The float form stays in single precision, unclamped.
inline float mixSample(float unprocessed, float processed, float m)
{
    return unprocessed * (1.0f - m) + processed * m;
}

inline float maskValue(const ImageModSelector& mask, const ByteImage& image, int x, int y, const RenderGeometry* g)
{
    return mask.maskValue8(image, x, y, g);
}

inline float maskValue(const ImageModSelector& mask, const FloatImage& image, int x, int y, const RenderGeometry* g)
{
    return mask.maskValueFloat(image, x, y, g);
}

// Rows top to bottom on the calling thread, the mask evaluated on the unprocessed image.
template <typename T>
bool mixByMask(const ImageModSelector& mask, const ImageBuffer<T>& unprocessed, ImageBuffer<T>& processed,
               const RenderGeometry* geometry)
{
    if (unprocessed.width != processed.width || unprocessed.height != processed.height ||
        unprocessed.fPixelWidth != processed.fPixelWidth)
        return false;
    if (!unprocessed.data || !processed.data)
        return true;
    const int ch = processed.fPixelWidth;
    for (int y = 0; y < processed.height; ++y) {
        for (int x = 0; x < processed.width; ++x) {
            const float m = maskValue(mask, unprocessed, x, y, geometry);
            const T* u = unprocessed.pixelAt(x, y);
            T* p = processed.pixelAt(x, y);
            for (int k = 0; k < ch; ++k)
                p[k] = mixSample(u[k], p[k], m);
        }
    }
    return true;
}

} // namespace

bool ImageModSelector::mixByMask8(const ByteImage& unprocessed, ByteImage& processed,
                                  const RenderGeometry* geometry) const
{
    return mixByMask(*this, unprocessed, processed, geometry);
}

bool ImageModSelector::mixByMaskFloat(const FloatImage& unprocessed, FloatImage& processed,
                                      const RenderGeometry* geometry) const
{
    return mixByMask(*this, unprocessed, processed, geometry);
}
