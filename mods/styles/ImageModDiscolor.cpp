#include "mods/styles/ImageModDiscolor.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <immintrin.h>
#include <memory>
#include <type_traits>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ExactPow.h"
#include "mods/styles/LegacySupport.h"
#include "mods/styles/ValueNoise.h"
#include "mods/tone_color/ColourLanesAvx2.h"

ImageModDiscolor::ImageModDiscolor(float amount, float offset, const ColorRGBA& color, float scale, float stretch)
    : ImageMod(GrowString("Discolor"), GrowString(""))
{
    description = GrowString("Apply uneven discoloration to the image.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, false));
    addParameter(legacy::unclampedEntry("Offset", offset, 0.0f, 100.0f));
    addParameter(colorfx::colourEntry("Color", color));
    addParameter(tone::floatEntry("Scale", scale, 0.0f, 2.0f, false, false));
    addParameter(tone::floatEntry("Stretch", stretch, 0.0f, 2.0f, false, false));
}

ImageMod* ImageModDiscolor::createInstance() const
{
    return new ImageModDiscolor(1.0f, 0.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.0f, 1.0f);
}

namespace {

// Scale and Stretch: up to 1 as they are, above 1 the reciprocal ramp 1 / (2 - v), with 2
// itself read as 1.9999 so the factor stays finite.
inline float rampFactor(float v)
{
    if (v == 2.0f)
        v = 1.9999f;
    return v > 1.0f ? 1.0f / (2.0f - v) : v;
}

// The two octaves along x of one render's rows: the coarse one at nx = |(x + offsetX) f|, the
// fine one at 2 nx.
struct BlotchColumns {
    LatticeColumns coarse, fine;
    BlotchColumns(int width, const ImageModDiscolor::RowValues& rv) : coarse(width), fine(width)
    {
        for (int x = 0; x < width; ++x) {
            const float nx = std::fabs((static_cast<float>(x) + rv.offsetX) * rv.frequency);
            coarse.set(x, nx);
            fine.set(x, 2.0f * nx);
        }
    }
};

// What a block of rows keeps: each octave's lattice lines, and the row's noise sums and
// blotch weights.
struct BlotchRows {
    LatticeLines coarse, fine;
    std::vector<float> sums, weights;
    explicit BlotchRows(const BlotchColumns& columns)
        : coarse(columns.coarse), fine(columns.fine), sums(size_t(columns.coarse.width())), weights(sums.size())
    {
    }
};

// Each pixel's two octaves blended between their lattice lines (t, b) with the row's weights,
// the fine one at half strength.
inline void octaveSums(const float* ct, const float* cb, const float* ft, const float* fb, float uc, float wc, float uf,
                       float wf, float* sums, int width)
{
    for (int x = 0; x < width; ++x)
        sums[x] = (uc * ct[x] + wc * cb[x]) + 0.5f * (uf * ft[x] + wf * fb[x]);
}

// The same loop built for AVX2 (eight lanes, still no fused products).
__attribute__((target("avx2"))) void octaveSumsAvx2(const float* ct, const float* cb, const float* ft, const float* fb,
                                                    float uc, float wc, float uf, float wf, float* sums, int width)
{
    octaveSums(ct, cb, ft, fb, uc, wc, uf, wf, sums, width);
}

// valueNoise2D(nx, ny) + 0.5 valueNoise2D(2 nx, 2 ny) for the pixels of row y, the pattern
// being slow (many pixels to a lattice cell) at the drawn scale and fine at the finest.
void blotchSums(int y, const ImageModDiscolor::RowValues& rv, BlotchRows& rows)
{
    const float* table = cosineTable();
    const float ny = std::fabs(static_cast<float>(int64_t(y) + rv.offsetY) * rv.frequency * rv.stretch);
    const float fy = 2.0f * ny;
    const int32_t jc = legacy::truncToInt(ny), jf = legacy::truncToInt(fy);
    const float wc = blendWeight(table, ny - static_cast<float>(jc));
    const float wf = blendWeight(table, fy - static_cast<float>(jf));
    rows.coarse.hold(jc);
    rows.fine.hold(jf);
    const float* ct = rows.coarse.top();
    const float* cb = rows.coarse.bottom();
    const float* ft = rows.fine.top();
    const float* fb = rows.fine.bottom();
    const float uc = 1.0f - wc, uf = 1.0f - wf;
    float* sums = rows.sums.data();
    const int width = int(rows.sums.size());
    if (lanes8::avx2Chosen())
        octaveSumsAvx2(ct, cb, ft, fb, uc, wc, uf, wf, sums, width);
    else
        octaveSums(ct, cb, ft, fb, uc, wc, uf, wf, sums, width);
}

// powerSCurve(a, 3) with its bits, its powers taken by exactCube.
inline float sCurveCubed(float a)
{
    if (!(a > 0.0f))
        return 0.0f;
    if (a < 0.5f)
        return 0.5f * exactCube(2.0f * a);
    if (a >= 1.0f)
        return 1.0f;
    return 1.0f - 0.5f * exactCube(2.0f - 2.0f * a);
}

// The blotch weight of one sum: powerSCurve(min(sum, 1) / 2 + 1 / 2, 3), 0 where sum < -1.
inline float blotchWeight(float sum) { return sum < -1.0f ? 0.0f : sCurveCubed((sum < 1.0f ? sum : 1.0f) * 0.5f + 0.5f); }

// blotchWeight of a row of sums, four at a time: both halves of the S-curve and exactCube's
// test for every sum, selected without branches; a sum whose cube needs std::pow, and the
// last few, one at a time.
void blotchWeights(const float* sums, float* weights, int width)
{
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.0f);
    const __m128d third = _mm_set1_pd(3.0), unit = _mm_set1_pd(1.0);
    const __m128d scale = _mm_set1_pd(4.656612873077392578125e-10); // 2^-31
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128 sum = _mm_loadu_ps(sums + x);
        const __m128 a = _mm_add_ps(_mm_mul_ps(_mm_min_ps(sum, one), half), half); // min: sum < 1 ? sum : 1
        const __m128 lower = _mm_cmplt_ps(a, half);
        const __m128 twice = _mm_mul_ps(two, a);
        const __m128 v = _mm_or_ps(_mm_and_ps(lower, twice), _mm_andnot_ps(lower, _mm_sub_ps(two, twice)));
        // exactCube(v): the cube in double and the rounding of the band around it.
        const __m128i bits = _mm_castps_si128(v);
        const __m128i e = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
        const __m128i sign = _mm_srai_epi32(e, 31);
        const __m128i size = _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(e, sign), sign), _mm_set1_epi32(1));
        const __m128d dLow = _mm_cvtps_pd(v), dHigh = _mm_cvtps_pd(_mm_movehl_ps(v, v));
        const __m128d cubeLow = _mm_mul_pd(_mm_mul_pd(dLow, dLow), dLow);
        const __m128d cubeHigh = _mm_mul_pd(_mm_mul_pd(dHigh, dHigh), dHigh);
        const __m128d bandLow = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(third, _mm_cvtepi32_pd(size)), unit), scale);
        const __m128d bandHigh =
            _mm_mul_pd(_mm_add_pd(_mm_mul_pd(third, _mm_cvtepi32_pd(_mm_srli_si128(size, 8))), unit), scale);
        const __m128d spreadLow = _mm_mul_pd(cubeLow, bandLow), spreadHigh = _mm_mul_pd(cubeHigh, bandHigh);
        const __m128 below = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(cubeLow, spreadLow)),
                                           _mm_cvtpd_ps(_mm_sub_pd(cubeHigh, spreadHigh)));
        const __m128 above = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(cubeLow, spreadLow)),
                                           _mm_cvtpd_ps(_mm_add_pd(cubeHigh, spreadHigh)));
        // 2^-40 <= v < 2^40 (negative values fail as signed integers).
        const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi32(bits, _mm_set1_epi32(0x2b7fffff)),
                                              _mm_cmplt_epi32(bits, _mm_set1_epi32(0x53800000)));
        const __m128 sure = _mm_and_ps(_mm_cmpeq_ps(below, above), _mm_castsi128_ps(inRange));
        const __m128 kept = _mm_cmpnlt_ps(sum, _mm_set1_ps(-1.0f)); // not below -1, NaN kept
        const __m128 curved = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(a, _mm_setzero_ps()), _mm_cmplt_ps(a, one)), kept);
        const __m128 halfCube = _mm_mul_ps(half, below);
        const __m128 w = _mm_or_ps(_mm_and_ps(lower, halfCube), _mm_andnot_ps(lower, _mm_sub_ps(one, halfCube)));
        const __m128 flat = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(a, one), kept), one);
        _mm_storeu_ps(weights + x, _mm_or_ps(_mm_and_ps(curved, w), _mm_andnot_ps(curved, flat)));
        const int unsure = _mm_movemask_ps(_mm_andnot_ps(sure, curved));
        if (unsure)
            for (int j = 0; j < 4; ++j)
                if ((unsure >> j) & 1)
                    weights[x + j] = blotchWeight(sums[x + j]);
    }
    for (; x < width; ++x)
        weights[x] = blotchWeight(sums[x]);
}

// blotchWeights on eight sums at a time, each lane in the four-lane form's operations (the
// double work four lanes at a time), the unsure lanes one at a time as there; the sums left
// over through the four-lane form.
__attribute__((target("avx2"))) void blotchWeightsAvx2(const float* sums, float* weights, int width)
{
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f), two = _mm256_set1_ps(2.0f);
    const __m256d third = _mm256_set1_pd(3.0), unit = _mm256_set1_pd(1.0);
    const __m256d scale = _mm256_set1_pd(4.656612873077392578125e-10); // 2^-31
    // The unsure lanes of a stretch of sums are listed without a branch and answered after it:
    // about every other group of eight has one, which a branch per group would guess wrong.
    constexpr int kStretch = 512;
    int unsureAt[kStretch];
    // The stretch's cube arguments, and which half of the S-curve each is on.
    alignas(32) float cubed[kStretch];
    alignas(32) int32_t lowerHalf[kStretch];
    int x = 0;
    while (x + 8 <= width) {
        const int start = x, end = width - x > kStretch ? x + kStretch : width;
        int listed = 0;
        for (; x + 8 <= end; x += 8) {
            const __m256 sum = _mm256_loadu_ps(sums + x);
            const __m256 a = _mm256_add_ps(_mm256_mul_ps(_mm256_min_ps(sum, one), half), half); // min: sum < 1 ? sum : 1
            const __m256 lower = _mm256_cmp_ps(a, half, _CMP_LT_OQ);
            const __m256 twice = _mm256_mul_ps(two, a);
            const __m256 v = _mm256_blendv_ps(_mm256_sub_ps(two, twice), twice, lower);
            // exactCube(v): the cube in double and the rounding of the band around it.
            const __m256i bits = _mm256_castps_si256(v);
            const __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
            const __m256i sign = _mm256_srai_epi32(e, 31);
            const __m256i size =
                _mm256_add_epi32(_mm256_sub_epi32(_mm256_xor_si256(e, sign), sign), _mm256_set1_epi32(1));
            const __m256d dLow = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
            const __m256d dHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
            const __m256d cubeLow = _mm256_mul_pd(_mm256_mul_pd(dLow, dLow), dLow);
            const __m256d cubeHigh = _mm256_mul_pd(_mm256_mul_pd(dHigh, dHigh), dHigh);
            const __m256d bandLow = _mm256_mul_pd(
                _mm256_add_pd(_mm256_mul_pd(third, _mm256_cvtepi32_pd(_mm256_castsi256_si128(size))), unit), scale);
            const __m256d bandHigh = _mm256_mul_pd(
                _mm256_add_pd(_mm256_mul_pd(third, _mm256_cvtepi32_pd(_mm256_extracti128_si256(size, 1))), unit), scale);
            const __m256d spreadLow = _mm256_mul_pd(cubeLow, bandLow), spreadHigh = _mm256_mul_pd(cubeHigh, bandHigh);
            const __m256 below = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(cubeHigh, spreadHigh)),
                                                 _mm256_cvtpd_ps(_mm256_sub_pd(cubeLow, spreadLow)));
            const __m256 above = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_add_pd(cubeHigh, spreadHigh)),
                                                 _mm256_cvtpd_ps(_mm256_add_pd(cubeLow, spreadLow)));
            // 2^-40 <= v < 2^40 (negative values fail as signed integers).
            const __m256i inRange = _mm256_and_si256(_mm256_cmpgt_epi32(bits, _mm256_set1_epi32(0x2b7fffff)),
                                                     _mm256_cmpgt_epi32(_mm256_set1_epi32(0x53800000), bits));
            const __m256 sure = _mm256_and_ps(_mm256_cmp_ps(below, above, _CMP_EQ_OQ), _mm256_castsi256_ps(inRange));
            const __m256 kept = _mm256_cmp_ps(sum, _mm256_set1_ps(-1.0f), _CMP_NLT_UQ); // not below -1, NaN kept
            const __m256 curved = _mm256_and_ps(
                _mm256_and_ps(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_cmp_ps(a, one, _CMP_LT_OQ)), kept);
            const __m256 halfCube = _mm256_mul_ps(half, below);
            const __m256 w = _mm256_blendv_ps(_mm256_sub_ps(one, halfCube), halfCube, lower);
            const __m256 flat = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(a, one, _CMP_GE_OQ), kept), one);
            _mm256_storeu_ps(weights + x, _mm256_blendv_ps(flat, w, curved));
            _mm256_store_ps(cubed + (x - start), v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(lowerHalf + (x - start)), _mm256_castps_si256(lower));
            const int unsure = _mm256_movemask_ps(_mm256_andnot_ps(sure, curved));
            for (int j = 0; j < 8; ++j) {
                unsureAt[listed] = x + j;
                listed += (unsure >> j) & 1;
            }
        }
        // An unsure cube is the library's, as exactCube gives it, in the half of the curve it is on.
        for (int k = 0; k < listed; ++k) {
            const int at = unsureAt[k] - start;
            const float halfCube = 0.5f * std::pow(cubed[at], 3.0f);
            weights[unsureAt[k]] = lowerHalf[at] ? halfCube : 1.0f - halfCube;
        }
    }
    blotchWeights(sums + x, weights + x, width - x);
}

// What a pixel's colour channel k does under the blotch colour: lifts toward white (the
// colour above the middle) or darkens toward black, by how far the colour lies from it.
struct ColourPull {
    bool lifts[3];
    float toward[3]; // c - 127.5 where it lifts, 127.5 - c where it darkens
    explicit ColourPull(const float* colour)
    {
        for (int k = 0; k < 3; ++k) {
            lifts[k] = colour[k] > 127.5f;
            toward[k] = lifts[k] ? colour[k] - 127.5f : 127.5f - colour[k];
        }
    }
};

// One colour sample under blotch weight w.
template <typename T>
inline float pulled(T sample, float w, bool lifts, float toward)
{
    const float v = static_cast<float>(sample);
    float out;
    if (lifts) {
        const float lift = w * toward * 0.007843138f;
        if constexpr (std::is_same_v<T, uint8_t>)
            out = static_cast<float>(v + (255.0 - v) * static_cast<double>(lift));
        else
            out = v + (255.0f - v) * lift;
    } else {
        out = v - v * w * toward * 0.007843138f;
    }
    return clampSample(out);
}

// Four float samples under their blotch weights w, with pulled's bits: each lane lifts or
// darkens as its channel does, and lanes outside `colour` or of weight 0 keep their sample.
inline __m128 pullLanes(__m128 v, __m128 w, __m128 lifts, __m128 toward, __m128 colour)
{
    const __m128 unit = _mm_set1_ps(0.007843138f);
    const __m128 lifted = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(255.0f), v), _mm_mul_ps(_mm_mul_ps(w, toward), unit)));
    const __m128 darkened = _mm_sub_ps(v, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(v, w), toward), unit));
    const __m128 out = _mm_or_ps(_mm_and_ps(lifts, lifted), _mm_andnot_ps(lifts, darkened));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(out, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128 change = _mm_and_ps(colour, _mm_cmpneq_ps(w, _mm_setzero_ps()));
    return _mm_or_ps(_mm_and_ps(change, clamped), _mm_andnot_ps(change, v));
}

// The per-lane constants of pullLanes for the channels c0..c3 of four samples.
struct PullLanes {
    __m128 lifts, toward, colour;
    PullLanes(const bool* liftsOf, const float* towardOf, int c0, int c1, int c2, int c3)
    {
        const int c[4] = {c0, c1, c2, c3};
        alignas(16) int32_t l[4], in[4];
        alignas(16) float t[4];
        for (int k = 0; k < 4; ++k) {
            in[k] = c[k] < 3 ? -1 : 0;
            l[k] = c[k] < 3 && liftsOf[c[k]] ? -1 : 0;
            t[k] = c[k] < 3 ? towardOf[c[k]] : 0.0f;
        }
        lifts = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(l)));
        colour = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(in)));
        toward = _mm_load_ps(t);
    }
};

// The pixels of a float row of three or four channels through pullLanes, four samples at a
// time in whole groups of pixels; returns the first pixel left for the one-by-one loop.
int pullFloatRow(float* p, int width, int channels, const float* weights, const ColourPull& pull)
{
    int x = 0;
    if (channels == 4) {
        const PullLanes lanes(pull.lifts, pull.toward, 0, 1, 2, 3);
        for (; x < width; ++x, p += 4)
            _mm_storeu_ps(p, pullLanes(_mm_loadu_ps(p), _mm_set1_ps(weights[x]), lanes.lifts, lanes.toward, lanes.colour));
    } else if (channels == 3) {
        // Four pixels in three vectors: r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
        const PullLanes first(pull.lifts, pull.toward, 0, 1, 2, 0), second(pull.lifts, pull.toward, 1, 2, 0, 1),
            third(pull.lifts, pull.toward, 2, 0, 1, 2);
        for (; x + 4 <= width; x += 4, p += 12) {
            const __m128 w = _mm_loadu_ps(weights + x);
            _mm_storeu_ps(p, pullLanes(_mm_loadu_ps(p), _mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 0, 0, 0)), first.lifts,
                                       first.toward, first.colour));
            _mm_storeu_ps(p + 4, pullLanes(_mm_loadu_ps(p + 4), _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 1, 1)),
                                           second.lifts, second.toward, second.colour));
            _mm_storeu_ps(p + 8, pullLanes(_mm_loadu_ps(p + 8), _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 2)),
                                           third.lifts, third.toward, third.colour));
        }
    }
    return x;
}

// pullLanes on eight lanes.
__attribute__((target("avx2"), always_inline)) inline __m256 pullLanes8(__m256 v, __m256 w, __m256 lifts, __m256 toward,
                                                                       __m256 colour)
{
    const __m256 unit = _mm256_set1_ps(0.007843138f);
    const __m256 lifted = _mm256_add_ps(
        v, _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(255.0f), v), _mm256_mul_ps(_mm256_mul_ps(w, toward), unit)));
    const __m256 darkened = _mm256_sub_ps(v, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(v, w), toward), unit));
    const __m256 out = _mm256_blendv_ps(darkened, lifted, lifts);
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(out, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    const __m256 change = _mm256_and_ps(colour, _mm256_cmp_ps(w, _mm256_setzero_ps(), _CMP_NEQ_UQ));
    return _mm256_blendv_ps(v, clamped, change);
}

// pullFloatRow's pixels eight at a time, in Channels registers of eight samples (sample s of
// register r is sample 8 r + s of the eight pixels); the rest through pullFloatRow. Returns
// the first pixel left for the one-by-one loop.
template <int Channels>
__attribute__((target("avx2"))) int pullFloatRowAvx2(float* p, int width, const float* weights, const ColourPull& pull)
{
    __m256i pixelOf[Channels];
    __m256 lifts[Channels], toward[Channels], colour[Channels];
    for (int r = 0; r < Channels; ++r) {
        alignas(32) int32_t pixel[8], l[8], in[8];
        alignas(32) float t[8];
        for (int s = 0; s < 8; ++s) {
            const int f = 8 * r + s, k = f % Channels;
            pixel[s] = f / Channels;
            in[s] = k < 3 ? -1 : 0;
            l[s] = k < 3 && pull.lifts[k] ? -1 : 0;
            t[s] = k < 3 ? pull.toward[k] : 0.0f;
        }
        pixelOf[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(pixel));
        lifts[r] = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(l)));
        colour[r] = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(in)));
        toward[r] = _mm256_load_ps(t);
    }
    int x = 0;
    for (; x + 8 <= width; x += 8, p += 8 * Channels) {
        const __m256 w = _mm256_loadu_ps(weights + x);
        for (int r = 0; r < Channels; ++r)
            _mm256_storeu_ps(p + 8 * r, pullLanes8(_mm256_loadu_ps(p + 8 * r), _mm256_permutevar8x32_ps(w, pixelOf[r]),
                                                   lifts[r], toward[r], colour[r]));
    }
    return x + pullFloatRow(p, width - x, Channels, weights + x, pull);
}

template <typename T>
void discolorRow(int y, ImageBuffer<T>& image, const ImageModDiscolor::RowValues& rv, BlotchRows& rows)
{
    const int channels = image.fPixelWidth;
    const int colour = channels < 3 ? channels : 3;
    const int width = image.width;
    blotchSums(y, rv, rows);
    float* weights = rows.weights.data();
    ImageModDiscolor::blotchWeightRow(rows.sums.data(), weights, width);
    const ColourPull pull(rv.colour);
    T* p = image.row(y);
    if (rv.mask) {
        // A selector may read the pixels around, as the pixels before left them: each pixel's
        // mask is read just before it changes.
        for (int x = 0; x < width; ++x, p += channels) {
            const float w = weights[x] * tone::maskValue(rv.mask, image, x, y, rv.geometry) * rv.amount;
            if (w == 0.0f)
                continue;
            for (int k = 0; k < colour; ++k)
                storeSample(p[k], pulled(p[k], w, pull.lifts[k], pull.toward[k]));
        }
        return;
    }
    for (int x = 0; x < width; ++x)
        weights[x] *= rv.amount;
    int x = 0;
    if constexpr (std::is_same_v<T, float>) {
        if (channels == 3 && lanes8::avx2Chosen())
            x = pullFloatRowAvx2<3>(p, width, weights, pull);
        else if (channels == 4 && lanes8::avx2Chosen())
            x = pullFloatRowAvx2<4>(p, width, weights, pull);
        else
            x = pullFloatRow(p, width, channels, weights, pull);
        p += size_t(x) * size_t(channels);
    }
    for (; x < width; ++x, p += channels) {
        const float w = weights[x];
        if (w == 0.0f)
            continue;
        for (int k = 0; k < colour; ++k)
            storeSample(p[k], pulled(p[k], w, pull.lifts[k], pull.toward[k]));
    }
}

// One row on its own, for the row entry points.
template <typename T>
void discolorOneRow(int y, ImageBuffer<T>& image, const ImageModDiscolor::RowValues& rv)
{
    cosineTable();
    const BlotchColumns columns(image.width, rv);
    BlotchRows rows(columns);
    discolorRow(y, image, rv, rows);
}

// The values every row of a render shares; false when the render leaves the image alone.
bool rowValuesOf(const ImageMod& mod, int width, const ApplyContext* context, ImageModDiscolor::RowValues& rv)
{
    if (!legacy::activeAmount(mod, 0, 0.0f, rv.amount) || width < 1)
        return false;
    const RenderGeometry* geometry = tone::geometryOf(context);
    // The pattern follows the frame without its border: its width sets the frequency, and the
    // region's place in it the origin.
    int64_t frameWidth = width;
    int64_t regionX = 0;
    int32_t regionY = 0;
    if (geometry) {
        const int64_t w = int64_t(geometry->outputWidth) - geometry->borderInsets.right - geometry->borderInsets.left;
        if (w >= 1)
            frameWidth = w;
        regionX = int64_t(geometry->regionX) - geometry->borderInsets.left;
        regionY = geometry->regionY - geometry->borderInsets.top;
    }
    const float W = static_cast<float>(frameWidth);
    const float offset = tone::floatValue(mod, 1);
    const ColorRGBA c = legacy::colourAt(mod, 2);
    rv.colour[0] = c.r;
    rv.colour[1] = c.g;
    rv.colour[2] = c.b;
    rv.frequency = static_cast<float>(1.35 / static_cast<double>(W)) * rampFactor(tone::floatValue(mod, 3));
    const float shift = static_cast<float>(-(static_cast<double>(offset) + 144.0) * 0.03);
    rv.offsetX = static_cast<float>(legacy::truncToInt64(static_cast<double>(shift * W + static_cast<float>(regionX))));
    rv.offsetY = regionY;
    rv.stretch = rampFactor(tone::floatValue(mod, 4));
    rv.mask = tone::maskOf(context);
    rv.geometry = geometry;
    cosineTable(); // complete before the rows read it from several threads
    return true;
}

// A render's rows: the columns of both octaves made once, each block's lattice lines and row
// buffers borrowed from the pool.
template <typename T>
class DiscolorRows final : public StageRows<T> {
public:
    DiscolorRows(const ImageModDiscolor::RowValues& values, int width) : values(values), columns(width, this->values) {}

    void run(ImageBuffer<T>& image, int first, int last) override
    {
        const auto rows = pool.borrow([&] { return std::make_unique<BlotchRows>(columns); });
        for (int y = first; y < last; ++y)
            discolorRow(y, image, values, *rows);
    }

private:
    const ImageModDiscolor::RowValues values;
    const BlotchColumns columns;
    ScratchPool<BlotchRows> pool;
};

template <typename T>
std::unique_ptr<StageRows<T>> prepareDiscolor(const ImageMod& mod, const ImageBuffer<T>& image, const ApplyContext* context)
{
    ImageModDiscolor::RowValues rv;
    if (!image.data || !rowValuesOf(mod, image.width, context, rv))
        return nullptr;
    return std::make_unique<DiscolorRows<T>>(rv, image.width);
}

} // namespace

void ImageModDiscolor::blotchWeightRow(const float* sums, float* weights, int width)
{
    if (lanes8::avx2Chosen())
        blotchWeightsAvx2(sums, weights, width);
    else
        blotchWeights(sums, weights, width);
}

void ImageModDiscolor::discolorRow8(int y, ByteImage& image, const RowValues& values)
{
    discolorOneRow(y, image, values);
}

void ImageModDiscolor::discolorRowFloat(int y, FloatImage& image, const RowValues& values)
{
    discolorOneRow(y, image, values);
}

std::unique_ptr<StageRows<float>> ImageModDiscolor::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareDiscolor(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModDiscolor::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareDiscolor(*this, image, context);
}

void ImageModDiscolor::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModDiscolor::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
