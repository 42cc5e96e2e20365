#pragma once
// Curve reads on four samples at once, for the float pixel loops that read a curve for every
// sample: the same products and sums in the same order as the one-sample reads, so every lane
// has their bits (the table reads stay one per lane).

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "mods/Curve.h"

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
