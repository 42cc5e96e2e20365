#pragma once
// Four float samples worked on at once (SSE2, which every x86-64 processor has), with the
// operators and selects of scalar code, for the pixel loops whose branches the compiler does
// not turn into vector code by itself. Every operation rounds as its scalar twin does (no
// fused multiply-add, IEEE division), so a loop written with these gives the bits of the
// same loop written with floats.

#include <emmintrin.h>

#include <cfloat>

namespace lanes {

// A lane mask: all bits set where a comparison held.
struct Mask {
    __m128 v;
};

struct Float4 {
    __m128 v;

    Float4() : v(_mm_setzero_ps()) {}
    explicit Float4(__m128 value) : v(value) {}
    Float4(float value) : v(_mm_set1_ps(value)) {}

    static Float4 load(const float* from) { return Float4(_mm_loadu_ps(from)); }
    void store(float* to) const { _mm_storeu_ps(to, v); }
};

struct Int4 {
    __m128i v;

    explicit Int4(__m128i value) : v(value) {}
    Int4(int value) : v(_mm_set1_epi32(value)) {}
};

inline Float4 operator+(Float4 a, Float4 b) { return Float4(_mm_add_ps(a.v, b.v)); }
inline Float4 operator-(Float4 a, Float4 b) { return Float4(_mm_sub_ps(a.v, b.v)); }
inline Float4 operator*(Float4 a, Float4 b) { return Float4(_mm_mul_ps(a.v, b.v)); }
inline Float4 operator/(Float4 a, Float4 b) { return Float4(_mm_div_ps(a.v, b.v)); }

inline Mask operator==(Float4 a, Float4 b) { return Mask{_mm_cmpeq_ps(a.v, b.v)}; }
inline Mask operator!=(Float4 a, Float4 b) { return Mask{_mm_cmpneq_ps(a.v, b.v)}; }
inline Mask operator<(Float4 a, Float4 b) { return Mask{_mm_cmplt_ps(a.v, b.v)}; }
inline Mask operator<=(Float4 a, Float4 b) { return Mask{_mm_cmple_ps(a.v, b.v)}; }
inline Mask operator>(Float4 a, Float4 b) { return Mask{_mm_cmpgt_ps(a.v, b.v)}; }
inline Mask operator>=(Float4 a, Float4 b) { return Mask{_mm_cmpge_ps(a.v, b.v)}; }

inline Mask operator&(Mask a, Mask b) { return Mask{_mm_and_ps(a.v, b.v)}; }
inline Mask operator|(Mask a, Mask b) { return Mask{_mm_or_ps(a.v, b.v)}; }
// Not: also true where a comparison failed on NaN, as !(a > b) is in scalar code.
inline Mask operator!(Mask a) { return Mask{_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }

inline Mask operator==(Int4 a, Int4 b) { return Mask{_mm_castsi128_ps(_mm_cmpeq_epi32(a.v, b.v))}; }
inline Mask operator<(Int4 a, Int4 b) { return Mask{_mm_castsi128_ps(_mm_cmplt_epi32(a.v, b.v))}; }

// when ? a : b, lane by lane.
inline Float4 select(Mask when, Float4 a, Float4 b)
{
    return Float4(_mm_or_ps(_mm_and_ps(when.v, a.v), _mm_andnot_ps(when.v, b.v)));
}

// std::max(a, b) and std::min(a, b), NaN handling included: (a < b) ? b : a and (b < a) ? b : a.
inline Float4 stdMax(Float4 a, Float4 b) { return Float4(_mm_max_ps(b.v, a.v)); }
inline Float4 stdMin(Float4 a, Float4 b) { return Float4(_mm_min_ps(b.v, a.v)); }

inline Mask isFinite(Float4 a)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v);
    return Mask{_mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX))};
}

// static_cast<int>(a) (truncation toward zero) for values an int can hold.
inline Int4 truncated(Float4 a) { return Int4(_mm_cvttps_epi32(a.v)); }
inline Float4 toFloat(Int4 a) { return Float4(_mm_cvtepi32_ps(a.v)); }

} // namespace lanes
