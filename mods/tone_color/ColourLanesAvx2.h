#pragma once
// Eight float pixels at a time for the colour walks of the per-pixel effects, built for AVX2
// without FMA: each lane rounds every step on its own, as the four-lane forms of
// LumaLanes.h and the pixel helpers do. Only functions built with target("avx2") may call
// these, and only when avx2Chosen() says so.

#include <immintrin.h>

#include <cfloat>

namespace lanes8 {

// True when the processor has AVX2 and no BaselineForced is alive.
bool avx2Chosen();

// While one lives (in tests), avx2Chosen() is false: the baseline forms run.
class BaselineForced {
public:
    BaselineForced();
    ~BaselineForced();
    BaselineForced(const BaselineForced&) = delete;
    BaselineForced& operator=(const BaselineForced&) = delete;
};

#define LANES8_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The lanes taken from the second operand of each blend when eight pixels of three
// channels are split into channels and back: {0, 3, 6}, {1, 4, 7} and {2, 5}.
constexpr int kLanesA = 0x49, kLanesB = 0x92, kLanesC = 0x24;

// Eight pixels of three samples (24 floats from p) as red, green and blue lanes, pixel i in
// lane i.
LANES8_AVX2 void load3(const float* p, __m256& r, __m256& g, __m256& b)
{
    const __m256 m0 = _mm256_loadu_ps(p), m1 = _mm256_loadu_ps(p + 8), m2 = _mm256_loadu_ps(p + 16);
    const __m256 rs = _mm256_blend_ps(_mm256_blend_ps(m0, m1, kLanesB), m2, kLanesC);
    const __m256 gs = _mm256_blend_ps(_mm256_blend_ps(m0, m1, kLanesC), m2, kLanesA);
    const __m256 bs = _mm256_blend_ps(_mm256_blend_ps(m0, m1, kLanesA), m2, kLanesB);
    r = _mm256_permutevar8x32_ps(rs, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    g = _mm256_permutevar8x32_ps(gs, _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6));
    b = _mm256_permutevar8x32_ps(bs, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
}

// The inverse of load3: the lanes back into 24 floats at p.
LANES8_AVX2 void store3(float* p, __m256 r, __m256 g, __m256 b)
{
    const __m256 rp = _mm256_permutevar8x32_ps(r, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    const __m256 gp = _mm256_permutevar8x32_ps(g, _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2));
    const __m256 bp = _mm256_permutevar8x32_ps(b, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
    _mm256_storeu_ps(p, _mm256_blend_ps(_mm256_blend_ps(rp, gp, kLanesB), bp, kLanesC));
    _mm256_storeu_ps(p + 8, _mm256_blend_ps(_mm256_blend_ps(rp, gp, kLanesC), bp, kLanesA));
    _mm256_storeu_ps(p + 16, _mm256_blend_ps(_mm256_blend_ps(rp, gp, kLanesA), bp, kLanesB));
}

// Eight pixels of four samples (32 floats from p) as red, green, blue and alpha lanes, the
// pixels in the lane order 0 2 4 6 1 3 5 7; store4 puts them back where they were.
LANES8_AVX2 void load4(const float* p, __m256& r, __m256& g, __m256& b, __m256& a)
{
    const __m256 m0 = _mm256_loadu_ps(p), m1 = _mm256_loadu_ps(p + 8), m2 = _mm256_loadu_ps(p + 16),
                 m3 = _mm256_loadu_ps(p + 24);
    const __m256 t0 = _mm256_unpacklo_ps(m0, m1), t1 = _mm256_unpacklo_ps(m2, m3);
    const __m256 t2 = _mm256_unpackhi_ps(m0, m1), t3 = _mm256_unpackhi_ps(m2, m3);
    r = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1)));
    g = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1)));
    b = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t2), _mm256_castps_pd(t3)));
    a = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t2), _mm256_castps_pd(t3)));
}

LANES8_AVX2 void store4(float* p, __m256 r, __m256 g, __m256 b, __m256 a)
{
    const __m256 t0 = _mm256_unpacklo_ps(r, g), t1 = _mm256_unpacklo_ps(b, a);
    const __m256 t2 = _mm256_unpackhi_ps(r, g), t3 = _mm256_unpackhi_ps(b, a);
    _mm256_storeu_ps(p, _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1))));
    _mm256_storeu_ps(p + 8, _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1))));
    _mm256_storeu_ps(p + 16, _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t2), _mm256_castps_pd(t3))));
    _mm256_storeu_ps(p + 24, _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t2), _mm256_castps_pd(t3))));
}

// load3 or load4 by the pixel's number of samples (3 or 4), a left alone for three.
template <int Channels>
LANES8_AVX2 void loadPixels(const float* p, __m256& r, __m256& g, __m256& b, __m256& a)
{
    static_assert(Channels == 3 || Channels == 4, "three or four samples a pixel");
    if constexpr (Channels == 3)
        load3(p, r, g, b);
    else
        load4(p, r, g, b, a);
}

template <int Channels>
LANES8_AVX2 void storePixels(float* p, __m256 r, __m256 g, __m256 b, __m256 a)
{
    if constexpr (Channels == 3)
        store3(p, r, g, b);
    else
        store4(p, r, g, b, a);
}

// clampSample on the lanes: max(v, 0) is v > 0 ? v : 0 (NaN and -0 give +0), then
// min(low, 255) is low < 255 ? low : 255.
LANES8_AVX2 __m256 clampedSample(__m256 v)
{
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
}

// All eight lanes of all three finite numbers.
LANES8_AVX2 bool allFinite(__m256 r, __m256 g, __m256 b)
{
    const __m256 sign = _mm256_set1_ps(-0.0f), top = _mm256_set1_ps(FLT_MAX);
    const __m256 m = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, r), top, _CMP_LE_OQ),
                                                 _mm256_cmp_ps(_mm256_andnot_ps(sign, g), top, _CMP_LE_OQ)),
                                   _mm256_cmp_ps(_mm256_andnot_ps(sign, b), top, _CMP_LE_OQ));
    return _mm256_movemask_ps(m) == 0xFF;
}

// Four lanes of 0.299 r + 0.587 g + 0.114 b (Squares: of r², g², b², then the square root)
// in double, taken as floats: lanes::lumaOf's steps.
template <bool Squares>
LANES8_AVX2 __m128 lumaOfFour(__m128 r4, __m128 g4, __m128 b4)
{
    const __m256d r = _mm256_cvtps_pd(r4), g = _mm256_cvtps_pd(g4), b = _mm256_cvtps_pd(b4);
    __m256d rr = _mm256_mul_pd(_mm256_set1_pd(0.299), r), gg = _mm256_mul_pd(_mm256_set1_pd(0.587), g),
            bb = _mm256_mul_pd(_mm256_set1_pd(0.114), b);
    if (Squares) {
        rr = _mm256_mul_pd(rr, r);
        gg = _mm256_mul_pd(gg, g);
        bb = _mm256_mul_pd(bb, b);
    }
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(rr, gg), bb);
    return _mm256_cvtpd_ps(Squares ? _mm256_sqrt_pd(sum) : sum);
}

// The same on eight lanes.
template <bool Squares>
LANES8_AVX2 __m256 lumaOf(__m256 r, __m256 g, __m256 b)
{
    const __m128 low =
        lumaOfFour<Squares>(_mm256_castps256_ps128(r), _mm256_castps256_ps128(g), _mm256_castps256_ps128(b));
    const __m128 high =
        lumaOfFour<Squares>(_mm256_extractf128_ps(r, 1), _mm256_extractf128_ps(g, 1), _mm256_extractf128_ps(b, 1));
    return _mm256_set_m128(high, low);
}

} // namespace lanes8
