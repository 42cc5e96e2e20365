#pragma once
// The one render of Highlights and Shadows, which differ only in their curves. Version 2
// bends each pixel's HSV value along a fixed curve; every other version (old files) builds
// a small luminance curve from Amount.

#include <immintrin.h>

#include <memory>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/CurveLanes.h"
#include "mods/ImageMod.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/StageRows.h"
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

// The version-2 step of one pixel: its HSV value moved along the curve by weight w (not 0).
template <typename T>
inline void bendValue(T* p, const Curve& curve, float w)
{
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
}

// The older versions' step of one pixel: its luminance moved along the built curve by the
// mask's strength m.
template <typename T>
inline void moveLuminance(const ImageBuffer<T>& image, T* p, const Curve& curve, float m)
{
    const float l = pixelLuma(p, image.fPixelWidth);
    const float target = (1.0f - m) * l + curve.valueAt(unitFor<T>(l)) * 255.0f * m;
    image.setLuminance(p, target);
}

namespace detail {

using lanes::Float4;
using lanes::Int4;
using lanes::Mask;
using lanes::select;

// bendValue on four pixels of finite samples at once, lane by lane: the operations of
// rgbToHsvF, the bend and hsvToRgbF in their order and rounding, every branch of theirs
// computed and the taken one selected. Finite samples keep the hue a finite number in
// 0..360, so its sixth truncates as it floors.
inline void bendValue4(Float4& red, Float4& green, Float4& blue, Float4 w, const Curve& curve)
{
    const Float4 r = red * 0.003921569f, g = green * 0.003921569f, b = blue * 0.003921569f;
    const Float4 mx = lanes::stdMax(r, lanes::stdMax(g, b));
    const Float4 mn = lanes::stdMin(r, lanes::stdMin(g, b));
    const Float4 d = mx - mn;
    const Mask chroma = d != 0.0f;
    Float4 s = d / mx;
    // The three sectors' hues 60 (g - b) / d, 60 (b - r) / d + 120 and 60 (r - g) / d + 240
    // share the division: the taken one's difference and offset are chosen before it.
    const Mask redTop = r == mx, greenTop = g == mx;
    const Float4 difference = select(redTop, g - b, select(greenTop, b - r, r - g));
    const Float4 offset = select(redTop, 0.0f, select(greenTop, 120.0f, 240.0f));
    const Float4 quotient = Float4(60.0f) * difference / d;
    Float4 h = select(redTop, quotient, quotient + offset);
    const Mask finite = lanes::isFinite(h);
    h = select(finite, h, 0.0f);
    s = select(finite, s, 0.0f);
    h = select(h < 0.0f, h + 360.0f, h);
    h = select(h >= 360.0f, h - 360.0f, h);
    h = select(chroma, h, 0.0f);
    s = select(chroma, s, 0.0f);

    const Float4 v = mx + (lanes::curveValues(curve, mx) - mx) * w;

    const Float4 h6 = h * 0.016666668f;
    const Int4 sector = lanes::truncated(h6);
    const Float4 fl = lanes::toFloat(sector);
    const Mask six = sector == Int4(6);
    const Float4 f = select(six, 0.0f, h6 - fl);
    const Float4 p = (Float4(1.0f) - s) * v;
    const Float4 q = (Float4(1.0f) - f * s) * v;
    const Float4 t = (Float4(1.0f) - (Float4(1.0f) - f) * s) * v;
    const Mask s0 = (sector == Int4(0)) | six, s1 = sector == Int4(1), s2 = sector == Int4(2),
               s3 = sector == Int4(3), s4 = sector == Int4(4);
    // Sectors 0 and 6: (v, t, p); 1: (q, v, p); 2: (p, v, t); 3: (p, q, v); 4: (t, p, v);
    // 5: (v, p, q).
    Float4 o0 = select(s1, q, select(s2 | s3, p, select(s4, t, v)));
    Float4 o1 = select(s0, t, select(s1 | s2, v, select(s3, q, p)));
    Float4 o2 = select(s0 | s1, p, select(s2, t, select(s3 | s4, v, q)));
    // No saturation gives the value on every channel; then a value of 0 gives black.
    const Mask grey = s == 0.0f, black = v == 0.0f;
    o0 = select(grey, v, select(black, 0.0f, o0));
    o1 = select(grey, v, select(black, 0.0f, o1));
    o2 = select(grey, v, select(black, 0.0f, o2));
    red = o0 * 255.0f;
    green = o1 * 255.0f;
    blue = o2 * 255.0f;
}

// when ? a : b on eight lanes of masks.
LANES8_AVX2 __m256 pick8(__m256 when, __m256 a, __m256 b) { return _mm256_blendv_ps(b, a, when); }

// The lanes whose sector is which.
LANES8_AVX2 __m256 inSector8(__m256i sector, int which)
{
    return _mm256_castsi256_ps(_mm256_cmpeq_epi32(sector, _mm256_set1_epi32(which)));
}

// bendValue4 on eight pixels, for rows built for AVX2 (which enables no FMA): its operations
// in its order, lane by lane. table is the curve's whole table, or null for a shorter one,
// whose every read gives only.
LANES8_AVX2 void bendValue8(__m256& red, __m256& green, __m256& blue, __m256 w, const float* table, float only)
{
    const __m256 unit = _mm256_set1_ps(0.003921569f), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 r = _mm256_mul_ps(red, unit), g = _mm256_mul_ps(green, unit), b = _mm256_mul_ps(blue, unit);
    // max_ps and min_ps give their second operand on a tie, as std::max and std::min their first.
    const __m256 mx = _mm256_max_ps(_mm256_max_ps(b, g), r);
    const __m256 mn = _mm256_min_ps(_mm256_min_ps(b, g), r);
    const __m256 d = _mm256_sub_ps(mx, mn);
    const __m256 chroma = _mm256_cmp_ps(d, zero, _CMP_NEQ_UQ);
    __m256 s = _mm256_div_ps(d, mx);
    const __m256 redTop = _mm256_cmp_ps(r, mx, _CMP_EQ_OQ), greenTop = _mm256_cmp_ps(g, mx, _CMP_EQ_OQ);
    const __m256 difference =
        pick8(redTop, _mm256_sub_ps(g, b), pick8(greenTop, _mm256_sub_ps(b, r), _mm256_sub_ps(r, g)));
    const __m256 offset = pick8(redTop, zero, pick8(greenTop, _mm256_set1_ps(120.0f), _mm256_set1_ps(240.0f)));
    const __m256 quotient = _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(60.0f), difference), d);
    __m256 h = pick8(redTop, quotient, _mm256_add_ps(quotient, offset));
    const __m256 finite = _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), h), _mm256_set1_ps(FLT_MAX), _CMP_LE_OQ);
    h = _mm256_and_ps(finite, h);
    s = _mm256_and_ps(finite, s);
    const __m256 full = _mm256_set1_ps(360.0f);
    h = pick8(_mm256_cmp_ps(h, zero, _CMP_LT_OQ), _mm256_add_ps(h, full), h);
    h = pick8(_mm256_cmp_ps(h, full, _CMP_GE_OQ), _mm256_sub_ps(h, full), h);
    h = _mm256_and_ps(chroma, h);
    s = _mm256_and_ps(chroma, s);

    const __m256 bent = table ? lanes::curveValues8(table, mx) : _mm256_set1_ps(only);
    const __m256 v = _mm256_add_ps(mx, _mm256_mul_ps(_mm256_sub_ps(bent, mx), w));

    const __m256 h6 = _mm256_mul_ps(h, _mm256_set1_ps(0.016666668f));
    const __m256i sector = _mm256_cvttps_epi32(h6);
    const __m256 fl = _mm256_cvtepi32_ps(sector);
    const __m256 six = inSector8(sector, 6);
    const __m256 f = _mm256_andnot_ps(six, _mm256_sub_ps(h6, fl));
    const __m256 p = _mm256_mul_ps(_mm256_sub_ps(one, s), v);
    const __m256 q = _mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(f, s)), v);
    const __m256 t = _mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(one, f), s)), v);
    const __m256 s0 = _mm256_or_ps(inSector8(sector, 0), six), s1 = inSector8(sector, 1), s2 = inSector8(sector, 2),
                 s3 = inSector8(sector, 3), s4 = inSector8(sector, 4);
    // Sectors 0 and 6: (v, t, p); 1: (q, v, p); 2: (p, v, t); 3: (p, q, v); 4: (t, p, v);
    // 5: (v, p, q).
    __m256 o0 = pick8(s1, q, pick8(_mm256_or_ps(s2, s3), p, pick8(s4, t, v)));
    __m256 o1 = pick8(s0, t, pick8(_mm256_or_ps(s1, s2), v, pick8(s3, q, p)));
    __m256 o2 = pick8(_mm256_or_ps(s0, s1), p, pick8(s2, t, pick8(_mm256_or_ps(s3, s4), v, q)));
    // No saturation gives the value on every channel; then a value of 0 gives black.
    const __m256 grey = _mm256_cmp_ps(s, zero, _CMP_EQ_OQ), lit = _mm256_cmp_ps(v, zero, _CMP_NEQ_UQ);
    o0 = pick8(grey, v, _mm256_and_ps(lit, o0));
    o1 = pick8(grey, v, _mm256_and_ps(lit, o1));
    o2 = pick8(grey, v, _mm256_and_ps(lit, o2));
    const __m256 top = _mm256_set1_ps(255.0f);
    red = _mm256_mul_ps(o0, top);
    green = _mm256_mul_ps(o1, top);
    blue = _mm256_mul_ps(o2, top);
}

// The curve as bendValue8 reads it: its whole table, or null and the one value of a shorter one.
struct BendTable {
    const float* table;
    float only;

    explicit BendTable(const Curve& curve)
        : table(curve.table.count >= Curve::kTableSize ? curve.table.items : nullptr), only(curve.valueAt(0.5f))
    {
    }
};

// An unmasked row of Channels (3 or 4) samples a pixel through the version-2 step at weight s,
// eight pixels at a time; returns the pixels it took, a multiple of eight, the rest the
// caller's. Eight pixels with a sample that is not a finite number take bendValue one by one.
template <int Channels>
__attribute__((target("avx2"))) int bendValueEight(float* row, int width, const Curve& curve, float s)
{
    const BendTable read(curve);
    const __m256 w = _mm256_set1_ps(s);
    int x = 0;
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 r, g, b, a;
        lanes8::loadPixels<Channels>(p, r, g, b, a);
        if (!lanes8::allFinite(r, g, b)) {
            for (int k = 0; k < 8; ++k)
                bendValue(p + k * Channels, curve, s);
            continue;
        }
        bendValue8(r, g, b, w, read.table, read.only);
        lanes8::storePixels<Channels>(p, r, g, b, a);
    }
    return x;
}

// The masked rows' runs (see runInLanes) through the version-2 step eight pixels at a time,
// the lanes past count included; a pixel of weight 0 is left as it is, and eight pixels with a
// sample or a weight that is not a finite number take bendValue one by one.
__attribute__((target("avx2"))) inline int bendRunEight(float* r, float* g, float* b, const float* w, int count,
                                                        const Curve& curve)
{
    const BendTable read(curve);
    int i = 0;
    for (; i < count; i += 8) {
        __m256 red = _mm256_loadu_ps(r + i), green = _mm256_loadu_ps(g + i), blue = _mm256_loadu_ps(b + i);
        const __m256 weight = _mm256_loadu_ps(w + i);
        // A weight that is not a number (a mask's) makes the value one, which then meets the
        // not-a-numbers of an infinite saturation: which one a product keeps is the compiler's
        // choice of operand order, which the lanes cannot follow.
        const __m256 weighted =
            _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), weight), _mm256_set1_ps(FLT_MAX), _CMP_LE_OQ);
        if (!lanes8::allFinite(red, green, blue) || _mm256_movemask_ps(weighted) != 0xFF) {
            for (int k = i; k < i + 8; ++k) {
                if (w[k] == 0.0f)
                    continue;
                float one[3] = {r[k], g[k], b[k]};
                bendValue(one, curve, w[k]);
                r[k] = one[0];
                g[k] = one[1];
                b[k] = one[2];
            }
            continue;
        }
        const __m256 kept = _mm256_cmp_ps(weight, _mm256_setzero_ps(), _CMP_EQ_OQ);
        const __m256 oldRed = red, oldGreen = green, oldBlue = blue;
        bendValue8(red, green, blue, weight, read.table, read.only);
        _mm256_storeu_ps(r + i, pick8(kept, oldRed, red));
        _mm256_storeu_ps(g + i, pick8(kept, oldGreen, green));
        _mm256_storeu_ps(b + i, pick8(kept, oldBlue, blue));
    }
    return i;
}

constexpr int kRun = 64;

// One float row of three or more channels in short runs held channel by channel, four pixels
// at a time through step4(red, green, blue, weight); weightAt(x) gives a pixel's weight. With
// skipZero a pixel of weight 0 is left as it is. Four pixels with a sample that is not a finite
// number take step1(pixel, weight) one by one instead. eight(r, g, b, w, count) may take a
// run's first pixels before the four-lane step (the lanes past count hold zeros) and returns
// how many it took, a multiple of four.
template <typename WeightAt, typename Step4, typename Step1, typename Eight>
inline void runInLanes(FloatImage& image, int y, bool skipZero, WeightAt&& weightAt, Step4&& step4, Step1&& step1,
                       Eight&& eight)
{
    const int channels = image.fPixelWidth;
    alignas(32) float r[kRun], g[kRun], b[kRun], w[kRun];
    float* row = image.row(y);
    for (int x0 = 0; x0 < image.width; x0 += kRun) {
        const int count = image.width - x0 < kRun ? image.width - x0 : kRun;
        float* px = row + size_t(x0) * size_t(channels);
        const float* in = px;
        for (int i = 0; i < count; ++i, in += channels) {
            r[i] = in[0];
            g[i] = in[1];
            b[i] = in[2];
        }
        for (int i = 0; i < count; ++i)
            w[i] = weightAt(x0 + i);
        // The lanes past the last pixel of a short run are not written back.
        for (int i = count; i < kRun; ++i)
            r[i] = g[i] = b[i] = w[i] = 0.0f;
        for (int i = eight(r, g, b, w, count); i < count; i += 4) {
            Float4 red = Float4::load(r + i), green = Float4::load(g + i), blue = Float4::load(b + i);
            const Float4 weight = Float4::load(w + i);
            const Mask finite = lanes::isFinite(red) & lanes::isFinite(green) & lanes::isFinite(blue);
            if (_mm_movemask_ps(finite.v) != 0xF) {
                for (int k = i; k < i + 4; ++k) {
                    if (skipZero && w[k] == 0.0f)
                        continue;
                    float one[3] = {r[k], g[k], b[k]};
                    step1(one, w[k]);
                    r[k] = one[0];
                    g[k] = one[1];
                    b[k] = one[2];
                }
                continue;
            }
            const Float4 oldRed = red, oldGreen = green, oldBlue = blue;
            step4(red, green, blue, weight);
            const Mask kept = skipZero ? weight == 0.0f : Mask{_mm_setzero_ps()};
            select(kept, oldRed, red).store(r + i);
            select(kept, oldGreen, green).store(g + i);
            select(kept, oldBlue, blue).store(b + i);
        }
        for (int i = 0; i < count; ++i, px += channels) {
            px[0] = r[i];
            px[1] = g[i];
            px[2] = b[i];
        }
    }
}

template <typename WeightAt, typename Step4, typename Step1>
inline void runInLanes(FloatImage& image, int y, bool skipZero, WeightAt&& weightAt, Step4&& step4, Step1&& step1)
{
    runInLanes(image, y, skipZero, weightAt, step4, step1, [](float*, float*, float*, const float*, int) { return 0; });
}

// The luma of four pixels as pixelLuma takes it: 0.299 r + 0.587 g + 0.114 b in double, two
// lanes at a time, in that order, rounded to float.
inline Float4 luma4(Float4 r, Float4 g, Float4 b)
{
    const auto half = [](__m128d r2, __m128d g2, __m128d b2) {
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(0.299), r2), _mm_mul_pd(_mm_set1_pd(0.587), g2)),
                                       _mm_mul_pd(_mm_set1_pd(0.114), b2));
        return _mm_cvtpd_ps(sum);
    };
    const __m128 low = half(_mm_cvtps_pd(r.v), _mm_cvtps_pd(g.v), _mm_cvtps_pd(b.v));
    const __m128 high = half(_mm_cvtps_pd(_mm_movehl_ps(r.v, r.v)), _mm_cvtps_pd(_mm_movehl_ps(g.v, g.v)),
                             _mm_cvtps_pd(_mm_movehl_ps(b.v, b.v)));
    return Float4(_mm_movelh_ps(low, high));
}

// moveLuminance on four pixels at once, lane by lane: the target of the curve, then
// setLuminance's two ways (toward white, toward black) both computed and the taken one
// chosen; the luma it measures again is the same.
inline void moveLuminance4(Float4& red, Float4& green, Float4& blue, Float4 m, const Curve& curve)
{
    const Float4 l = luma4(red, green, blue);
    const Float4 target = (Float4(1.0f) - m) * l + lanes::curveValues(curve, l / 255.0f) * 255.0f * m;
    const Mask inside = (l != 0.0f) & (l != 255.0f);
    const Mask up = target > l;
    const Float4 towardWhite = (target - l) / (Float4(255.0f) - l);
    const Float4 towardBlack = (l - target) / l;
    const auto moved = [&](Float4 c) {
        return select(inside, select(up, c + towardWhite * (Float4(255.0f) - c), c - towardBlack * c), target);
    };
    red = moved(red);
    green = moved(green);
    blue = moved(blue);
}

// One float row through the version-2 step: weight s, or s times the mask; a pixel whose
// weight is 0 is left as it is. With avx2 the rows of three and four samples a pixel go eight
// pixels at a time first.
inline void bendValueRow(FloatImage& image, int y, const Curve& curve, float s, const ImageModSelector* mask,
                         const RenderGeometry* geometry, bool avx2)
{
    const int channels = image.fPixelWidth;
    const auto eight = [&](float* r, float* g, float* b, const float* w, int count) {
        return avx2 ? bendRunEight(r, g, b, w, count, curve) : 0;
    };
    if (!mask) {
        // Every pixel has the weight s, which is not 0: straight from the row.
        float* row = image.row(y);
        int done = 0;
        if (avx2 && channels == 3)
            done = bendValueEight<3>(row, image.width, curve, s);
        else if (avx2 && channels == 4)
            done = bendValueEight<4>(row, image.width, curve, s);
        const Float4 w(s);
        tone::finiteColourInLanes(
            row + size_t(done) * size_t(channels), image.width - done, channels,
            [&](Float4& r, Float4& g, Float4& b) { bendValue4(r, g, b, w, curve); },
            [&](float* p) { bendValue(p, curve, s); });
        return;
    }
    runInLanes(
        image, y, true, [&](int x) { return s * tone::maskValue(mask, image, x, y, geometry); },
        [&](Float4& r, Float4& g, Float4& b, Float4 w) { bendValue4(r, g, b, w, curve); },
        [&](float* p, float w) { bendValue(p, curve, w); }, eight);
}

// One float row through the older versions' step, at the mask's strength (1 without one).
inline void moveLuminanceRow(FloatImage& image, int y, const Curve& curve, const ImageModSelector* mask,
                             const RenderGeometry* geometry)
{
    if (!mask) {
        const Float4 whole(1.0f);
        tone::finiteColourInLanes(
            image.row(y), image.width, image.fPixelWidth,
            [&](Float4& r, Float4& g, Float4& b) { moveLuminance4(r, g, b, whole, curve); },
            [&](float* p) { moveLuminance(image, p, curve, 1.0f); });
        return;
    }
    runInLanes(
        image, y, false, [&](int x) { return mask ? tone::maskValue(mask, image, x, y, geometry) : 1.0f; },
        [&](Float4& r, Float4& g, Float4& b, Float4 m) { moveLuminance4(r, g, b, m, curve); },
        [&](float* p, float m) { moveLuminance(image, p, curve, m); });
}

} // namespace detail

// The render prepared for an image: null when it leaves the image alone. The rows own copies
// of the curve they read.
template <typename T>
std::unique_ptr<StageRows<T>> prepareHighlightsShadows(const ImageMod& mod, const ImageBuffer<T>& image,
                                                       const ApplyContext* context, const Curve& lift,
                                                       const Curve& lower, bool highlights)
{
    float a = 0.0f;
    if (tone::holdsFloat(mod, 0)) {
        a = tone::floatValue(mod, 0);
        if (a == 1.0f)
            return nullptr;
    }
    if (std::isnan(a) || !image.data)
        return nullptr;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if (mod.version == 2) {
        // The value is that of three samples: fewer channels are left as they are.
        if (image.fPixelWidth < 3)
            return nullptr;
        const bool up = a > 1.0f;
        const Curve curve = up ? lift : lower;
        const float s = up ? a - 1.0f : 1.0f - a;
        if constexpr (std::is_same_v<T, float>) {
            const bool avx2 = lanes8::avx2Chosen();
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                for (int y = first; y < last; ++y)
                    detail::bendValueRow(im, y, curve, s, mask, geometry, avx2);
            });
        }
        return tone::pixelRows<T>([=](ImageBuffer<T>& im, T* p, int x, int y) {
            const float w = mask ? s * tone::maskValue(mask, im, x, y, geometry) : s;
            // A pixel the mask shuts out is skipped: the trip through HSV and back would
            // otherwise cost it an 8-bit level of truncation.
            if (w != 0.0f)
                bendValue(p, curve, w);
        });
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
    if constexpr (std::is_same_v<T, float>) {
        if (image.fPixelWidth >= 3 && image.colorChannels == 3) {
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                for (int y = first; y < last; ++y)
                    detail::moveLuminanceRow(im, y, curve, mask, geometry);
            });
        }
    }
    return tone::pixelRows<T>([=](ImageBuffer<T>& im, T* p, int x, int y) {
        moveLuminance(im, p, curve, mask ? tone::maskValue(mask, im, x, y, geometry) : 1.0f);
    });
}

template <typename T>
void renderHighlightsShadows(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context,
                             const Curve& lift, const Curve& lower, bool highlights)
{
    tone::runRows(prepareHighlightsShadows(mod, image, context, lift, lower, highlights).get(), image);
}

} // namespace legacy
