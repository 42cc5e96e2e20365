#include "mods/styles/ImageModLabCurves.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "mods/CurveLanes.h"
#include "mods/PixelLanes.h"
#include "mods/styles/LabCubeRoot.h"
#include "mods/styles/LegacySupport.h"

ImageModLabCurves::ImageModLabCurves(Curve l, Curve a, Curve b, float amount)
    : ImageMod(GrowString("Lab Curves"), GrowString("L,a,b Curves"))
{
    description = GrowString("Adjust curves in the Lab color space.");
    addParameter(tone::curveEntry("L", l));
    addParameter(tone::curveEntry("a", a));
    addParameter(tone::curveEntry("b", b));
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true, false));
}

ImageMod* ImageModLabCurves::createInstance() const { return new ImageModLabCurves(Curve(0), Curve(0), Curve(0), 1.0f); }

namespace {

using lanes::Float4;
using lanes::Mask;
using lanes::select;

// The curve of an entry when it differs from the straight line, else null.
const Curve* changedCurve(const ImageMod& mod, int index)
{
    const Curve* curve = tone::curveValue(mod, index);
    if (!curve)
        return nullptr;
    CurvePointArray straight;
    straight.push(CurvePoint(0.0f, 0.0f));
    straight.push(CurvePoint(1.0f, 1.0f));
    return curve->pointsDiffer(straight) ? curve : nullptr;
}

// float(d(t)) of four floats, d computed in double precision two lanes at a time.
template <typename Step>
inline Float4 inDouble(Float4 t, Step&& d)
{
    const __m128 low = _mm_cvtpd_ps(d(_mm_cvtps_pd(t.v)));
    const __m128 high = _mm_cvtpd_ps(d(_mm_cvtps_pd(_mm_movehl_ps(t.v, t.v))));
    return Float4(_mm_movelh_ps(low, high));
}

// f of the Lab conversion: the cube root above 0.008856, 7.787 t + 16/116 at or below it.
inline Float4 labF(Float4 t)
{
    const Mask cubed = t > 0.008856f;
    const Float4 root = lab::cubeRoots(t, cubed);
    // Most pixels of a photo take the root in every lane: the line is then not needed.
    if (_mm_movemask_ps(cubed.v) == 0xf)
        return root;
    const Float4 line = inDouble(Float4(7.787f) * t, [](__m128d v) {
        return _mm_add_pd(v, _mm_set1_pd(0.13793103448275862));
    });
    return select(cubed, root, line);
}

// The inverse of f: the cube above 0.008856, the line below.
inline Float4 labG(Float4 t)
{
    const Float4 cube = t * t * t;
    const Mask cubed = cube > 0.008856f;
    if (_mm_movemask_ps(cubed.v) == 0xf)
        return cube;
    const Float4 line = inDouble(t, [](__m128d v) {
        return _mm_mul_pd(_mm_sub_pd(v, _mm_set1_pd(0.13793103448275862)), _mm_set1_pd(0.1284191601386927));
    });
    return select(cubed, cube, line);
}

// A weighted sum of three samples in double precision, (wr r + wg g + wb b) x scale, as a float.
inline Float4 weighted(Float4 r, Float4 g, Float4 b, double wr, double wg, double wb, double scale, bool scaled)
{
    __m128 halves[2];
    for (int h = 0; h < 2; ++h) {
        const auto part = [h](Float4 f) { return _mm_cvtps_pd(h == 0 ? f.v : _mm_movehl_ps(f.v, f.v)); };
        __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(wr), part(r)), _mm_mul_pd(_mm_set1_pd(wg), part(g))),
                                 _mm_mul_pd(_mm_set1_pd(wb), part(b)));
        if (scaled)
            sum = _mm_mul_pd(sum, _mm_set1_pd(scale));
        halves[h] = _mm_cvtpd_ps(sum);
    }
    return Float4(_mm_movelh_ps(halves[0], halves[1]));
}

inline Float4 clampSamples(Float4 v)
{
    // max then min in this order: NaN and values not above 0 give 0 (clampSample's rule).
    return Float4(_mm_min_ps(_mm_max_ps(v.v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

// Pixels go to Lab and back in runs held channel by channel, four pixels at a time with the
// arithmetic of one pixel in one go: the samples as fractions, X, Y and Z, their f, L, a* and
// b*, the curves, and back. The lanes past the last pixel of a short run hold zeros and are
// not written back.
constexpr int kRun = 64;

inline float fractionOrSample(uint8_t v) { return legacy::unitOf(v); }
inline float fractionOrSample(float v) { return v; }

// Four pixels, their samples as fractions, through Lab and the curves and back, clamped to
// 0..255.
inline void labCurvesPixels(Float4& red, Float4& green, Float4& blue, const Curve* curveL, const Curve* curveA,
                            const Curve* curveB)
{
    const Float4 fX = labF(weighted(red, green, blue, 0.412453, 0.35758, 0.180423, 1.0521265581994328, true));
    const Float4 fY = labF(weighted(red, green, blue, 0.212671, 0.71516, 0.072169, 1.0, false));
    const Float4 fZ = labF(weighted(red, green, blue, 0.019334, 0.119193, 0.950227, 0.9184811261313391, true));
    Float4 L = Float4(116.0f) * fY - 16.0f;
    Float4 A = Float4(500.0f) * (fX - fY);
    Float4 B = Float4(200.0f) * (fY - fZ);
    if (curveL)
        L = lanes::curveValues(*curveL, L * 0.01f) * 100.0f;
    if (curveA)
        A = lanes::chromaCurveValues(*curveA, A);
    if (curveB)
        B = lanes::chromaCurveValues(*curveB, B);
    const Float4 fy = L * 0.00862069f + 0.13793103f;
    const Float4 fx = A * 0.002f + fy;
    const Float4 fz = fy - B * 0.005f;
    const Float4 x = labG(fx) * 0.950456f;
    const Float4 y = labG(fy);
    const Float4 z = labG(fz) * 1.088754f;
    red = clampSamples((Float4(3.240479f) * x - Float4(1.53715f) * y - Float4(0.498535f) * z) * 255.0f);
    green = clampSamples((Float4(-0.969256f) * x + Float4(1.875992f) * y + Float4(0.041556f) * z) * 255.0f);
    blue = clampSamples((Float4(0.055648f) * x - Float4(0.204043f) * y + Float4(1.057311f) * z) * 255.0f);
}

// Float pixels of three or four samples straight from the row, four at a time; returns how
// many pixels it did (a multiple of four), the rest left to the runs.
int labCurvesFloatPixels(float* p, int width, int channels, const Curve* curveL, const Curve* curveA,
                         const Curve* curveB)
{
    if (channels != 3 && channels != 4)
        return 0;
    int x = 0;
    for (; x + 4 <= width; x += 4, p += 4 * channels) {
        Float4 red, green, blue, alpha;
        lanes::loadPixels(p, channels, red, green, blue, alpha);
        red = red / 255.0f;
        green = green / 255.0f;
        blue = blue / 255.0f;
        labCurvesPixels(red, green, blue, curveL, curveA, curveB);
        lanes::storePixels(p, channels, red, green, blue, alpha);
    }
    return x;
}

template <typename T>
void labCurvesRun(T* p, int count, int channels, const Curve* curveL, const Curve* curveA, const Curve* curveB)
{
    alignas(16) float r[kRun], g[kRun], b[kRun];
    const T* in = p;
    // Float samples are divided by 255 four at a time below; bytes take their fraction here.
    for (int i = 0; i < count; ++i, in += channels) {
        r[i] = fractionOrSample(in[0]);
        g[i] = fractionOrSample(in[1]);
        b[i] = fractionOrSample(in[2]);
    }
    for (int i = count; i < kRun && (i & 3); ++i)
        r[i] = g[i] = b[i] = 0.0f;
    for (int i = 0; i < count; i += 4) {
        Float4 red = Float4::load(r + i), green = Float4::load(g + i), blue = Float4::load(b + i);
        if constexpr (std::is_same_v<T, float>) {
            red = red / 255.0f;
            green = green / 255.0f;
            blue = blue / 255.0f;
        }
        labCurvesPixels(red, green, blue, curveL, curveA, curveB);
        red.store(r + i);
        green.store(g + i);
        blue.store(b + i);
    }
    T* out = p;
    for (int i = 0; i < count; ++i, out += channels) {
        storeSample(out[0], r[i]);
        storeSample(out[1], g[i]);
        storeSample(out[2], b[i]);
    }
}

template <typename T>
void labCurvesRow(T* row, int width, int channels, const Curve* curveL, const Curve* curveA, const Curve* curveB)
{
    int x = 0;
    if constexpr (std::is_same_v<T, float>)
        x = labCurvesFloatPixels(row, width, channels, curveL, curveA, curveB);
    for (; x < width; x += kRun)
        labCurvesRun(row + size_t(x) * channels, width - x < kRun ? width - x : kRun, channels, curveL, curveA, curveB);
}

// The same built for AVX2, whose three-operand forms of the same four-lane operations save
// the copies between registers. The target enables no FMA, so each operation still rounds
// on its own.
template <typename T>
__attribute__((target("avx2"), flatten)) void labCurvesRowAvx2(T* row, int width, int channels, const Curve* curveL,
                                                               const Curve* curveA, const Curve* curveB)
{
    labCurvesRow(row, width, channels, curveL, curveA, curveB);
}

// The mask is not consulted. Every pixel goes to Lab and back, so out-of-range
// samples come back clamped even with three straight curves.
template <typename T>
void renderLabCurves(const ImageMod& mod, ImageBuffer<T>& image)
{
    float amount;
    if (!legacy::activeAmount(mod, 3, 0.0f, amount))
        return;
    // Three samples make a colour: images with fewer channels stay as they are.
    if (image.fPixelWidth < 3 || !image.data)
        return;
    const Curve* curveL = changedCurve(mod, 0);
    const Curve* curveA = changedCurve(mod, 1);
    const Curve* curveB = changedCurve(mod, 2);
    // A chroma curve without its whole table leaves its channel as it is.
    if (curveA && curveA->table.count < Curve::kTableSize)
        curveA = nullptr;
    if (curveB && curveB->table.count < Curve::kTableSize)
        curveB = nullptr;
    const int channels = image.fPixelWidth;
    const int width = image.width;
    // Chosen by a check of the processor (not by an ifunc, whose resolver would run before the
    // sanitizers' runtime is ready).
    static const bool avx2 = __builtin_cpu_supports("avx2");
    void (*rowOf)(T*, int, int, const Curve*, const Curve*, const Curve*) = avx2 ? labCurvesRowAvx2<T> : labCurvesRow<T>;
    legacy::forEachRowBlock(width, image.height, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            rowOf(image.row(y), width, channels, curveL, curveA, curveB);
    });
}

} // namespace

void ImageModLabCurves::render8(ByteImage& image, const ApplyContext*) { renderLabCurves(*this, image); }

void ImageModLabCurves::renderFloat(FloatImage& image, const ApplyContext*) { renderLabCurves(*this, image); }
