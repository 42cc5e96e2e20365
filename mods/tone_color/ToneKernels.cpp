/*
 * Rewrites one image row in place, using the luma of a blurred copy as each pixel's local
 * reference. Both exported functions forward to one template, which either bends the pixel's luma
 * around that reference or overlays its colour samples with a bias derived from it.
 */
#include "mods/tone_color/ToneKernels.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"

namespace {

template <typename T>
void dynamicsRow(ImageBuffer<T>& image, const ImageBuffer<T>& blurred, int y, float d, int method,
                 const ApplyContext* context)
{
    // The blurred copy is made from this image; anything else has nothing to offer.
    if (!image.data || !blurred.data || blurred.width != image.width || blurred.height != image.height ||
        y < 0 || y >= image.height)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    // The two buffers must match in size but not in channel count, so each pointer advances by its
    // own step.
    const int bchannels = blurred.fPixelWidth;
    T* p = image.row(y);
    const T* b = blurred.row(y);
    for (int x = 0; x < image.width; ++x, p += channels, b += bchannels) {
        const float k = mask ? d * tone::maskValue(mask, image, x, y, geometry) : d;
        const float e = pixelLuma(b, bchannels);
        if (method == 1) {
            const float f = tone::contrastExponent(1.0f + k);
            const float g = pixelLuma(p, channels);
            // contrastMap returns a value equal to its centre unchanged, so such a pixel needs no
            // write.
            if (g != e)
                image.setLuminance(p, tone::contrastMap(g, e, f, 255.0f));
        } else {
            // k = 0 gives 127.5, which leaves samples unchanged; e = 200 with k = 0.5 gives
            // 163.75, taking a sample of 100 to about 71.6.
            const float bias = 127.5f + k * (e - 127.5f);
            for (int c = 0; c < colour; ++c) {
                const float v = static_cast<float>(p[c]);
                if constexpr (std::is_same_v<T, uint8_t>) {
                    // The halves scale from 255 and from 0, so both ends stay fixed and the
                    // branches meet at 127.5.
                    if (v >= 127.5f)
                        p[c] = static_cast<uint8_t>(255 - toSample8((255.0f - v) * 2.0f * bias * 0.003921569f));
                    else
                        p[c] = toSample8(v * 2.0f * (255.0f - bias) * 0.003921569f);
                } else {
                    // Same formula with 2/255 folded into one factor; results are stored
                    // unclamped.
                    if (v >= 127.5f)
                        p[c] = 255.0f - (255.0f - v) * 0.007843138f * bias;
                    else
                        p[c] = v * 0.007843138f * (255.0f - bias);
                }
            }
        }
    }
}

} // namespace

void dynamicsRow8(ByteImage& image, const ByteImage& blurred, int y, float d, int method, const ApplyContext* context)
{
    dynamicsRow(image, blurred, y, d, method, context);
}

void dynamicsRowFloat(FloatImage& image, const FloatImage& blurred, int y, float d, int method,
                      const ApplyContext* context)
{
    dynamicsRow(image, blurred, y, d, method, context);
}
