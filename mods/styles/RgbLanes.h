#pragma once
// Four float pixels of three or four channels read from a row into red, green and blue lanes
// and written back, every sample keeping its bits.

#include <emmintrin.h>

namespace rgblanes {

// Pixels of three channels: r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3 into r, g and b.
inline void load3(const float* p, __m128& r, __m128& g, __m128& b)
{
    const __m128 v0 = _mm_loadu_ps(p), v1 = _mm_loadu_ps(p + 4), v2 = _mm_loadu_ps(p + 8);
    r = _mm_shuffle_ps(v0, _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    g = _mm_shuffle_ps(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 1, 1)), _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(2, 2, 3, 3)),
                       _MM_SHUFFLE(2, 0, 2, 0));
    b = _mm_shuffle_ps(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(1, 1, 2, 2)), _mm_shuffle_ps(v2, v2, _MM_SHUFFLE(3, 3, 0, 0)),
                       _MM_SHUFFLE(2, 0, 2, 0));
}

// load3's way back.
inline void store3(float* p, __m128 r, __m128 g, __m128 b)
{
    const __m128 rgLow = _mm_unpacklo_ps(r, g);  // r0 g0 r1 g1
    const __m128 rgHigh = _mm_unpackhi_ps(r, g); // r2 g2 r3 g3
    const __m128 gbLow = _mm_unpacklo_ps(g, b);  // g0 b0 g1 b1
    const __m128 b0r1 = _mm_shuffle_ps(b, rgLow, _MM_SHUFFLE(2, 2, 0, 0));
    _mm_storeu_ps(p, _mm_shuffle_ps(rgLow, b0r1, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(p + 4, _mm_shuffle_ps(gbLow, rgHigh, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128 b2b3r3g3 = _mm_shuffle_ps(b, rgHigh, _MM_SHUFFLE(3, 2, 3, 2));
    _mm_storeu_ps(p + 8, _mm_shuffle_ps(b2b3r3g3, b2b3r3g3, _MM_SHUFFLE(1, 3, 2, 0)));
}

// Pixels of four channels into r, g, b and a, and back: the moves keep every sample's bits.
inline void load4(const float* p, __m128& r, __m128& g, __m128& b, __m128& a)
{
    r = _mm_loadu_ps(p);
    g = _mm_loadu_ps(p + 4);
    b = _mm_loadu_ps(p + 8);
    a = _mm_loadu_ps(p + 12);
    _MM_TRANSPOSE4_PS(r, g, b, a);
}

inline void store4(float* p, __m128 r, __m128 g, __m128 b, __m128 a)
{
    _MM_TRANSPOSE4_PS(r, g, b, a);
    _mm_storeu_ps(p, r);
    _mm_storeu_ps(p + 4, g);
    _mm_storeu_ps(p + 8, b);
    _mm_storeu_ps(p + 12, a);
}

} // namespace rgblanes
