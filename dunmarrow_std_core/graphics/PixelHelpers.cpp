/*
 * Converts pixels between RGB, HSL and HSV and tints them, for byte and float samples. The shared
 * bodies in the unnamed namespace do the conversions on a 0..1 scale; the exported functions scale
 * their input down by 255, and unitToRgb scales results back up and stores them through
 * storeSample, which truncates bytes and leaves floats alone. Hue is in degrees, handled as six
 * sectors of 60. Nothing is kept between calls.
 */
#include "dunmarrow_std_core/graphics/PixelHelpers.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/data/ColorRGBA.h"

namespace {

// Shared body of the HSL conversion; S is double for the 8-bit form, float for the other.
template <typename S>
void hslFromScaled(S r, S g, S b, float* hue, float* saturation, float* lightness)
{
    const S mx = std::max(r, std::max(g, b));
    const S mn = std::min(r, std::min(g, b));
    const S l = (mx + mn) * S(0.5);
    *hue = 0.0f;
    *saturation = 0.0f;
    *lightness = 0.0f;
    // Written as a negation so that a NaN lightness also stops here, with all three results
    // already set to 0.
    if (!(l > S(0)))
        return;
    *lightness = static_cast<float>(l);
    const S d = mx - mn;
    // A grey pixel keeps its lightness, with hue and saturation 0; this also guards the divisions
    // by d below.
    if (!(d > S(0)))
        return;
    // Chroma is divided by the largest chroma possible at this lightness. For (1, 0.5, 0.5), l is
    // 0.75 and s is 0.5 / (2 - 1 - 0.5) = 1.
    const S s = l <= S(0.5) ? d / (mx + mn) : d / (S(2) - mx - mn);
    // Each of these is a component's distance below the maximum in units of chroma: 0 for the
    // largest, 1 for the smallest.
    const S rc = (mx - r) / d;
    const S gc = (mx - g) / d;
    const S bc = (mx - b) / d;
    S h;
    // h counts sectors, with red at both ends. (1, 0.5, 0) gives 1 - 0.5, or 30 degrees; (1, 0,
    // 0.5) gives 5.5, or 330. Pure red takes the first branch and gives 6, so its hue is 360
    // rather than 0, which hslToUnit accepts.
    if (r == mx)
        h = g == mn ? S(5) + bc : S(1) - gc;
    else if (g == mx)
        h = b == mn ? S(1) + rc : S(3) - bc;
    else
        h = r == mn ? S(3) + gc : S(5) - rc;
    *saturation = static_cast<float>(s);
    *hue = static_cast<float>(h * S(60));
}

float hsvFromScaled(float r, float g, float b, float* hue, float* saturation, float* value)
{
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    float h = 0.0f;
    float s = 0.0f;
    if (d != 0.0f) {
        s = d / mx;
        // With red largest this lies between -60 and 60, and the negative half is wrapped below:
        // (1, 0, 0.5) gives -30 and then 330.
        if (r == mx)
            h = 60.0f * (g - b) / d;
        else if (g == mx)
            h = 60.0f * (b - r) / d + 120.0f;
        else
            h = 60.0f * (r - g) / d + 240.0f;
        // NaN input passes the d != 0 test above and is caught here.
        if (!std::isfinite(h)) {
            h = 0.0f;
            s = 0.0f;
        }
        if (h < 0.0f)
            h += 360.0f;
        // Adding 360 to a tiny negative hue can round to exactly 360, which becomes 0.
        if (h >= 360.0f)
            h -= 360.0f;
    }
    *hue = h;
    *saturation = s;
    *value = mx;
    return h;
}

// HSL to RGB on 0..1; out receives the three results before scaling.
void hslToUnit(float hue, float s, float l, float out[3])
{
    // v is the largest component and m, below, the smallest, so that l is their mean: s = 1 and l
    // = 0.5 give v = 1 and m = 0.
    const float v = l > 0.5f ? l + s - l * s : (s + 1.0f) * l;
    if (!(v > 0.0f)) {
        out[0] = out[1] = out[2] = l;
        return;
    }
    const float m = 2.0f * l - v;
    const float h6 = hue * 0.016666668f;
    // int() of a NaN or far-off value is undefined: such hues take the "any other" row.
    const int sector = (h6 > -1.0f && h6 < 7.0f) ? static_cast<int>(h6) : -1;
    // A hue of exactly 360 is the hue 0: the float step of 1/60 must not leave a sliver of f.
    const float f = sector == 6 ? 0.0f : h6 - static_cast<float>(sector);
    const float span = (v - m) / v * v;
    // In each sector one component is v, one is m and the third moves between them by f. Hue 30
    // with v = 1 and m = 0 is sector 0 with f = 0.5, giving (1, 0.5, 0).
    switch (sector) {
    case 0:
    case 6: out[0] = v; out[1] = m + span * f; out[2] = m; break;
    case 1: out[0] = v - span * f; out[1] = v; out[2] = m; break;
    case 2: out[0] = m; out[1] = v; out[2] = m + span * f; break;
    case 3: out[0] = m; out[1] = v - span * f; out[2] = v; break;
    case 4: out[0] = m + span * f; out[1] = m; out[2] = v; break;
    case 5: out[0] = v; out[1] = m; out[2] = v - span * f; break;
    default: out[0] = out[1] = out[2] = l; break;
    }
}

void hsvToUnit(float hue, float s, float v, float out[3])
{
    // A grey has no use for its hue, so even a NaN hue is harmless here.
    if (s == 0.0f) {
        out[0] = out[1] = out[2] = v;
        return;
    }
    if (v == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float h6 = hue * 0.016666668f;
    // floor, not truncation, makes hues just below 0 wrap: -10 gives fl = -1 and f = 0.833, and
    // the last row then yields the same colour as 350.
    const float fl = std::floor(h6);
    // Any sector other than 0..6 (NaN included) takes the last row.
    const int i = (fl >= 0.0f && fl <= 6.0f) ? static_cast<int>(fl) : 5;
    const float f = i == 6 ? 0.0f : h6 - fl; // hue 360 is hue 0
    // p is the smallest component, q falls and t rises across a sector: s = 1, v = 1 and f = 0.25
    // give 0, 0.75 and 0.25.
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (i) {
    case 0:
    case 6: out[0] = v; out[1] = t; out[2] = p; break;
    case 1: out[0] = q; out[1] = v; out[2] = p; break;
    case 2: out[0] = p; out[1] = v; out[2] = t; break;
    case 3: out[0] = p; out[1] = q; out[2] = v; break;
    case 4: out[0] = t; out[1] = p; out[2] = v; break;
    default: out[0] = v; out[1] = p; out[2] = q; break;
    }
}

// A hue, saturation and third value through ToUnit to RGB on 0..1, then stored as samples:
// 8-bit ones truncate into 0..255, float ones keep any value.
template <void (*ToUnit)(float, float, float, float*), typename T>
inline void unitToRgb(float hue, float saturation, float third, T* pixel)
{
    float unit[3];
    ToUnit(hue, saturation, third, unit);
    // A unit value of 0.5 is stored as 127 in a byte and as 127.5 in a float.
    for (int k = 0; k < 3; ++k)
        storeSample(pixel[k], unit[k] * 255.0f);
}

template <typename T>
void colorizeImpl(const ImageBuffer<T>& image, T* pixel, const float* colour, float amount)
{
    const ColorRGBA c(colour[0], colour[1], colour[2], 255.0f);
    float h, s, vc;
    c.toHSV(h, s, vc);
    // The HSV value needs three samples; a grey or grey+alpha pixel lends its first one.
    const int n = std::min<int>(image.fPixelWidth, 3);
    // Works on a copy, so the pixel's own samples are still there for the mix at the end.
    T rgb[3] = {pixel[0], pixel[0], pixel[0]};
    if (n == 3) {
        rgb[1] = pixel[1];
        rgb[2] = pixel[2];
    }
    float ph, ps, vp;
    T tint[3];
    if constexpr (std::is_same_v<T, uint8_t>) {
        // Only the value vp is used; the pixel's own hue and saturation are dropped in favour of
        // the colour's.
        rgbToHsv8(rgb, &ph, &ps, &vp);
        hsvToRgb8(h, s, vp * vc, tint);
    } else {
        rgbToHsvF(rgb, &ph, &ps, &vp);
        hsvToRgbF(h, s, vp * vc, tint);
    }
    // Amount 0 keeps the pixel and 1 gives the tint: 100 mixed toward 200 by 0.25 is 75 + 50 =
    // 125. A fourth sample is never touched.
    for (int k = 0; k < n; ++k)
        storeSample(pixel[k], static_cast<float>(pixel[k]) * (1.0f - amount) + static_cast<float>(tint[k]) * amount);
}

template <typename T>
void colorCastImpl(T* pixel, const float* colour, float amount)
{
    // The three shifts add up to about zero, so before clamping the pixel's mean stays put. Colour
    // (255, 0, 0) has mean 85 and shifts by +170, -85 and -85 at amount 1.
    const float mean = (colour[0] + colour[1] + colour[2]) * 0.33333334f;
    for (int k = 0; k < 3; ++k)
        storeSample(pixel[k], clampSample(static_cast<float>(pixel[k]) + (colour[k] - mean) * amount));
}

} // namespace

void rgbToHsl8(const uint8_t* pixel, float* hue, float* saturation, float* lightness)
{
    hslFromScaled<double>(pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, hue, saturation, lightness);
}

void rgbToHslF(const float* pixel, float* hue, float* saturation, float* lightness)
{
    hslFromScaled<float>(pixel[0] * 0.003921569f, pixel[1] * 0.003921569f, pixel[2] * 0.003921569f,
                         hue, saturation, lightness);
}

float rgbToHsv8(const uint8_t* pixel, float* hue, float* saturation, float* value)
{
    return hsvFromScaled(static_cast<float>(pixel[0] / 255.0), static_cast<float>(pixel[1] / 255.0),
                         static_cast<float>(pixel[2] / 255.0), hue, saturation, value);
}

float rgbToHsvF(const float* pixel, float* hue, float* saturation, float* value)
{
    return hsvFromScaled(pixel[0] * 0.003921569f, pixel[1] * 0.003921569f, pixel[2] * 0.003921569f,
                         hue, saturation, value);
}

void rgbComponentsToHsv(float r, float g, float b, float* hue, float* saturation, float* value)
{
    // The factor is 1/255 rounded to float, which brings the components to 0..1 before the chroma
    // threshold is applied.
    r *= 0.003921569f;
    g *= 0.003921569f;
    b *= 0.003921569f;
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    *value = mx;
    // The negated test sends a NaN chroma down the grey path too, and keeps d from being too small
    // to divide by.
    if (!(d >= 0.000001f)) {
        *hue = 0.0f;
        *saturation = 0.0f;
        return;
    }
    float h;
    if (r == mx)
        h = 60.0f * std::fmod((g - b) / d, 6.0f);
    else if (g == mx)
        h = 60.0f * (b - r) / d + 120.0f;
    else
        h = 60.0f * (r - g) / d + 240.0f;
    if (h < 0.0f)
        h += 360.0f;
    *hue = h;
    *saturation = d / mx;
}

void hslToRgb8(float hue, float saturation, float lightness, uint8_t* pixel)
{
    unitToRgb<hslToUnit>(hue, saturation, lightness, pixel);
}

void hslToRgbF(float hue, float saturation, float lightness, float* pixel)
{
    unitToRgb<hslToUnit>(hue, saturation, lightness, pixel);
}

void hsvToRgb8(float hue, float saturation, float value, uint8_t* pixel)
{
    unitToRgb<hsvToUnit>(hue, saturation, value, pixel);
}

void hsvToRgbF(float hue, float saturation, float value, float* pixel)
{
    unitToRgb<hsvToUnit>(hue, saturation, value, pixel);
}

void colorizePixel8(const ByteImage& image, uint8_t* pixel, const float* colour, float amount)
{
    colorizeImpl(image, pixel, colour, amount);
}

void colorizePixelF(const FloatImage& image, float* pixel, const float* colour, float amount)
{
    colorizeImpl(image, pixel, colour, amount);
}

void addColorCast8(uint8_t* pixel, const float* colour, float amount) { colorCastImpl(pixel, colour, amount); }
void addColorCastF(float* pixel, const float* colour, float amount) { colorCastImpl(pixel, colour, amount); }

// The image is not consulted, not even for its channel count: three samples are always read and
// written, so the pixel must have them.
void addColorCast8(const ByteImage&, uint8_t* pixel, const float* colour, float amount)
{
    colorCastImpl(pixel, colour, amount);
}

void addColorCastF(const FloatImage&, float* pixel, const float* colour, float amount)
{
    colorCastImpl(pixel, colour, amount);
}

// The HSV hue in double precision. Differences are divided by the chroma, so the scale of the
// components cancels out: (0, 100, 200) gives 60 x (0 - 100) / 200 + 240 = 210.
double BlendColor::hue() const
{
    const double mx = std::max(r, std::max(g, b));
    const double mn = std::min(r, std::min(g, b));
    const double d = mx - mn;
    if (!(d != 0.0))
        return 0.0;
    double h;
    if (r == mx)
        h = 60.0 * (g - b) / d;
    else if (g == mx)
        h = 60.0 * (b - r) / d + 120.0;
    else
        h = 60.0 * (r - g) / d + 240.0;
    // NaN components get past the grey test, since NaN != 0 is true, and end here as hue 0.
    if (!std::isfinite(h))
        return 0.0;
    if (h < 0.0)
        h += 360.0;
    // Keeps the result below 360 when wrapping a tiny negative hue rounds up to it.
    if (h >= 360.0)
        h -= 360.0;
    return h;
}
