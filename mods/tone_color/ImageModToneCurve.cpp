#include "mods/tone_color/ImageModToneCurve.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModToneCurve::ImageModToneCurve(float amount, Curve curve, int method)
    : ImageMod(GrowString("Tone Curve"), GrowString("Tone Curve"))
{
    description = GrowString("Adjust brightness values using a traditional curve editor.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter* c = addParameter(tone::curveEntry("Curve", curve));
    const GrowStringArray methods{GrowString("RGB"), GrowString("Luminance"), GrowString("Value"),
                                  GrowString("Lightness")};
    ModParameter* m = addParameter(tone::choiceEntry("Method", methods, method));
    const GrowStringArray tracks{GrowString("0 0 0 .1 0 0"), GrowString(".3 .1 .3 .5 .3 .1"),
                                 GrowString(".7 .5 .7 1 .7 .5"), GrowString("1 1")};
    GrowArray<float> durations;
    durations.push(3.01f);
    durations.push(2.737f);
    durations.push(2.47f);
    durations.push(1.0f);
    addCurveAnimator(c, tracks, durations);
    addFloatAnimator(m, methods, 4 * 3.01f);
}

ImageMod* ImageModToneCurve::createInstance() const { return new ImageModToneCurve(1.0f, Curve(0), 0); }

namespace {

// A sample as a fraction: 8-bit rows multiply by 1/255 in double, float rows by 0.003921569.
inline float fraction(uint8_t c) { return static_cast<float>(c * (1.0 / 255.0)); }
inline float fraction(float c) { return c * 0.003921569f; }

// The Value method on three samples in 0..1.
void valueMethod(float rgb[3], const Curve& curve, float v)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    float hue = 0.0f;
    float s = 0.0f;
    if (d != 0.0f) {
        s = d / mx;
        if (r == mx)
            hue = 60.0f * (g - b) / d;
        else if (g == mx)
            hue = 120.0f + 60.0f * (b - r) / d;
        else
            hue = 240.0f + 60.0f * (r - g) / d;
        if (!std::isfinite(hue)) {
            hue = 0.0f;
            s = 0.0f;
        }
        if (hue < 0.0f)
            hue += 360.0f;
        if (hue >= 360.0f)
            hue -= 360.0f;
    }
    const float vv = mx + (curve.valueAt(mx) - mx) * v;
    if (s == 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = vv;
        return;
    }
    if (vv == 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return;
    }
    const float h6 = hue / 60.0f;
    const float kf = std::floor(h6);
    const int k = (kf >= 0.0f && kf < 5.0f) ? static_cast<int>(kf) : 5;
    const float f = h6 - kf;
    const float p = vv * (1.0f - s);
    const float q = vv * (1.0f - f * s);
    const float t = vv * (1.0f - (1.0f - f) * s);
    switch (k) {
    case 0: rgb[0] = vv; rgb[1] = t; rgb[2] = p; break;
    case 1: rgb[0] = q; rgb[1] = vv; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = vv; rgb[2] = t; break;
    case 3: rgb[0] = p; rgb[1] = q; rgb[2] = vv; break;
    case 4: rgb[0] = t; rgb[1] = p; rgb[2] = vv; break;
    default: rgb[0] = vv; rgb[1] = p; rgb[2] = q; break;
    }
}

// The Lightness method on three samples in 0..1.
void lightnessMethod(float rgb[3], const Curve& curve, float v)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    float s = 0.0f;
    float hue = 0.0f;
    if (l > 0.0f && d > 0.0f) {
        s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
        const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
        float h;
        if (r == mx)
            h = g == mn ? 5.0f + bc : 1.0f - gc;
        else if (g == mx)
            h = b == mn ? 1.0f + rc : 3.0f - bc;
        else
            h = r == mn ? 3.0f + gc : 5.0f - rc;
        hue = h * 60.0f;
    }
    const float ll = l + (curve.valueAt(l) - l) * v;
    const float q = ll <= 0.5f ? ll * (1.0f + s) : ll + s - ll * s;
    if (!(q > 0.0f)) {
        rgb[0] = rgb[1] = rgb[2] = ll;
        return;
    }
    const float p = 2.0f * ll - q;
    const float h6 = hue / 60.0f;
    // int() of a value outside the sectors (or NaN) is undefined; those take the grey row.
    const int k = (h6 > -1.0f && h6 < 7.0f) ? static_cast<int>(h6) : -1;
    const float f = h6 - static_cast<float>(k);
    const float rising = p + (q - p) * f;
    const float falling = q - (q - p) * f;
    switch (k) {
    case 0:
    case 6: rgb[0] = q; rgb[1] = rising; rgb[2] = p; break;
    case 1: rgb[0] = falling; rgb[1] = q; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = q; rgb[2] = rising; break;
    case 3: rgb[0] = p; rgb[1] = falling; rgb[2] = q; break;
    case 4: rgb[0] = rising; rgb[1] = p; rgb[2] = q; break;
    case 5: rgb[0] = q; rgb[1] = p; rgb[2] = falling; break;
    default: rgb[0] = rgb[1] = rgb[2] = ll; break;
    }
}

template <typename T>
void toneCurveRow(ImageBuffer<T>& image, int y, float amount, const ImageModSelector* mask,
                  const RenderGeometry* geometry, int method, const Curve& curve)
{
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float v = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        // No strength keeps the pixel exactly (the HSV and HSL round trips would round it).
        if (v == 0.0f)
            continue;
        if (method == 1) {
            image.applyLumaCurve(p, curve, v);
        } else if (method == 2 || method == 3) {
            // A grey image (with or without alpha) lends its first sample to all three and
            // takes back the first result only.
            const int n = colour >= 3 ? 3 : 1;
            float rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = fraction(p[c < n ? c : 0]);
            if (method == 2)
                valueMethod(rgb, curve, v);
            else
                lightnessMethod(rgb, curve, v);
            for (int c = 0; c < n; ++c)
                storeSample(p[c], rgb[c] * 255.0f);
        } else {
            for (int c = 0; c < colour; ++c) {
                const float s = static_cast<float>(p[c]);
                storeSample(p[c], v * 255.0f * curve.valueAt(fraction(p[c])) + s * (1.0f - v));
            }
        }
    }
}

template <typename T>
void renderToneCurve(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const Curve* curve = tone::curveToApply(mod, image, 0.0f, 1.0f);
    if (!curve)
        return;
    const float amount = tone::floatValue(mod, 0);
    const int method = tone::choiceIndex(mod, 2);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    tone::forEachRow(image.height, [&](int y) { toneCurveRow(image, y, amount, mask, geometry, method, *curve); });
}

} // namespace

void ImageModToneCurve::render8(ByteImage& image, const ApplyContext* context)
{
    renderToneCurve(*this, image, context);
}

void ImageModToneCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderToneCurve(*this, image, context);
}
