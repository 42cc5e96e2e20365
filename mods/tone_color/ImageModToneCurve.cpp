#include "mods/tone_color/ImageModToneCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/CurveLanes.h"
#include "mods/PixelLanes.h"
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

// The Value and Lightness methods run over a row in short runs of pixels held channel by
// channel: one pass finds each pixel's level, one reads the curve there, and one makes the
// round trip back to RGB, four pixels at a time. That last pass computes every candidate and
// selects the result where the plain form branches, with the same operations and so the
// same bits; a row of photo pixels, whose branches cannot be predicted, runs at memory
// speed. A division whose result is not selected gets a divisor of 1 instead of 0.
constexpr int kRun = 64;

using lanes::Float4;
using lanes::Int4;
using lanes::select;

inline float largest(float r, float g, float b) { return std::max(r, std::max(g, b)); }
inline float smallest(float r, float g, float b) { return std::min(r, std::min(g, b)); }
inline Float4 largest(Float4 r, Float4 g, Float4 b) { return lanes::stdMax(r, lanes::stdMax(g, b)); }
inline Float4 smallest(Float4 r, Float4 g, Float4 b) { return lanes::stdMin(r, lanes::stdMin(g, b)); }

// HSV value: the largest sample.
inline float valueLevel(float r, float g, float b) { return largest(r, g, b); }
// HSL lightness: the mean of the largest and the smallest sample.
inline float lightnessLevel(float r, float g, float b) { return (largest(r, g, b) + smallest(r, g, b)) / 2.0f; }

// The Value method on three samples in 0..1, given the curve at their value.
inline void valueMethod(Float4& outR, Float4& outG, Float4& outB, Float4 curveAtValue, Float4 v)
{
    const Float4 r = outR, g = outG, b = outB;
    const Float4 mx = largest(r, g, b);
    const Float4 d = mx - smallest(r, g, b);
    const lanes::Mask chroma = d != 0.0f;
    const Float4 dd = select(chroma, d, 1.0f);
    // The one quotient a lane needs: 60 (g - b) / d where red is the largest, else that of
    // (b - r) or (r - g) with 120 or 240 added.
    const lanes::Mask redTop = r == mx, greenTop = g == mx;
    const Float4 step = Float4(60.0f) * select(redTop, g - b, select(greenTop, b - r, r - g)) / dd;
    const Float4 sector = select(redTop, step, select(greenTop, Float4(120.0f), Float4(240.0f)) + step);
    // A hue that is not a finite number counts as grey.
    const lanes::Mask coloured = chroma & lanes::isFinite(sector);
    Float4 hue = select(coloured, sector, 0.0f);
    const Float4 s = select(coloured, d / select(chroma, mx, 1.0f), 0.0f);
    hue = select(hue < 0.0f, hue + 360.0f, hue);
    hue = select(hue >= 360.0f, hue - 360.0f, hue);
    const Float4 vv = mx + (curveAtValue - mx) * v;
    const Float4 h6 = hue / 60.0f;
    // The hue is a number in 0..360 here, so truncation is its floor.
    const Float4 kf = lanes::toFloat(lanes::truncated(h6));
    const Int4 k = lanes::truncated(select(kf < 5.0f, kf, 5.0f));
    const Float4 f = h6 - kf;
    const Float4 p = vv * (Float4(1.0f) - s);
    const Float4 q = vv * (Float4(1.0f) - f * s);
    const Float4 t = vv * (Float4(1.0f) - (Float4(1.0f) - f) * s);
    // Sectors 0..5 give (V, t, p), (q, V, p), (p, V, t), (p, q, V), (t, p, V), (V, p, q); no
    // saturation makes every channel the new value, a new value of 0 black.
    const lanes::Mask grey = s == 0.0f;
    const lanes::Mask black = vv == 0.0f;
    const Float4 sectorR = select((k == 0) | (k == 5), vv, select(k == 1, q, select(k == 4, t, p)));
    const Float4 sectorG = select((k == 1) | (k == 2), vv, select(k == 0, t, select(k == 3, q, p)));
    const Float4 sectorB = select((k == 3) | (k == 4), vv, select(k == 2, t, select(k == 5, q, p)));
    outR = select(grey, vv, select(black, 0.0f, sectorR));
    outG = select(grey, vv, select(black, 0.0f, sectorG));
    outB = select(grey, vv, select(black, 0.0f, sectorB));
}

// The Lightness method on three samples in 0..1, given the curve at their lightness.
inline void lightnessMethod(Float4& outR, Float4& outG, Float4& outB, Float4 curveAtLightness, Float4 v)
{
    const Float4 r = outR, g = outG, b = outB;
    const Float4 mx = largest(r, g, b);
    const Float4 mn = smallest(r, g, b);
    const Float4 l = (mx + mn) / 2.0f;
    const Float4 d = mx - mn;
    const lanes::Mask coloured = (l > 0.0f) & (d > 0.0f);
    const Float4 dd = select(coloured, d, 1.0f);
    const Float4 sd = select(coloured, select(l <= 0.5f, mx + mn, Float4(2.0f) - mx - mn), 1.0f);
    const Float4 s = select(coloured, d / sd, 0.0f);
    const Float4 rc = (mx - r) / dd, gc = (mx - g) / dd, bc = (mx - b) / dd;
    const Float4 h = select(r == mx, select(g == mn, Float4(5.0f) + bc, Float4(1.0f) - gc),
                            select(g == mx, select(b == mn, Float4(1.0f) + rc, Float4(3.0f) - bc),
                                   select(r == mn, Float4(3.0f) + gc, Float4(5.0f) - rc)));
    const Float4 hue = select(coloured, h * 60.0f, 0.0f);
    const Float4 ll = l + (curveAtLightness - l) * v;
    const Float4 q = select(ll <= 0.5f, ll * (Float4(1.0f) + s), ll + s - ll * s);
    const Float4 p = Float4(2.0f) * ll - q;
    const Float4 h6 = hue / 60.0f;
    // A value outside the sectors (or NaN) takes the grey row, as does a pixel whose q is
    // not above 0.
    const lanes::Mask inSectors = (h6 > -1.0f) & (h6 < 7.0f);
    const Int4 k = lanes::truncated(select(inSectors, h6, -1.0f));
    const Float4 f = h6 - lanes::toFloat(k);
    const Float4 rising = p + (q - p) * f;
    const Float4 falling = q - (q - p) * f;
    // Sectors 0..5 (6 as 0) give (q, rising, p), (falling, q, p), (p, q, rising),
    // (p, falling, q), (rising, p, q), (q, p, falling).
    const lanes::Mask grey = !(q > 0.0f) | (k < 0);
    const Float4 sectorR = select((k == 0) | (k == 6) | (k == 5), q, select(k == 1, falling, select(k == 4, rising, p)));
    const Float4 sectorG = select((k == 1) | (k == 2), q, select((k == 0) | (k == 6), rising, select(k == 3, falling, p)));
    const Float4 sectorB = select((k == 3) | (k == 4), q, select(k == 2, rising, select(k == 5, falling, p)));
    outR = select(grey, ll, sectorR);
    outG = select(grey, ll, sectorG);
    outB = select(grey, ll, sectorB);
}

// The Luminance method on four pixels: the target luma from the curve at the luma, and the
// two ways a sample moves to it (towards white when the target is above the luma, else
// towards black), both computed and one selected; a luma of 0 or 255 takes the target on
// every channel (setLuminance's rule).
struct LumaMove {
    Float4 target, upFactor, downFactor;
    lanes::Mask inside, up;

    LumaMove(Float4 luma, Float4 curveAtLuma, Float4 v)
        : target(v * 255.0f * curveAtLuma + (Float4(1.0f) - v) * luma),
          inside((luma != 0.0f) & (luma != 255.0f)),
          up(target > luma)
    {
        upFactor = (target - luma) / select(inside & up, Float4(255.0f) - luma, 1.0f);
        downFactor = (luma - target) / select(inside & !up, luma, 1.0f);
    }

    Float4 operator()(Float4 c) const
    {
        return select(inside, select(up, c + upFactor * (Float4(255.0f) - c), c - downFactor * c), target);
    }
};

// Float pixels of three colour samples (with or without alpha) at one strength v under the
// Value (2) or Lightness (3) method, straight from the row four at a time; returns how many
// pixels it did (a multiple of four), the rest left to the runs.
template <int Method>
int levelCurvePixels(float* p, int width, int channels, float v, const Curve& curve)
{
    int x = 0;
    const Float4 strength(v);
    for (; x + 4 <= width; x += 4, p += 4 * channels) {
        Float4 red, green, blue, alpha;
        lanes::loadPixels(p, channels, red, green, blue, alpha);
        red = red * 0.003921569f;
        green = green * 0.003921569f;
        blue = blue * 0.003921569f;
        const Float4 level =
            Method == 2 ? largest(red, green, blue) : (largest(red, green, blue) + smallest(red, green, blue)) / 2.0f;
        const Float4 atLevel = lanes::curveValues(curve, level);
        if constexpr (Method == 2)
            valueMethod(red, green, blue, atLevel, strength);
        else
            lightnessMethod(red, green, blue, atLevel, strength);
        red = red * 255.0f;
        green = green * 255.0f;
        blue = blue * 255.0f;
        lanes::storePixels(p, channels, red, green, blue, alpha);
    }
    return x;
}

// One row under the Luminance (1), Value (2) or Lightness (3) method.
template <int Method, typename T>
void levelCurveRow(ImageBuffer<T>& image, int y, float amount, const ImageModSelector* mask,
                   const RenderGeometry* geometry, const Curve& curve)
{
    const int channels = image.fPixelWidth;
    // Value and Lightness: a grey image (with or without alpha) lends its first sample to all
    // three and takes back the first result only. Luminance reads the luma of the first three
    // samples (the first alone below three) and moves every colour channel.
    const int n = Method == 1 ? std::min(image.colorChannels, 3) : (image.colorChannels >= 3 ? 3 : 1);
    const int second = n >= 2 ? 1 : 0, third = n == 3 ? 2 : 0;
    float r[kRun], g[kRun], b[kRun], level[kRun], place[kRun], atLevel[kRun], strength[kRun];
    T* row = image.row(y);
    int start = 0;
    if constexpr (Method != 1 && std::is_same_v<T, float>)
        if (!mask && amount != 0.0f && image.colorChannels == 3 && (channels == 3 || channels == 4))
            start = levelCurvePixels<Method>(row, image.width, channels, amount, curve);
    for (int x0 = start; x0 < image.width; x0 += kRun) {
        const int count = std::min(kRun, image.width - x0);
        const T* in = row + size_t(x0) * channels;
        // The curve is read at `place` (the level as a fraction of 255).
        if constexpr (Method == 1) {
            for (int i = 0; i < count; ++i, in += channels) {
                r[i] = static_cast<float>(in[0]);
                g[i] = static_cast<float>(in[second]);
                b[i] = static_cast<float>(in[third]);
                level[i] = pixelLuma(in, channels);
                place[i] = std::is_same_v<T, uint8_t> ? static_cast<float>(level[i] * (1.0 / 255.0))
                                                      : level[i] * 0.003921569f;
            }
        } else {
            for (int i = 0; i < count; ++i, in += channels) {
                r[i] = fraction(in[0]);
                g[i] = fraction(in[second]);
                b[i] = fraction(in[third]);
            }
            for (int i = 0; i < count; ++i)
                place[i] = Method == 2 ? valueLevel(r[i], g[i], b[i]) : lightnessLevel(r[i], g[i], b[i]);
        }
        if (mask)
            for (int i = 0; i < count; ++i)
                strength[i] = amount * tone::maskValue(mask, image, x0 + i, y, geometry);
        else
            for (int i = 0; i < count; ++i)
                strength[i] = amount;
        // The lanes past the last pixel of a short run hold zeros and are not written back.
        for (int i = count; i < kRun; ++i)
            r[i] = g[i] = b[i] = level[i] = place[i] = strength[i] = 0.0f;
        for (int i = 0; i < count; i += 4)
            lanes::curveValues(curve, Float4::load(place + i)).store(atLevel + i);
        for (int i = 0; i < count; i += 4) {
            Float4 red = Float4::load(r + i), green = Float4::load(g + i), blue = Float4::load(b + i);
            if constexpr (Method == 1) {
                const LumaMove move(Float4::load(level + i), Float4::load(atLevel + i), Float4::load(strength + i));
                red = move(red);
                green = move(green);
                blue = move(blue);
            } else if constexpr (Method == 2) {
                valueMethod(red, green, blue, Float4::load(atLevel + i), Float4::load(strength + i));
            } else {
                lightnessMethod(red, green, blue, Float4::load(atLevel + i), Float4::load(strength + i));
            }
            red.store(r + i);
            green.store(g + i);
            blue.store(b + i);
        }
        // Value and Lightness work on fractions of 255.
        const float scale = Method == 1 ? 1.0f : 255.0f;
        T* out = row + size_t(x0) * channels;
        for (int i = 0; i < count; ++i, out += channels) {
            // No strength keeps the pixel exactly (the round trip would round it).
            if (strength[i] == 0.0f)
                continue;
            storeSample(out[0], r[i] * scale);
            if (n >= 2)
                storeSample(out[1], g[i] * scale);
            if (n == 3)
                storeSample(out[2], b[i] * scale);
        }
    }
}

// One float row under the RGB method at one strength v (not 0): four samples at a time, the
// row's samples taken in order. Every channel of a pixel counts, or the pixel's samples fall
// on the same lanes of every four (one, two or four channels), and the lanes of the other
// channels keep their samples.
void rgbCurveLanes(float* p, int width, int channels, int colour, float v, const Curve& curve)
{
    const int n = width * channels;
    alignas(16) int colourLane[4];
    for (int k = 0; k < 4; ++k)
        colourLane[k] = k % channels < colour ? -1 : 0;
    const lanes::Mask written{_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(colourLane)))};
    const Float4 scaled(v * 255.0f), kept(1.0f - v);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const Float4 s = Float4::load(p + i);
        const Float4 mixed = scaled * lanes::curveValues(curve, s * 0.003921569f) + s * kept;
        select(written, mixed, s).store(p + i);
    }
    for (; i < n; ++i)
        if (i % channels < colour)
            p[i] = v * 255.0f * curve.valueAt(fraction(p[i])) + p[i] * (1.0f - v);
}

// One row under the RGB method.
template <typename T>
void rgbCurveRow(ImageBuffer<T>& image, int y, float amount, const ImageModSelector* mask,
                 const RenderGeometry* geometry, const Curve& curve)
{
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    T* p = image.row(y);
    if constexpr (std::is_same_v<T, float>) {
        if (!mask && (colour == channels || 4 % channels == 0)) {
            if (amount != 0.0f)
                rgbCurveLanes(p, image.width, channels, colour, amount, curve);
            return;
        }
    }
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float v = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        // No strength keeps the pixel exactly.
        if (v == 0.0f)
            continue;
        for (int c = 0; c < colour; ++c) {
            const float s = static_cast<float>(p[c]);
            storeSample(p[c], v * 255.0f * curve.valueAt(fraction(p[c])) + s * (1.0f - v));
        }
    }
}

template <typename T>
void toneCurveRow(ImageBuffer<T>& image, int y, float amount, const ImageModSelector* mask,
                  const RenderGeometry* geometry, int method, const Curve& curve)
{
    switch (method) {
    case 1: levelCurveRow<1>(image, y, amount, mask, geometry, curve); break;
    case 2: levelCurveRow<2>(image, y, amount, mask, geometry, curve); break;
    case 3: levelCurveRow<3>(image, y, amount, mask, geometry, curve); break;
    default: rgbCurveRow(image, y, amount, mask, geometry, curve); break;
    }
}

// The same built for AVX2, whose three-operand forms of the same four-lane operations save
// the copies between registers. The target enables no FMA, so each operation still rounds
// on its own.
template <typename T>
__attribute__((target("avx2"), flatten)) void toneCurveRowAvx2(ImageBuffer<T>& image, int y, float amount,
                                                               const ImageModSelector* mask,
                                                               const RenderGeometry* geometry, int method,
                                                               const Curve& curve)
{
    toneCurveRow(image, y, amount, mask, geometry, method, curve);
}

// The bytes of Auto Exposure's bands.
constexpr size_t kSerialBytes = size_t(256) << 10;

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
    // Chosen by a check of the processor (not by an ifunc, whose resolver would run before the
    // sanitizers' runtime is ready).
    static const bool avx2 = __builtin_cpu_supports("avx2");
    void (*row)(ImageBuffer<T>&, int, float, const ImageModSelector*, const RenderGeometry*, int, const Curve&) =
        avx2 ? toneCurveRowAvx2<T> : toneCurveRow<T>;
    // An image of a few rows, such as a band of Auto Exposure (which runs its steps band by
    // band, the bands in parallel), stays on the calling thread: split further, its rows would
    // go to other cores' caches.
    if (size_t(image.width) * size_t(image.height) * size_t(image.fPixelWidth) * sizeof(T) <= kSerialBytes) {
        for (int y = 0; y < image.height; ++y)
            row(image, y, amount, mask, geometry, method, *curve);
        return;
    }
    tone::forEachRow(image.height, [&](int y) { row(image, y, amount, mask, geometry, method, *curve); });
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
