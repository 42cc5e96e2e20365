#pragma once
// Curve reads on four samples at once, and on eight in rows built for AVX2, for the float pixel
// loops that read a curve for every sample: the same products and sums in the same order as the
// one-sample reads, so every lane has their bits.

#include <immintrin.h>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "mods/Curve.h"
#include "mods/TableLanes8.h"

namespace lanes {

inline Float4 curveValues(const Curve& curve, Float4 x)
{
    if (curve.table.count < Curve::kTableSize)
        return Float4(curve.table.count > 0 ? curve.table[0] : 0.0f);
    const float* table = curve.table.items;
    const Mask top = x >= 1.0f;
    const Mask inside = (x > 0.0f) & !top; // NaN is neither
    const Float4 p = x * 2047.0f;
    // Lanes at the ends read entry 0 here and are replaced below; x just below 1 can round p up
    // to 2047, which the last segment covers (int(min(p, 2046)) is int(p) held to 2046).
    const Float4 held = stdMin(select(inside, p, 0.0f), Float4(float(Curve::kTableSize - 2)));
    const Int4 i = truncated(held);
    alignas(16) int index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), i.v);
    const Float4 below(_mm_setr_ps(table[index[0]], table[index[1]], table[index[2]], table[index[3]]));
    const Float4 above(_mm_setr_ps(table[index[0] + 1], table[index[1] + 1], table[index[2] + 1], table[index[3] + 1]));
    const Float4 fi = toFloat(i);
    const Float4 value = (p - fi) * above + ((fi + 1.0f) - p) * below;
    return select(top, Float4(table[Curve::kTableSize - 1]), select(inside, value, Float4(table[0])));
}

// The same read on eight samples, for rows built for AVX2 (the caller's target, which enables no
// FMA): each lane has the bits of valueAt. table holds the curve's whole table (kTableSize entries).
__attribute__((target("avx2"))) inline __m256 curveValues8(const float* table, __m256 x)
{
    const __m256 top = _mm256_cmp_ps(x, _mm256_set1_ps(1.0f), _CMP_GE_OQ);
    const __m256 inside = _mm256_andnot_ps(top, _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ)); // NaN is neither
    const __m256 p = _mm256_mul_ps(x, _mm256_set1_ps(2047.0f));
    // Lanes at the ends read entries 0 and 1 here and are replaced below; p just below 2047 is
    // held to the last segment.
    const __m256i i = _mm256_cvttps_epi32(
        _mm256_min_ps(_mm256_set1_ps(float(Curve::kTableSize - 2)), _mm256_and_ps(inside, p)));
    const TablePairs8 entries = tablePairs8(table, i);
    const __m256 below = entries.at;
    const __m256 above = entries.next;
    const __m256 fi = _mm256_cvtepi32_ps(i);
    const __m256 value = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(p, fi), above),
                                       _mm256_mul_ps(_mm256_sub_ps(_mm256_add_ps(fi, _mm256_set1_ps(1.0f)), p), below));
    const __m256 ends = _mm256_blendv_ps(_mm256_set1_ps(table[0]), _mm256_set1_ps(table[Curve::kTableSize - 1]), top);
    return _mm256_blendv_ps(ends, value, inside);
}

// A chroma (a* or b* of Lab, -64 up to 64 across the table) through a curve on four samples,
// each lane with the bits of the sample-by-sample read: the table position (x + 0.5) x 2047
// of x = value / 128 taken as value x 15.9921875 + 1023.5, the first entry at or below
// x = -0.5 (and for NaN), the last at or above 0.5, the result back on the chroma scale as
// (y - 0.5) x 128. The curve's table must be whole.
inline Float4 chromaCurveValues(const Curve& curve, Float4 value)
{
    const float* t = curve.table.items;
    // x = value / 128 only scales by a power of two, so x against +-0.5 is value against +-64.
    const Mask top = value >= 64.0f;
    const Mask inside = (value > -64.0f) & !top; // NaN is neither
    const Float4 p = value * 15.9921875f + 1023.5f;
    // Lanes at the ends read entry 0 here and are replaced below; p can round up to 2047 at
    // the top, which the last segment covers.
    const Int4 i = truncated(stdMin(select(inside, p, 0.0f), Float4(float(Curve::kTableSize - 2))));
    alignas(16) int index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), i.v);
    const Float4 below(_mm_setr_ps(t[index[0]], t[index[1]], t[index[2]], t[index[3]]));
    const Float4 above(_mm_setr_ps(t[index[0] + 1], t[index[1] + 1], t[index[2] + 1], t[index[3] + 1]));
    const Float4 fi = toFloat(i);
    const Float4 y = ((fi + 1.0f) - p) * below + (p - fi) * above;
    const Float4 held = select(top, Float4(t[Curve::kTableSize - 1]), select(inside, y, Float4(t[0])));
    return (held - 0.5f) * 128.0f;
}

} // namespace lanes
