#pragma once
// The cube root of the Lab conversion, std::pow(t, 0.33333334f), with the very bits the
// library's powf gives, at a fraction of its cost.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "dunmarrow_std_core/graphics/FloatLanes.h"

namespace lab {

// The tabled range [2^-7, 4) in 128 intervals per octave: for each interval, 1 / centre and
// centre^0.33333334 as the sum of two floats (the power in double, rounded to a float, and
// what that rounding dropped, rounded to a float), one point in 16 bytes; then the series of
// (1 + u)^0.33333334 - 1 in u.
struct CubeRootTable {
    static constexpr int kFirstExponent = 120; // the float exponent field of 2^-7
    static constexpr int kExponents = 9;
    static constexpr int kSubBits = 7;
    static constexpr int kSub = 1 << kSubBits;
    struct alignas(16) Point {
        float inverse, high, low, unused;
    };
    Point points[kExponents * kSub];
    float series[3];
    CubeRootTable();
};

extern const CubeRootTable kCubeRootTable;

// The library's powf, the form the fast one must match.
float cubeRootByPow(float t);

// std::pow(t, 0.33333334f) of four samples, each lane with the bits of the library's powf.
// See LabCubeRoot.cpp for why the result of the series can stand for powf's. Only the lanes
// of `wanted` are computed: the others give 0 and never call the library (a caller that
// discards a lane asks for no power there).
inline lanes::Float4 cubeRoots(lanes::Float4 t, lanes::Mask wanted)
{
    using T = CubeRootTable;
    const __m128i bits = _mm_castps_si128(t.v);
    // The octave as a signed number: a set sign bit gives 136 or more, outside the table.
    const __m128i octave = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(T::kFirstExponent));
    const __m128i tabled = _mm_and_si128(_mm_cmpgt_epi32(octave, _mm_set1_epi32(-1)),
                                         _mm_cmplt_epi32(octave, _mm_set1_epi32(T::kExponents)));
    const __m128i used = _mm_and_si128(tabled, _mm_castps_si128(wanted.v));
    // The exponent and the first seven bits of the mantissa count the points from 2^-7 on.
    const __m128i point = _mm_sub_epi32(_mm_srli_epi32(bits, 23 - T::kSubBits),
                                        _mm_set1_epi32(T::kFirstExponent << T::kSubBits));
    alignas(16) int index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_and_si128(point, used));
    // The interval's middle has the seven bits and a one after them; t - centre is exact.
    const __m128 centre = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(int(0xffff0000u))),
                                                        _mm_set1_epi32(0x8000)));
    const T::Point* p = kCubeRootTable.points;
    __m128 inverse = _mm_load_ps(&p[index[0]].inverse), high = _mm_load_ps(&p[index[1]].inverse);
    __m128 low = _mm_load_ps(&p[index[2]].inverse), unused = _mm_load_ps(&p[index[3]].inverse);
    _MM_TRANSPOSE4_PS(inverse, high, low, unused);
    const float* s = kCubeRootTable.series;
    const __m128 u = _mm_mul_ps(_mm_sub_ps(t.v, centre), inverse);
    const __m128 series = _mm_mul_ps(
        u, _mm_add_ps(_mm_set1_ps(s[0]), _mm_mul_ps(u, _mm_add_ps(_mm_set1_ps(s[1]), _mm_mul_ps(u, _mm_set1_ps(s[2]))))));
    // The power is high + c; its float is their rounded sum, and `error` exactly what that
    // rounding dropped (high is far the larger).
    const __m128 c = _mm_add_ps(_mm_mul_ps(high, series), _mm_add_ps(low, _mm_mul_ps(low, series)));
    const __m128 sum = _mm_add_ps(high, c);
    const __m128 error = _mm_sub_ps(c, _mm_sub_ps(sum, high));
    // Settled unless the dropped part lies within 2^-6 of a unit of the half unit, where a
    // midpoint is near; a sum that is a power of two has a finer unit below it and is left
    // to the library too.
    const __m128i sumBits = _mm_castps_si128(sum);
    const __m128 halfUnit = _mm_castsi128_ps(_mm_and_si128(sumBits, _mm_set1_epi32(0x7f800000)));
    const __m128 limit = _mm_mul_ps(halfUnit, _mm_set1_ps(0x1p-24f * (1.0f - 0x1p-5f)));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), error);
    const __m128i even = _mm_cmpeq_epi32(_mm_and_si128(sumBits, _mm_set1_epi32(0x007fffff)), _mm_setzero_si128());
    const __m128 kept = _mm_andnot_ps(_mm_castsi128_ps(even),
                                      _mm_and_ps(_mm_cmplt_ps(magnitude, limit), _mm_castsi128_ps(used)));
    __m128 result = _mm_and_ps(sum, kept);
    // Lanes wanted but outside the table or near a midpoint: the library's.
    const int asked = _mm_movemask_ps(_mm_andnot_ps(kept, wanted.v));
    if (asked) {
        alignas(16) float in[4], out[4];
        _mm_store_ps(in, t.v);
        _mm_store_ps(out, result);
        for (int k = 0; k < 4; ++k)
            if (asked & (1 << k))
                out[k] = cubeRootByPow(in[k]);
        result = _mm_load_ps(out);
    }
    return lanes::Float4(result);
}

// The same for one float.
inline float cubeRoot(float t)
{
    return _mm_cvtss_f32(cubeRoots(lanes::Float4(t), lanes::Mask{_mm_castsi128_ps(_mm_set1_epi32(-1))}).v);
}

} // namespace lab
