/*
 * Blends one source colour into one red, green, blue, alpha pixel in place, for 8-bit, 16-bit and
 * float samples. The public pixel functions lead to the blendSamples template, which picks the
 * formula by mode, while SampleTraits supplies the sample scale and the conversion back. Source
 * components work on a 0..1 scale. Pixels hold colour not multiplied by alpha, so the separable
 * and additive formulas multiply it in, blend, then divide by the output alpha. No state is kept
 * between calls.
 */
#include "dunmarrow_std_core/graphics/BlendModes.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

// Integer samples are truncated toward zero; the clamp only keeps out-of-range
// input (opacity outside 0..1, NaN) from turning into undefined conversions.
template <typename S>
struct SampleTraits;

template <>
struct SampleTraits<uint8_t> {
    static constexpr double fs = 255.0;
    static constexpr bool isFloat = false;
    static uint8_t store(double v)
    {
        if (!(v > 0.0))
            return 0;
        if (v >= 255.0)
            return 255;
        return static_cast<uint8_t>(v);
    }
};

template <>
struct SampleTraits<uint16_t> {
    static constexpr double fs = 65535.0;
    static constexpr bool isFloat = false;
    static uint16_t store(double v)
    {
        if (!(v > 0.0))
            return 0;
        if (v >= 65535.0)
            return 65535;
        return static_cast<uint16_t>(v);
    }
};

// Float pixels use the 0..255 scale too, alpha included. Their store neither truncates nor clamps,
// so fractions and out-of-range results stay in the pixel.
template <>
struct SampleTraits<float> {
    static constexpr double fs = 255.0;
    static constexpr bool isFloat = true;
    static float store(double v) { return static_cast<float>(v); }
};

// Truncation to a whole number without leaving the int range (NaN gives 0).
inline double truncSafe(double v)
{
    if (!(v == v))
        return 0.0;
    // Both limits are exact as doubles, so the callers' cast to int is always defined.
    if (v > 2147483647.0)
        return 2147483647.0;
    if (v < -2147483648.0)
        return -2147483648.0;
    return std::trunc(v);
}

// Needs a source alpha above 0, which blendSamples ensures: with sa in 0..1 and da in 0..1, ao is
// then at least sa and can be divided by. Example in Standard mode: an opaque 8-bit channel of 200
// under a source of 1.0 at alpha 0.5 gives 100 + 127.5 = 227.5, stored as 227.
template <typename S>
void blendSeparable(S* px, const BlendColor& src, int mode)
{
    using T = SampleTraits<S>;
    const double fs = T::fs;
    const double sa = src.a;
    const double da = px[3] / fs;
    const double ao = sa + da - sa * da;
    const double srcColor[3] = {src.r, src.g, src.b};

    // With sa 1 the general formula comes down to e = cs and ao = 1, so the backdrop need not be
    // read.
    if (mode == BlendStandard && sa == 1.0) {
        for (int k = 0; k < 3; ++k)
            px[k] = T::store(fs * srcColor[k]);
        px[3] = T::store(fs * sa);
        return;
    }

    const double inv = 1.0 / ao;
    for (int k = 0; k < 3; ++k) {
        // cd and cs are the backdrop and source colours multiplied by their alphas; e below is the
        // result in the same form.
        const double cd = (px[k] / fs) * da;
        const double cs = sa * srcColor[k];
        double e;
        switch (mode) {
        case BlendScreen:
            e = cs + cd - cs * cd;
            break;
        case BlendOverlay:
            // True when the backdrop's own colour is above one half (cd / da > 0.5), tested
            // without dividing because da may be 0. Hard Light uses the same two formulas but lets
            // the source colour choose.
            if (da < 2.0 * cd)
                e = (sa + 1.0) * cd + (da + 1.0) * cs - 2.0 * cd * cs - sa * da;
            else
                e = 2.0 * cs * cd + cd * (1.0 - sa) + cs * (1.0 - da);
            break;
        case BlendMultiply:
            e = cs * (1.0 - da + cd) + (1.0 - sa) * cd;
            break;
        case BlendHardLight:
            if (sa < 2.0 * cs)
                e = (sa + 1.0) * cd + (da + 1.0) * cs - sa * da - 2.0 * cs * cd;
            else
                e = (1.0 - da) * cs + 2.0 * cs * cd + (1.0 - sa) * cd;
            break;
        case BlendDarken:
            // Comparing sa * cd with cs * da compares the two plain colours, both scaled by sa *
            // da, so no division is needed. The other two terms are the parts where only one layer
            // covers.
            e = std::min(sa * cd, cs * da) + (1.0 - da) * cs + (1.0 - sa) * cd;
            break;
        case BlendLighten:
            e = std::max(sa * cd, cs * da) + (1.0 - da) * cs + (1.0 - sa) * cd;
            break;
        default: // Standard and unknown codes
            e = cd * (1.0 - sa) + cs;
            break;
        }
        px[k] = T::store(fs * e * inv);
    }
    px[3] = T::store(fs * ao);
}

template <typename S>
void blendAdd(S* px, const BlendColor& src)
{
    using T = SampleTraits<S>;
    const float fs = static_cast<float>(T::fs);
    const float sa = static_cast<float>(src.a);
    // A float pixel's alpha may stray outside its range (an effect before this one); held to
    // 0..1 it keeps the output alpha above 0, so the division below stays defined.
    const float da = std::clamp(static_cast<float>(px[3]) / fs, 0.0f, 1.0f);
    const float aOut = std::clamp(sa + da, 0.0f, 1.0f);
    // Leaves the pixel alone when the alpha sum is 0 or NaN, before the division.
    if (!(aOut > 0.0f))
        return;
    const float inv = 1.0f / aOut;
    const float srcColor[3] = {static_cast<float>(src.r), static_cast<float>(src.g),
                               static_cast<float>(src.b)};
    for (int k = 0; k < 3; ++k) {
        const float cs = sa * srcColor[k];
        const float cd = (static_cast<float>(px[k]) / fs) * da;
        px[k] = T::store(fs * std::clamp(cs + cd, 0.0f, 1.0f) * inv);
    }
    px[3] = T::store(fs * aOut);
}

template <typename S>
void blendSoftLight(S* px, const BlendColor& src)
{
    using T = SampleTraits<S>;
    // Both blends must start from the untouched pixel, hence two copies.
    S m[4] = {px[0], px[1], px[2], px[3]};
    S s[4] = {px[0], px[1], px[2], px[3]};
    blendSeparable(m, src, BlendMultiply);
    blendSeparable(s, src, BlendScreen);
    for (int i = 0; i < 4; ++i) {
        // The pixel's own channel is the weight: 0 gives pure Multiply, full scale pure Screen.
        // Both copies carry the same alpha, so mixing them keeps it, up to rounding.
        const double w = px[i] / T::fs;
        px[i] = T::store((1.0 - w) * m[i] + w * s[i]);
    }
}

// Hue of the source colour in degrees; a grey colour has hue 0.
double sourceHue(double r, double g, double b)
{
    const double mx = std::max(r, std::max(g, b));
    const double delta = mx - std::min(r, std::min(g, b));
    if (delta == 0.0)
        return 0.0;
    double h;
    if (r == mx)
        h = 60.0 * (g - b) / delta;
    else if (g == mx)
        h = 120.0 + 60.0 * (b - r) / delta;
    else
        h = 240.0 + 60.0 * (r - g) / delta;
    // Red hues leaning to blue come out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (h < 0.0)
        h += 360.0;
    else if (h >= 360.0)
        h -= 360.0;
    // A colour with NaN or infinite components has no hue: it reads as grey, so the
    // sector below never comes from an undefined float-to-int conversion.
    if (!(h >= 0.0 && h < 360.0))
        return 0.0;
    return h;
}

// Every sample type turns the HSL result into its value the same way: red from R',
// green from G', blue from B' (the 16-bit path included).
template <typename S>
double hueTargetValue(float v, double fs)
{
    if constexpr (SampleTraits<S>::isFloat) {
        return static_cast<double>(v) * fs;
    } else if constexpr (sizeof(S) == 1) {
        return static_cast<double>(static_cast<int>(truncSafe(v * fs)) & 0xFF);
    } else {
        return static_cast<double>(static_cast<int>(truncSafe(v * fs)) & 0xFFFF);
    }
}

// Keeps the pixel's HSL lightness and saturation, takes the hue from the source, and leaves alpha
// alone. A pixel of 0.8, 0.4, 0.2 under a pure blue source (hue 240) becomes about 0.2, 0.2, 0.8.
// A grey pixel stays grey, since S is 0 and p equals q.
template <typename Sample>
void blendHue(Sample* px, const BlendColor& src)
{
    using T = SampleTraits<Sample>;
    const double fs = T::fs;
    const double unit = (sizeof(Sample) == 2) ? (1.0 / 65535.0) : (1.0 / 255.0);
    const float R = static_cast<float>(px[0] * unit);
    const float G = static_cast<float>(px[1] * unit);
    const float B = static_cast<float>(px[2] * unit);
    const float mx = std::max(R, std::max(G, B));
    const float mn = std::min(R, std::min(G, B));
    const float L = (mx + mn) * 0.5f;
    float S = 0.0f;
    if (L > 0.0f && mx - mn > 0.0f) {
        // Each branch keeps its divisor above 0 for samples in range, as mx and mn differ here.
        if (L > 0.5f)
            S = static_cast<float>((mx - mn) / (2.0 - mx - mn));
        else
            S = static_cast<float>((mx - mn) / (static_cast<double>(mx) + mn));
    }
    const double H = sourceHue(src.r, src.g, src.b);
    const float q = (L > 0.5f) ? (S + L - S * L) : ((1.0f + S) * L);
    float out[3] = {L, L, L};
    if (q > 0.0f) {
        const float p = 2.0f * L - q;
        const float h6 = static_cast<float>(H) * (1.0f / 60.0f);
        // H is below 360, but rounding to float can still bring h6 up to 6, so sector 6 shares the
        // case of sector 0.
        const int i = static_cast<int>(h6);
        const float f = h6 - static_cast<float>(i);
        const float rise = p + (q - p) * f;
        const float fall = q - (q - p) * f;
        switch (i) {
        case 0:
        case 6: out[0] = q; out[1] = rise; out[2] = p; break;
        case 1: out[0] = fall; out[1] = q; out[2] = p; break;
        case 2: out[0] = p; out[1] = q; out[2] = rise; break;
        case 3: out[0] = p; out[1] = fall; out[2] = q; break;
        case 4: out[0] = rise; out[1] = p; out[2] = q; break;
        case 5: out[0] = q; out[1] = p; out[2] = fall; break;
        default: break;
        }
    }
    const double sa = src.a;
    for (int k = 0; k < 3; ++k) {
        const double v = hueTargetValue<Sample>(out[k], fs);
        px[k] = T::store(v * sa + (1.0 - sa) * px[k]);
    }
}

template <typename S>
void blendSamples(S* px, const BlendColor& src, int mode)
{
    using T = SampleTraits<S>;
    // Comes before the zero-alpha exit because a mask of alpha 0 must clear the pixel's alpha.
    // Pure red at full opacity turns an 8-bit alpha of 200 into 59 (59.8 truncated).
    if (mode == BlendOpacityMask) {
        const double lum = 0.299 * src.r + 0.587 * src.g + 0.114 * src.b;
        px[3] = T::store(lum * px[3] * src.a);
        return;
    }
    // Also keeps blendSeparable from dividing by 0 when both alphas are 0.
    if (src.a == 0.0)
        return;
    switch (mode) {
    case BlendHue:
        blendHue(px, src);
        break;
    case BlendAdd:
        blendAdd(px, src);
        break;
    case BlendSoftLight:
        blendSoftLight(px, src);
        break;
    case BlendErase:
        px[3] = T::store((1.0 - src.a) * px[3]);
        break;
    case BlendScreen:
    case BlendOverlay:
    case BlendMultiply:
    case BlendHardLight:
    case BlendDarken:
    case BlendLighten:
        blendSeparable(px, src, mode);
        break;
    default:
        blendSeparable(px, src, BlendStandard);
        break;
    }
}

} // namespace

const char* blendModeName(int mode)
{
    // Indexed by the mode code, so the order must follow the codes; raising blendModeCount without
    // adding a name would leave a null pointer here.
    static const char* const names[blendModeCount] = {
        "Standard", "Screen",     "Overlay",    "Hue",     "Add",   "Multiply",
        "Soft Light", "Hard Light", "Darken", "Lighten", "Erase", "Opacity Mask"};
    if (mode < 0 || mode >= blendModeCount)
        return "Unspecified";
    return names[mode];
}

void blendPixel8(uint8_t* pixel, const BlendColor& source, int mode)
{
    blendSamples<uint8_t>(pixel, source, mode);
}

void blendPixel16(Rgba16& pixel, const BlendColor& source, int mode)
{
    // The blend indexes its channels, so the fields pass through an array in r, g, b, a order.
    uint16_t s[4] = {pixel.r, pixel.g, pixel.b, pixel.a};
    blendSamples<uint16_t>(s, source, mode);
    pixel.r = s[0];
    pixel.g = s[1];
    pixel.b = s[2];
    pixel.a = s[3];
}

void blendPixelF(float* pixel, const BlendColor& source, int mode)
{
    blendSamples<float>(pixel, source, mode);
}
