#pragma once
// Eight float pixels of three or four channels taken apart into red, green and blue lanes and
// put back, for the pixel rows built for AVX2. The moves keep every sample's bits, alpha's too.

#include <immintrin.h>

namespace lanes {

// The colour (and alpha) of eight pixels of a row with three or four channels; lane k holds
// pixel k.
struct Colour8 {
    __m256 r, g, b, a;
};

// Pixels 0..3 of p in the low half, 4..7 in the high half: each half of a register is the
// four-pixel form, so the in-half shuffles below serve both.
__attribute__((target("avx2"))) inline __m256 halves(const float* low, const float* high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

__attribute__((target("avx2"))) inline void storeHalves(float* low, float* high, __m256 v)
{
    _mm_storeu_ps(low, _mm256_castps256_ps128(v));
    _mm_storeu_ps(high, _mm256_extractf128_ps(v, 1));
}

// Eight pixels from p, channels 3 or 4.
template <int Channels>
__attribute__((target("avx2"))) inline Colour8 loadColour8(const float* p)
{
    Colour8 c;
    if constexpr (Channels == 3) {
        // Per half: x0 = r0 g0 b0 r1, x1 = g1 b1 r2 g2, x2 = b2 r3 g3 b3. Each channel's four
        // samples sit in four different places of the three, so two blends gather them and
        // one in-half permutation puts them in order.
        const __m256 x0 = halves(p, p + 12), x1 = halves(p + 4, p + 16), x2 = halves(p + 8, p + 20);
        c.r = _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(x0, x1, 0x44), x2, 0x22), _MM_SHUFFLE(1, 2, 3, 0));
        c.g = _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(x1, x0, 0x22), x2, 0x44), _MM_SHUFFLE(2, 3, 0, 1));
        c.b = _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(x2, x1, 0x22), x0, 0x44), _MM_SHUFFLE(3, 0, 1, 2));
        c.a = _mm256_setzero_ps();
    } else {
        static_assert(Channels == 4, "three or four channels");
        const __m256 p0 = halves(p, p + 16), p1 = halves(p + 4, p + 20), p2 = halves(p + 8, p + 24),
                     p3 = halves(p + 12, p + 28);
        const __m256 t0 = _mm256_unpacklo_ps(p0, p1), t1 = _mm256_unpackhi_ps(p0, p1);
        const __m256 t2 = _mm256_unpacklo_ps(p2, p3), t3 = _mm256_unpackhi_ps(p2, p3);
        c.r = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        c.g = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        c.b = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        c.a = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }
    return c;
}

// The eight pixels back to p, as loadColour8 took them.
template <int Channels>
__attribute__((target("avx2"))) inline void storeColour8(float* p, const Colour8& c)
{
    if constexpr (Channels == 3) {
        // The permutations above undo themselves; the blends then put each sample back in its
        // place of x0, x1 and x2.
        const __m256 r = _mm256_permute_ps(c.r, _MM_SHUFFLE(1, 2, 3, 0));
        const __m256 g = _mm256_permute_ps(c.g, _MM_SHUFFLE(2, 3, 0, 1));
        const __m256 b = _mm256_permute_ps(c.b, _MM_SHUFFLE(3, 0, 1, 2));
        storeHalves(p, p + 12, _mm256_blend_ps(_mm256_blend_ps(r, g, 0x22), b, 0x44));
        storeHalves(p + 4, p + 16, _mm256_blend_ps(_mm256_blend_ps(g, b, 0x22), r, 0x44));
        storeHalves(p + 8, p + 20, _mm256_blend_ps(_mm256_blend_ps(b, g, 0x44), r, 0x22));
    } else {
        const __m256 t0 = _mm256_unpacklo_ps(c.r, c.g), t1 = _mm256_unpackhi_ps(c.r, c.g);
        const __m256 t2 = _mm256_unpacklo_ps(c.b, c.a), t3 = _mm256_unpackhi_ps(c.b, c.a);
        storeHalves(p, p + 16, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)));
        storeHalves(p + 4, p + 20, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)));
        storeHalves(p + 8, p + 24, _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)));
        storeHalves(p + 12, p + 28, _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)));
    }
}

} // namespace lanes
