#pragma once
// The one render of Highlights and Shadows, which differ only in their curves. Version 2
// bends each pixel's HSV value along a fixed curve; every other version (old files) builds
// a small luminance curve from Amount.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ToneKernels.h"

namespace legacy {

// The third point of the version-1 curve of Highlights ((0.5, 0.5) comes before it) or the
// second of Shadows ((0.5, 0.5) comes after it).
inline CurvePoint highlightsPoint(float a)
{
    return a < 1.0f ? CurvePoint(0.75f + 0.25f * (1.0f - a), 0.75f) : CurvePoint(0.75f, 0.75f + 0.25f * (a - 1.0f));
}
inline CurvePoint shadowsPoint(float a)
{
    return a < 1.0f ? CurvePoint(0.25f, 0.25f - 0.25f * (1.0f - a)) : CurvePoint(0.25f - 0.25f * (a - 1.0f), 0.25f);
}

template <typename T>
void renderHighlightsShadows(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context,
                             const Curve& lift, const Curve& lower, bool highlights)
{
    float a = 0.0f;
    if (tone::holdsFloat(mod, 0)) {
        a = tone::floatValue(mod, 0);
        if (a == 1.0f)
            return;
    }
    if (std::isnan(a) || !image.data)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if (mod.version == 2) {
        // The value is that of three samples: fewer channels are left as they are.
        if (image.fPixelWidth < 3)
            return;
        const bool up = a > 1.0f;
        const Curve& curve = up ? lift : lower;
        const float s = up ? a - 1.0f : 1.0f - a;
        forEachPixel(image, [&](T* p, int x, int y) {
            const float w = mask ? s * tone::maskValue(mask, image, x, y, geometry) : s;
            // A pixel the mask shuts out is skipped: the trip through HSV and back would
            // otherwise cost it an 8-bit level of truncation.
            if (w == 0.0f)
                return;
            float h, sat, v;
            if constexpr (std::is_same_v<T, uint8_t>)
                rgbToHsv8(p, &h, &sat, &v);
            else
                rgbToHsvF(p, &h, &sat, &v);
            const float moved = v + (curve.valueAt(v) - v) * w;
            if constexpr (std::is_same_v<T, uint8_t>)
                hsvToRgb8(h, sat, moved, p);
            else
                hsvToRgbF(h, sat, moved, p);
        });
        return;
    }
    CurvePointArray points;
    points.push(CurvePoint(0.0f, 0.0f));
    if (highlights) {
        points.push(CurvePoint(0.5f, 0.5f));
        points.push(highlightsPoint(a));
    } else {
        points.push(shadowsPoint(a));
        points.push(CurvePoint(0.5f, 0.5f));
    }
    points.push(CurvePoint(1.0f, 1.0f));
    Curve curve;
    curve.setPoints(points);
    forEachPixel(image, [&](T* p, int x, int y) {
        const float m = mask ? tone::maskValue(mask, image, x, y, geometry) : 1.0f;
        const float l = pixelLuma(p, image.fPixelWidth);
        const float target = (1.0f - m) * l + curve.valueAt(unitFor<T>(l)) * 255.0f * m;
        image.setLuminance(p, target);
    });
}

} // namespace legacy
