#include "mods/styles/ExactPowf.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define EXACTPOW_AVX2 1
#endif

namespace exactpow {

namespace {

// Exponents above this in size make the series' terms too large for its six; the library
// answers every power of those.
constexpr double kLargestTabled = 16.0;

// The error of this table's own value: the series' first left-out term, the table's rounding
// to double and the evaluation's roundings, each well below 2^-48.
constexpr double kOwnError = 0x1p-47;

} // namespace

PowerTable::PowerTable(double y, double a, double b)
{
    const long double yl = y;
    long double binomial = 1.0L;
    for (int k = 1; k <= 6; ++k) {
        binomial = binomial * (yl - (k - 1)) / k;
        series[k - 1] = static_cast<double>(binomial);
    }
    if (!(std::fabs(y) <= kLargestTabled))
        return;
    entries.resize(size_t(kOctaves) * kSub);
    // Per interval of the mantissa: 1/c to a float's 24 bits (m * inverse is then exact in
    // double for a float m), its power, and log2 at the interval's ends.
    float inverse[kSub];
    long double inversePower[kSub], edge[kSub + 1];
    for (int i = 0; i < kSub; ++i) {
        inverse[i] = static_cast<float>(1.0L / (1.0L + (i + 0.5L) / kSub));
        inversePower[i] = std::pow(static_cast<long double>(inverse[i]), -yl);
    }
    for (int i = 0; i <= kSub; ++i)
        edge[i] = std::log2(1.0L + static_cast<long double>(i) / kSub);
    Entry* out = entries.data();
    for (int octave = 0; octave < kOctaves; ++octave) {
        const int e = kFirstOctave + octave;
        const long double scale = std::exp2(static_cast<long double>(e) * yl);
        for (int i = 0; i < kSub; ++i, ++out) {
            out->inverse = inverse[i];
            out->power = static_cast<double>(inversePower[i] * scale);
            // |y log2 x| at its largest over the interval.
            const long double t = std::fabs(yl) * std::max(std::fabs(e + edge[i]), std::fabs(e + edge[i + 1]));
            out->band = static_cast<float>(2.0 * (a + b * static_cast<double>(t)) + kOwnError);
        }
    }
}

// powf's error: 1.83 2^-33 of log2 x, so 1.83 ln 2 2^-33 of the result per unit of |y log2 x|,
// and 1.69 2^-34 from its exp2.
FixedPowf::FixedPowf(float y) : y(y), table(y, 1.69 * 0x1p-34, 1.2685 * 0x1p-33) {}

FixedScaledPow::FixedScaledPow(double y, double scale, double offset)
    : y(y), scale(scale), offset(offset), table(y, 0x1p-52, 0.0)
{
}

namespace {

#if EXACTPOW_AVX2

bool processorHasIt()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
}

// Four at a time; lanes outside the table or near a rounding midpoint as the scalar form has
// them. The fused steps only make the value nearer x^y: the band still holds.
__attribute__((target("avx2,fma"))) void rowAvx2(const PowerTable& table, uint32_t firstSlot, float y, const float* x,
                                                 float* out, std::ptrdiff_t n)
{
    const PowerTable::Entry* entries = table.entries.data();
    const __m128i first = _mm_set1_epi32(int(firstSlot));
    const __m128i count = _mm_set1_epi32(int(table.entries.size()));
    const __m256d s0 = _mm256_set1_pd(table.series[0]), s1 = _mm256_set1_pd(table.series[1]),
                  s2 = _mm256_set1_pd(table.series[2]), s3 = _mm256_set1_pd(table.series[3]),
                  s4 = _mm256_set1_pd(table.series[4]), s5 = _mm256_set1_pd(table.series[5]);
    // The library's calls wait until the stretch's vector work is done, so that the loop
    // keeps its constants in registers across them.
    constexpr int kStretch = 256;
    uint16_t pending[kStretch];
    float pendingX[kStretch];
    std::ptrdiff_t i = 0;
    while (i + 4 <= n) {
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(n & ~std::ptrdiff_t(3), i + kStretch);
        int waiting = 0;
        for (std::ptrdiff_t j = i; j < end; j += 4) {
            const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j));
            const __m128i slot = _mm_sub_epi32(_mm_srli_epi32(bits, 23 - PowerTable::kSubBits), first);
            // Slots run from -13184 to 52351: as signed numbers, below 0 or from count up fail.
            const __m128i within = _mm_and_si128(_mm_cmpgt_epi32(count, slot), _mm_cmpgt_epi32(slot, _mm_set1_epi32(-1)));
            const __m128i safe = _mm_and_si128(slot, within);
            // Each entry is 16 bytes: the power, then the inverse and the band as two floats.
            const __m128d e0 = _mm_loadu_pd(&entries[uint32_t(_mm_cvtsi128_si32(safe))].power);
            const __m128d e1 = _mm_loadu_pd(&entries[uint32_t(_mm_extract_epi32(safe, 1))].power);
            const __m128d e2 = _mm_loadu_pd(&entries[uint32_t(_mm_extract_epi32(safe, 2))].power);
            const __m128d e3 = _mm_loadu_pd(&entries[uint32_t(_mm_extract_epi32(safe, 3))].power);
            const __m256d e02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e0), e2, 1);
            const __m256d e13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e1), e3, 1);
            const __m256d power = _mm256_unpacklo_pd(e02, e13);
            // Lane k's inverse is float 2k of the other half, its band float 2k + 1.
            const __m256 packed = _mm256_castpd_ps(_mm256_unpackhi_pd(e02, e13));
            const __m128 inverse = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(packed, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
            const __m128 band = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(packed, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7)));
            const __m128 m = _mm_castsi128_ps(
                _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007fffff)), _mm_set1_epi32(0x3f800000)));
            const __m256d u = _mm256_fmsub_pd(_mm256_cvtps_pd(m), _mm256_cvtps_pd(inverse), _mm256_set1_pd(1.0));
            __m256d s = _mm256_fmadd_pd(s5, u, s4);
            s = _mm256_fmadd_pd(s, u, s3);
            s = _mm256_fmadd_pd(s, u, s2);
            s = _mm256_fmadd_pd(s, u, s1);
            s = _mm256_fmadd_pd(s, u, s0);
            const __m256d v = _mm256_fmadd_pd(power, _mm256_mul_pd(u, s), power);
            const __m256d spread = _mm256_mul_pd(v, _mm256_cvtps_pd(band));
            const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(v, spread));
            const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(v, spread));
            const int usable = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(low, high), _mm_castsi128_ps(within)));
            if (usable != 15)
                for (int k = 0; k < 4; ++k)
                    if (!((usable >> k) & 1)) {
                        // Kept before out, which may be x, is written.
                        pendingX[waiting] = x[j + k];
                        pending[waiting++] = uint16_t(j - i + k);
                    }
            _mm_storeu_ps(out + j, low);
        }
        for (int k = 0; k < waiting; ++k)
            out[i + pending[k]] = std::pow(pendingX[k], y);
        i = end;
    }
    for (; i < n; ++i)
        out[i] = std::pow(x[i], y);
}

#endif

} // namespace

void FixedPowf::row(const float* x, float* out, std::ptrdiff_t n) const
{
#if EXACTPOW_AVX2
    if (!table.entries.empty() && processorHasIt()) {
        rowAvx2(table, kFirstSlot, y, x, out, n);
        return;
    }
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i)
        out[i] = (*this)(x[i]);
}

} // namespace exactpow
