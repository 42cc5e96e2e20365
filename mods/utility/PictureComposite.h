#pragma once
// The pixel round trip of the picture effects (Image Overlay, Watermark): a working
// pixel widened to four 16-bit samples for the blend, and written back.

#include <cstdint>
#include <type_traits>

#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

namespace picturecomposite {

// Truncation toward zero of a position or size, kept within +-1e8 so sums of two stay
// inside int; NaN gives 0.
inline int truncated(double v)
{
    if (!(v > -1e8))
        return v != v ? 0 : -100000000;
    return v > 1e8 ? 100000000 : int(v);
}

// Whether a picture resized to that size is drawn at all: far-off bounds or a huge scale
// from a filter file must not allocate gigabytes for pixels that never show.
inline bool drawableSize(int width, int height)
{
    return width > 0 && height > 0 && double(width) * double(height) <= kMaxOutputPixels;
}

// Each sample times 257, truncated; a pixel without alpha counts as opaque. Float samples
// outside 0..255 are first brought into it (the 16-bit form holds nothing else).
template <typename T>
inline Rgba16 widen(const T* p, int channels)
{
    uint16_t s[4] = {0, 0, 0, 65535};
    const int n = channels < 4 ? channels : 4;
    for (int k = 0; k < n; ++k) {
        float v = float(p[k]);
        if (!(v > 0.0f))
            v = 0.0f;
        else if (v > 255.0f)
            v = 255.0f;
        s[k] = uint16_t(int(v * 257.0f));
    }
    return Rgba16{s[0], s[1], s[2], s[3]};
}

// Every channel back as sample x 0.0038910506 (255 / 65535 in single precision; the
// product in double would take one level off every unchanged 8-bit sample).
template <typename T>
inline void narrow(const Rgba16& px, T* p, int channels)
{
    const uint16_t s[4] = {px.r, px.g, px.b, px.a};
    const int n = channels < 4 ? channels : 4;
    for (int k = 0; k < n; ++k) {
        const float v = float(s[k]) * 0.0038910506f;
        if constexpr (std::is_same_v<T, uint8_t>)
            p[k] = uint8_t(int(v));
        else
            p[k] = v;
    }
}

}  // namespace picturecomposite
