#pragma once
// Luma and the move of a pixel to a target luma on four float pixels at once, held channel by
// channel, and on eight in the AVX2 builds: the same products, sums, divisions and selections
// as the pixel helpers (pixelLuma, ImageBuffer::setLuminance), so each lane has their bits.

#include <emmintrin.h>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "mods/tone_color/ColourLanesAvx2.h"

namespace lanes {

// clampSample on the lanes: into 0..255, NaN to 0. The processor's maximum and minimum are
// the scalar selections exactly: maxps(v, 0) is v > 0 ? v : 0 (NaN and -0 give +0), and
// minps(low, 255) is low < 255 ? low : 255.
inline Float4 clampedSample(Float4 v)
{
    const __m128 low = _mm_max_ps(v.v, _mm_setzero_ps());
    return Float4(_mm_min_ps(low, _mm_set1_ps(255.0f)));
}

// Four lanes of 0.299 r + 0.587 g + 0.114 b (Squares: of r², g², b²) in double, taken as floats.
template <bool Squares>
inline Float4 lumaOf(Float4 r, Float4 g, Float4 b)
{
    const auto half = [](__m128d r2, __m128d g2, __m128d b2) {
        __m128d rr = _mm_mul_pd(_mm_set1_pd(0.299), r2), gg = _mm_mul_pd(_mm_set1_pd(0.587), g2),
                bb = _mm_mul_pd(_mm_set1_pd(0.114), b2);
        if (Squares) {
            rr = _mm_mul_pd(rr, r2);
            gg = _mm_mul_pd(gg, g2);
            bb = _mm_mul_pd(bb, b2);
        }
        const __m128d sum = _mm_add_pd(_mm_add_pd(rr, gg), bb);
        return _mm_cvtpd_ps(Squares ? _mm_sqrt_pd(sum) : sum);
    };
    const __m128 low = half(_mm_cvtps_pd(r.v), _mm_cvtps_pd(g.v), _mm_cvtps_pd(b.v));
    const __m128 high = half(_mm_cvtps_pd(_mm_movehl_ps(r.v, r.v)), _mm_cvtps_pd(_mm_movehl_ps(g.v, g.v)),
                             _mm_cvtps_pd(_mm_movehl_ps(b.v, b.v)));
    return Float4(_mm_movelh_ps(low, high));
}

// setLuminance on the lanes: each colour moves toward 255 by (target - l) / (255 - l) of its
// distance when the target is above the luma l, toward 0 by (l - target) / l otherwise; all
// three become the target at a luma of 0 or 255.
inline void moveToLuminance(Float4& r, Float4& g, Float4& b, Float4 l, Float4 target)
{
    const Mask inside = (l != 0.0f) & (l != 255.0f);
    const Mask up = target > l;
    // Each lane divides once, by the divisor of the way it moves: the division the pixel
    // form makes for it.
    const Float4 factor = select(up, target - l, l - target) / select(up, Float4(255.0f) - l, l);
    const auto move = [&](Float4 c) {
        return select(inside, select(up, c + factor * (Float4(255.0f) - c), c - factor * c), target);
    };
    r = move(r);
    g = move(g);
    b = move(b);
}

} // namespace lanes

namespace lanes8 {

// One colour of lanes::moveToLuminance on eight lanes.
LANES8_AVX2 __m256 movedToLuminance(__m256 c, __m256 factor, __m256 up, __m256 inside, __m256 target)
{
    const __m256 raised = _mm256_add_ps(c, _mm256_mul_ps(factor, _mm256_sub_ps(_mm256_set1_ps(255.0f), c)));
    const __m256 lowered = _mm256_sub_ps(c, _mm256_mul_ps(factor, c));
    return _mm256_blendv_ps(target, _mm256_blendv_ps(lowered, raised, up), inside);
}

// lanes::moveToLuminance on eight lanes.
LANES8_AVX2 void moveToLuminance(__m256& r, __m256& g, __m256& b, __m256 l, __m256 target)
{
    const __m256 white = _mm256_set1_ps(255.0f);
    const __m256 inside =
        _mm256_and_ps(_mm256_cmp_ps(l, _mm256_setzero_ps(), _CMP_NEQ_UQ), _mm256_cmp_ps(l, white, _CMP_NEQ_UQ));
    const __m256 up = _mm256_cmp_ps(target, l, _CMP_GT_OQ);
    const __m256 factor = _mm256_div_ps(_mm256_blendv_ps(_mm256_sub_ps(l, target), _mm256_sub_ps(target, l), up),
                                        _mm256_blendv_ps(l, _mm256_sub_ps(white, l), up));
    r = movedToLuminance(r, factor, up, inside, target);
    g = movedToLuminance(g, factor, up, inside, target);
    b = movedToLuminance(b, factor, up, inside, target);
}

} // namespace lanes8
