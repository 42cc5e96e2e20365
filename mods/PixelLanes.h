#pragma once
// Four pixels of three or four float samples moved between memory and one lane per pixel for
// each channel, for the float pixel loops that work four pixels at a time.

#include "dunmarrow_std_core/graphics/FloatLanes.h"

namespace lanes {

// p holds r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
inline void loadPixels3(const float* p, Float4& r, Float4& g, Float4& b)
{
    const __m128 x = _mm_loadu_ps(p), y = _mm_loadu_ps(p + 4), z = _mm_loadu_ps(p + 8);
    const __m128 yz = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 0, 3, 2));  // r2 g2 b2 r3
    const __m128 xy = _mm_shuffle_ps(x, y, _MM_SHUFFLE(1, 0, 2, 1));  // g0 b0 g1 b1
    const __m128 yz2 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 2, 1, 3)); // g2 b1 g3 b3
    r.v = _mm_shuffle_ps(x, yz, _MM_SHUFFLE(3, 0, 3, 0));             // r0 r1 r2 r3
    g.v = _mm_shuffle_ps(xy, yz2, _MM_SHUFFLE(2, 0, 2, 0));           // g0 g1 g2 g3
    b.v = _mm_shuffle_ps(xy, z, _MM_SHUFFLE(3, 0, 3, 1));             // b0 b1 b2 b3
}

inline void storePixels3(float* p, Float4 r, Float4 g, Float4 b)
{
    const __m128 rgLow = _mm_unpacklo_ps(r.v, g.v);                    // r0 g0 r1 g1
    const __m128 rgHigh = _mm_unpackhi_ps(r.v, g.v);                   // r2 g2 r3 g3
    const __m128 br01 = _mm_shuffle_ps(b.v, r.v, _MM_SHUFFLE(1, 1, 0, 0)); // b0 b0 r1 r1
    const __m128 gb11 = _mm_shuffle_ps(g.v, b.v, _MM_SHUFFLE(1, 1, 1, 1)); // g1 g1 b1 b1
    const __m128 br23 = _mm_shuffle_ps(b.v, r.v, _MM_SHUFFLE(3, 3, 2, 2)); // b2 b2 r3 r3
    const __m128 gb33 = _mm_shuffle_ps(g.v, b.v, _MM_SHUFFLE(3, 3, 3, 3)); // g3 g3 b3 b3
    _mm_storeu_ps(p, _mm_shuffle_ps(rgLow, br01, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(p + 4, _mm_shuffle_ps(gb11, rgHigh, _MM_SHUFFLE(1, 0, 2, 0)));
    _mm_storeu_ps(p + 8, _mm_shuffle_ps(br23, gb33, _MM_SHUFFLE(2, 0, 2, 0)));
}

// p holds r0 g0 b0 a0 | r1 g1 b1 a1 | ...
inline void loadPixels4(const float* p, Float4& r, Float4& g, Float4& b, Float4& a)
{
    __m128 x = _mm_loadu_ps(p), y = _mm_loadu_ps(p + 4), z = _mm_loadu_ps(p + 8), w = _mm_loadu_ps(p + 12);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    r.v = x;
    g.v = y;
    b.v = z;
    a.v = w;
}

inline void storePixels4(float* p, Float4 r, Float4 g, Float4 b, Float4 a)
{
    _MM_TRANSPOSE4_PS(r.v, g.v, b.v, a.v);
    _mm_storeu_ps(p, r.v);
    _mm_storeu_ps(p + 4, g.v);
    _mm_storeu_ps(p + 8, b.v);
    _mm_storeu_ps(p + 12, a.v);
}

// Four pixels of three samples, or of four whose fourth comes and goes in `a`.
inline void loadPixels(const float* p, int channels, Float4& r, Float4& g, Float4& b, Float4& a)
{
    if (channels == 3)
        loadPixels3(p, r, g, b);
    else
        loadPixels4(p, r, g, b, a);
}

inline void storePixels(float* p, int channels, Float4 r, Float4 g, Float4 b, Float4 a)
{
    if (channels == 3)
        storePixels3(p, r, g, b);
    else
        storePixels4(p, r, g, b, a);
}

} // namespace lanes
