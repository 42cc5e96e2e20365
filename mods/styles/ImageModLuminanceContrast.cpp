#include "mods/styles/ImageModLuminanceContrast.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <type_traits>

#include "mods/styles/ExactPowf.h"
#include "mods/styles/LegacySupport.h"
#include "mods/styles/RgbLanes.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModLuminanceContrast::ImageModLuminanceContrast(float amount, float center)
    : ImageMod(GrowString("Luminance Contrast"), GrowString("Luminance Contrast"))
{
    description = GrowString("Adjust contrast based on luminance, which preserves saturation. The Contrast Origin "
                             "slider determines the brightness value from which the contrast emanates.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    ModParameter* c = addParameter(tone::contrastCenterEntry(center));
    tone::addFloatKeys(*this, a, "1.6 .7 1.6", 3.0);
    tone::addFloatKeys(*this, c, "90 165 90", 4.513);
}

ImageMod* ImageModLuminanceContrast::createInstance() const { return new ImageModLuminanceContrast(1.0f, 90.0f); }

namespace {

// Luminance beyond 0..255 (from unclamped stages before this one) would put a negative base
// under the fractional power; such bases count as 0. A Center of 0 or 255 leaves the side
// that would divide by zero alone.
// contrastTarget's two halves around its power: whether l moves by a power, and its base.
inline bool contrastBase(float l, float c, float& base)
{
    if (l > c) {
        const float span = 255.0f - c;
        if (!(span > 0.0f))
            return false;
        base = (255.0f - l) / span;
        base = base > 0.0f ? base : 0.0f;
        return true;
    }
    if (l < c) {
        if (!(c > 0.0f))
            return false;
        base = l / c;
        base = base > 0.0f ? base : 0.0f;
        return true;
    }
    return false;
}

// The target for l > c or l < c from the power of its base.
inline float contrastFromPower(float l, float c, float power)
{
    return l > c ? 255.0f - power * (255.0f - c) : power * c;
}

inline float contrastTarget(float l, float c, float k)
{
    if (l > c) {
        const float span = 255.0f - c;
        if (!(span > 0.0f))
            return l;
        const float base = (255.0f - l) / span;
        return 255.0f - std::pow(base > 0.0f ? base : 0.0f, k) * span;
    }
    if (l < c) {
        if (!(c > 0.0f))
            return l;
        const float base = l / c;
        return std::pow(base > 0.0f ? base : 0.0f, k) * c;
    }
    return l;
}

// An unmasked float render's values, the same for every pixel: the Center, the span above it
// and the power of the render's exponent.
struct PlainContrast {
    float c, span;
    std::shared_ptr<const exactpow::FixedPowf> power;
};

// The pixels of a row go through in runs whose lumas, bases and powers stay in the first-level
// cache between the three steps; a multiple of eight.
constexpr int kRun = 512;

// contrastBase's test of whether a luma moves by a power.
inline bool movesByPower(float l, const PlainContrast& s)
{
    return (l > s.c && s.span > 0.0f) || (l < s.c && s.c > 0.0f);
}

// One pixel of a run, the two steps around the power: its luma and base, then its move.
inline void basePixel(const float* p, int channels, const PlainContrast& s, float& luma, float& base)
{
    luma = pixelLuma(p, channels);
    base = 1.0f;
    contrastBase(luma, s.c, base);
}

inline void movePixel(const FloatImage& im, float* p, const PlainContrast& s, float l, float power)
{
    const float target = movesByPower(l, s) ? contrastFromPower(l, s.c, power) : l;
    if (std::isfinite(target) && target != l)
        im.setLuminance(p, target);
}

// The pixels from `from` on of a run of n through the two steps one at a time.
inline void baseTail(const float* p, int from, int n, int channels, const PlainContrast& s, float* lumas, float* bases)
{
    for (int i = from; i < n; ++i)
        basePixel(p + size_t(i) * size_t(channels), channels, s, lumas[i], bases[i]);
}

inline void moveTail(const FloatImage& im, float* p, int from, int n, const PlainContrast& s, const float* lumas,
                     const float* powers)
{
    const size_t channels = size_t(im.fPixelWidth);
    for (int i = from; i < n; ++i)
        movePixel(im, p + size_t(i) * channels, s, lumas[i], powers[i]);
}

// Four pixels of three or four channels into lanes and back; other counts go one at a time.
template <int Channels>
inline void loadPixels(const float* p, __m128& r, __m128& g, __m128& b, __m128& a)
{
    if constexpr (Channels == 3)
        rgblanes::load3(p, r, g, b);
    else
        rgblanes::load4(p, r, g, b, a);
}

template <int Channels>
inline void storePixels(float* p, __m128 r, __m128 g, __m128 b, __m128 a)
{
    if constexpr (Channels == 3)
        rgblanes::store3(p, r, g, b);
    else
        rgblanes::store4(p, r, g, b, a);
}

// A run of n pixels four at a time, with the arithmetic of the pixel steps above in lanes.
template <int Channels>
void contrastRun(const FloatImage& im, float* p, int n, const PlainContrast& s, float* lumas, float* bases, float* powers)
{
    using lanes::Float4;
    using lanes::Mask;
    const Float4 centre(s.c), span(s.span), white(255.0f), one(1.0f);
    // contrastBase's tests of Center and span, which are the same for every pixel.
    const Mask spanMoves{_mm_castsi128_ps(_mm_set1_epi32(s.span > 0.0f ? -1 : 0))};
    const Mask centreMoves{_mm_castsi128_ps(_mm_set1_epi32(s.c > 0.0f ? -1 : 0))};
    const int lanesEnd = n & ~3;
    __m128 r, g, b, a = _mm_setzero_ps();
    for (int i = 0; i < lanesEnd; i += 4) {
        loadPixels<Channels>(p + i * Channels, r, g, b, a);
        const Float4 l = lanes::lumaOf<false>(Float4(r), Float4(g), Float4(b));
        l.store(lumas + i);
        const Mask above = l > centre;
        const Mask moves = (above & spanMoves) | ((l < centre) & centreMoves);
        // Each lane divides once, by the divisor of its side: the division the pixel step makes.
        const Float4 base = lanes::select(above, white - l, l) / lanes::select(above, span, centre);
        // base > 0 ? base : 0, as maxps selects.
        lanes::select(moves, Float4(_mm_max_ps(base.v, _mm_setzero_ps())), one).store(bases + i);
    }
    baseTail(p, lanesEnd, n, Channels, s, lumas, bases);
    s.power->row(bases, powers, n);
    for (int i = 0; i < lanesEnd; i += 4) {
        const Float4 l = Float4::load(lumas + i), pw = Float4::load(powers + i);
        const Mask above = l > centre;
        const Mask moves = (above & spanMoves) | ((l < centre) & centreMoves);
        // contrastFromPower in lanes.
        const Float4 target = lanes::select(moves, lanes::select(above, white - pw * span, pw * centre), l);
        const Mask changes = lanes::isFinite(target) & (target != l);
        // Four pixels that keep their luma keep their samples: nothing is written back.
        if (_mm_movemask_ps(changes.v) == 0)
            continue;
        float* q = p + i * Channels;
        loadPixels<Channels>(q, r, g, b, a);
        Float4 mr(r), mg(g), mb(b);
        lanes::moveToLuminance(mr, mg, mb, l, target);
        storePixels<Channels>(q, lanes::select(changes, mr, Float4(r)).v, lanes::select(changes, mg, Float4(g)).v,
                              lanes::select(changes, mb, Float4(b)).v, a);
    }
    moveTail(im, p, lanesEnd, n, s, lumas, powers);
}

// contrastBase's test of whether a luma moves by a power, on the eight lanes of
// contrastRunAvx2 (a lambda would not take its target).
__attribute__((target("avx2"))) inline __m256 movesOf(__m256 l, __m256 above, __m256 centre, __m256 spanMoves,
                                                      __m256 centreMoves)
{
    return _mm256_or_ps(_mm256_and_ps(above, spanMoves), _mm256_and_ps(_mm256_cmp_ps(l, centre, _CMP_LT_OQ), centreMoves));
}

// The same built for AVX2, eight pixels at a time: each lane's operations are those of the
// four-lane form (the target enables no FMA, so each operation still rounds on its own), the
// lumas in double four lanes to a register.
template <int Channels>
__attribute__((target("avx2"))) void contrastRunAvx2(const FloatImage& im, float* p, int n, const PlainContrast& s, float* lumas,
                                                     float* bases, float* powers)
{
    const __m256 centre = _mm256_set1_ps(s.c), span = _mm256_set1_ps(s.span), white = _mm256_set1_ps(255.0f);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 spanMoves = _mm256_castsi256_ps(_mm256_set1_epi32(s.span > 0.0f ? -1 : 0));
    const __m256 centreMoves = _mm256_castsi256_ps(_mm256_set1_epi32(s.c > 0.0f ? -1 : 0));
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)), largest = _mm256_set1_ps(FLT_MAX);
    const int lanesEnd = n & ~7;
    __m128 r0, g0, b0, a0 = _mm_setzero_ps(), r1, g1, b1, a1 = _mm_setzero_ps();
    for (int i = 0; i < lanesEnd; i += 8) {
        const float* q = p + i * Channels;
        loadPixels<Channels>(q, r0, g0, b0, a0);
        loadPixels<Channels>(q + 4 * Channels, r1, g1, b1, a1);
        const __m256 l = _mm256_set_m128(lanes8::lumaOfFour<false>(r1, g1, b1), lanes8::lumaOfFour<false>(r0, g0, b0));
        _mm256_storeu_ps(lumas + i, l);
        const __m256 above = _mm256_cmp_ps(l, centre, _CMP_GT_OQ);
        const __m256 base =
            _mm256_div_ps(_mm256_blendv_ps(l, _mm256_sub_ps(white, l), above), _mm256_blendv_ps(centre, span, above));
        _mm256_storeu_ps(bases + i, _mm256_blendv_ps(one, _mm256_max_ps(base, zero), movesOf(l, above, centre, spanMoves, centreMoves)));
    }
    baseTail(p, lanesEnd, n, Channels, s, lumas, bases);
    s.power->row(bases, powers, n);
    for (int i = 0; i < lanesEnd; i += 8) {
        const __m256 l = _mm256_loadu_ps(lumas + i), pw = _mm256_loadu_ps(powers + i);
        const __m256 above = _mm256_cmp_ps(l, centre, _CMP_GT_OQ);
        const __m256 target = _mm256_blendv_ps(
            l, _mm256_blendv_ps(_mm256_mul_ps(pw, centre), _mm256_sub_ps(white, _mm256_mul_ps(pw, span)), above),
            movesOf(l, above, centre, spanMoves, centreMoves));
        const __m256 changes = _mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(target, magnitude), largest, _CMP_LE_OQ),
                                             _mm256_cmp_ps(target, l, _CMP_NEQ_UQ));
        if (_mm256_movemask_ps(changes) == 0)
            continue;
        float* q = p + i * Channels;
        loadPixels<Channels>(q, r0, g0, b0, a0);
        loadPixels<Channels>(q + 4 * Channels, r1, g1, b1, a1);
        __m256 r = _mm256_set_m128(r1, r0), g = _mm256_set_m128(g1, g0), b = _mm256_set_m128(b1, b0);
        lanes8::moveToLuminance(r, g, b, l, target);
        r = _mm256_blendv_ps(_mm256_set_m128(r1, r0), r, changes);
        g = _mm256_blendv_ps(_mm256_set_m128(g1, g0), g, changes);
        b = _mm256_blendv_ps(_mm256_set_m128(b1, b0), b, changes);
        storePixels<Channels>(q, _mm256_castps256_ps128(r), _mm256_castps256_ps128(g), _mm256_castps256_ps128(b), a0);
        storePixels<Channels>(q + 4 * Channels, _mm256_extractf128_ps(r, 1), _mm256_extractf128_ps(g, 1),
                              _mm256_extractf128_ps(b, 1), a1);
    }
    moveTail(im, p, lanesEnd, n, s, lumas, powers);
}

// A float row without a mask through runs of the luma, base and move steps around the power,
// pixels of three or four channels in lanes; Wide: the AVX2 build.
template <bool Wide>
void plainContrastRowOf(FloatImage& im, int y, const PlainContrast& s)
{
    const int width = im.width, channels = im.fPixelWidth;
    float* const row = im.row(y);
    alignas(32) float lumas[kRun], bases[kRun], powers[kRun];
    for (int x = 0; x < width; x += kRun) {
        const int n = width - x < kRun ? width - x : kRun;
        float* p = row + size_t(x) * size_t(channels);
        if (channels == 3)
            Wide ? contrastRunAvx2<3>(im, p, n, s, lumas, bases, powers) : contrastRun<3>(im, p, n, s, lumas, bases, powers);
        else if (channels == 4)
            Wide ? contrastRunAvx2<4>(im, p, n, s, lumas, bases, powers) : contrastRun<4>(im, p, n, s, lumas, bases, powers);
        else {
            baseTail(p, 0, n, channels, s, lumas, bases);
            s.power->row(bases, powers, n);
            moveTail(im, p, 0, n, s, lumas, powers);
        }
    }
}

void plainContrastRow(FloatImage& im, int y, const PlainContrast& s) { plainContrastRowOf<false>(im, y, s); }
void plainContrastRowAvx2(FloatImage& im, int y, const PlainContrast& s) { plainContrastRowOf<true>(im, y, s); }

template <typename T>
std::unique_ptr<StageRows<T>> prepareLuminanceContrast(const ImageMod& mod, const ImageBuffer<T>& image,
                                                       const ApplyContext* context)
{
    float a = 0.0f;
    if (tone::holdsFloat(mod, 0)) {
        a = tone::floatValue(mod, 0);
        if (a == 1.0f)
            return nullptr;
    }
    if (std::isnan(a) || !image.data)
        return nullptr;
    const float c = tone::floatValue(mod, 1);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const float plain = tone::contrastExponent(a);
    const int channels = image.fPixelWidth;
    if constexpr (std::is_same_v<T, float>) {
        if (!mask && image.colorChannels == 3 && channels >= 3) {
            const PlainContrast s{c, 255.0f - c, std::make_shared<const exactpow::FixedPowf>(plain)};
            const bool wide = lanes8::avx2Chosen();
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                for (int y = first; y < last; ++y)
                    wide ? plainContrastRowAvx2(im, y, s) : plainContrastRow(im, y, s);
            });
        }
    }
    // The rows may outlive the effect: the body holds its own values.
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        const int width = im.width;
        for (int y = first; y < last; ++y) {
            T* p = im.row(y);
            for (int x = 0; x < width; ++x, p += channels) {
                float k = plain;
                if (mask) {
                    // Where the mask draws the amount to exactly 1 the pixel stays: the power of
                    // exponent 1 would round, and an 8-bit store would truncate that to a level.
                    const float e = tone::maskValue(mask, im, x, y, geometry) * (a - 1.0f) + 1.0f;
                    if (e == 1.0f)
                        continue;
                    k = tone::contrastExponent(e);
                }
                const float l = pixelLuma(p, channels);
                if (l == c)
                    continue;
                const float target = contrastTarget(l, c, k);
                // Amounts far beyond 2 from a file can overflow the power; such pixels stay.
                if (std::isfinite(target) && target != l)
                    im.setLuminance(p, target);
            }
        }
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModLuminanceContrast::prepareRows(const FloatImage& image,
                                                                         const ApplyContext* context) const
{
    return prepareLuminanceContrast(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModLuminanceContrast::prepareRows(const ByteImage& image,
                                                                           const ApplyContext* context) const
{
    return prepareLuminanceContrast(*this, image, context);
}

void ImageModLuminanceContrast::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModLuminanceContrast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
