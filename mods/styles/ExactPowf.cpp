#include "mods/styles/ExactPowf.h"

#include <algorithm>
#include <cstring>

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

// For each set of lanes of four, those lanes in order, then lane 0 to fill four places.
struct MissingLanes {
    alignas(16) int32_t lanes[16][4];
    int count[16];
};
constexpr MissingLanes missingLanes()
{
    MissingLanes m{};
    for (int set = 0; set < 16; ++set) {
        int n = 0;
        for (int k = 0; k < 4; ++k)
            if ((set >> k) & 1)
                m.lanes[set][n++] = k;
        m.count[set] = n;
    }
    return m;
}
constexpr MissingLanes kMissing = missingLanes();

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
    // The loop has no branch on the data: the lanes the library must answer are packed, each
    // stretch, into a list of places and values (kept before out, which may be x, is written),
    // so that a lane near a midpoint does not throw away the groups already in flight.
    constexpr int kStretch = 256;
    int pending[kStretch + 4];
    float pendingX[kStretch + 4];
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
            // The series in three short chains instead of one long one.
            const __m256d u2 = _mm256_mul_pd(u, u);
            const __m256d low2 = _mm256_fmadd_pd(s1, u, s0);
            const __m256d mid2 = _mm256_fmadd_pd(s3, u, s2);
            const __m256d high2 = _mm256_fmadd_pd(s5, u, s4);
            const __m256d s = _mm256_fmadd_pd(_mm256_fmadd_pd(high2, u2, mid2), u2, low2);
            const __m256d v = _mm256_fmadd_pd(power, _mm256_mul_pd(u, s), power);
            const __m256d spread = _mm256_mul_pd(v, _mm256_cvtps_pd(band));
            const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(v, spread));
            const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(v, spread));
            const int usable = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(low, high), _mm_castsi128_ps(within)));
            const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kMissing.lanes[15 ^ usable]));
            _mm_storeu_ps(pendingX + waiting, _mm_permutevar_ps(_mm_castsi128_ps(bits), order));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pending + waiting), _mm_add_epi32(order, _mm_set1_epi32(int(j - i))));
            waiting += kMissing.count[15 ^ usable];
            _mm_storeu_ps(out + j, low);
        }
        for (int k = 0; k < waiting; ++k)
            out[i + pending[k]] = std::pow(pendingX[k], y);
        i = end;
    }
    for (; i < n; ++i)
        out[i] = std::pow(x[i], y);
}

// One sample the way sampleRow's plain form takes it. Never inlined into the AVX2 loop: built
// there, its scale and offset would be fused into one step.
__attribute__((noinline)) float oneSample(const FixedScaledPow& power, float s, double top, bool fromTop)
{
    return power(FixedScaledPow::baseOf(s, top, fromTop));
}

// sampleRow four at a time. The series and the band's ends may be fused; the scale and the
// offset may not: a band's end goes through the very steps the library's result does, so
// that ends rounding alike prove the result rounds the same way.
__attribute__((target("avx2,fma"))) void sampleRowAvx2(const PowerTable& table, uint64_t firstSlot, const float* s,
                                                       float* out, std::ptrdiff_t n, double top, bool fromTop,
                                                       const FixedScaledPow& scalar, double scale, double offset)
{
    const PowerTable::Entry* entries = table.entries.data();
    const __m256i first = _mm256_set1_epi64x(int64_t(firstSlot));
    const __m256i count = _mm256_set1_epi64x(int64_t(table.entries.size()));
    const __m256d s0 = _mm256_set1_pd(table.series[0]), s1 = _mm256_set1_pd(table.series[1]),
                  s2 = _mm256_set1_pd(table.series[2]), s3 = _mm256_set1_pd(table.series[3]),
                  s4 = _mm256_set1_pd(table.series[4]), s5 = _mm256_set1_pd(table.series[5]);
    const __m256d zero = _mm256_setzero_pd(), held = _mm256_set1_pd(top), levels = _mm256_set1_pd(255.0);
    const __m256d scaleBy = _mm256_set1_pd(scale), offsetBy = _mm256_set1_pd(offset);
    constexpr int kStretch = 256;
    int pending[kStretch + 4];
    float pendingS[kStretch + 4];
    std::ptrdiff_t i = 0;
    while (i + 4 <= n) {
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(n & ~std::ptrdiff_t(3), i + kStretch);
        int waiting = 0;
        for (std::ptrdiff_t j = i; j < end; j += 4) {
            const __m128 sample = _mm_loadu_ps(s + j);
            // max and min answer their second operand for not-a-number: v > 0 ? v : 0, then
            // v < top ? v : top, as the scalar hold has it.
            const __m256d v = _mm256_min_pd(_mm256_max_pd(_mm256_cvtps_pd(sample), zero), held);
            const __m256d x = _mm256_div_pd(fromTop ? _mm256_sub_pd(levels, v) : v, levels);
            const __m256i bits = _mm256_castpd_si256(x);
            const __m256i slot = _mm256_sub_epi64(_mm256_srli_epi64(bits, 52 - PowerTable::kSubBits), first);
            const __m256i within = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), slot),
                                                       _mm256_cmpgt_epi64(count, slot));
            const __m256i safe = _mm256_and_si256(slot, within);
            const __m128i lo = _mm256_castsi256_si128(safe), hi = _mm256_extracti128_si256(safe, 1);
            const __m128d e0 = _mm_loadu_pd(&entries[size_t(_mm_cvtsi128_si64(lo))].power);
            const __m128d e1 = _mm_loadu_pd(&entries[size_t(_mm_extract_epi64(lo, 1))].power);
            const __m128d e2 = _mm_loadu_pd(&entries[size_t(_mm_cvtsi128_si64(hi))].power);
            const __m128d e3 = _mm_loadu_pd(&entries[size_t(_mm_extract_epi64(hi, 1))].power);
            const __m256d e02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e0), e2, 1);
            const __m256d e13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e1), e3, 1);
            const __m256d power = _mm256_unpacklo_pd(e02, e13);
            const __m256 packed = _mm256_castpd_ps(_mm256_unpackhi_pd(e02, e13));
            const __m128 inverse = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(packed, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
            const __m128 band = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(packed, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7)));
            const __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffll)),
                                                                  _mm256_set1_epi64x(0x3ff0000000000000ll)));
            const __m256d u = _mm256_fmsub_pd(m, _mm256_cvtps_pd(inverse), _mm256_set1_pd(1.0));
            const __m256d u2 = _mm256_mul_pd(u, u);
            const __m256d series = _mm256_fmadd_pd(
                _mm256_fmadd_pd(_mm256_fmadd_pd(s5, u, s4), u2, _mm256_fmadd_pd(s3, u, s2)), u2, _mm256_fmadd_pd(s1, u, s0));
            const __m256d value = _mm256_fmadd_pd(power, _mm256_mul_pd(u, series), power);
            const __m256d spread = _mm256_mul_pd(value, _mm256_cvtps_pd(band));
            __m256d below = _mm256_mul_pd(scaleBy, _mm256_sub_pd(value, spread));
            __m256d above = _mm256_mul_pd(scaleBy, _mm256_add_pd(value, spread));
            // Two roundings, as the library's result takes them: not one fused step.
            __asm__("" : "+x"(below), "+x"(above));
            const __m128 low = _mm256_cvtpd_ps(_mm256_add_pd(below, offsetBy));
            const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(above, offsetBy));
            const int usable = _mm_movemask_ps(_mm_cmpeq_ps(low, high)) & _mm256_movemask_pd(_mm256_castsi256_pd(within));
            const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kMissing.lanes[15 ^ usable]));
            _mm_storeu_ps(pendingS + waiting, _mm_permutevar_ps(sample, order));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pending + waiting), _mm_add_epi32(order, _mm_set1_epi32(int(j - i))));
            waiting += kMissing.count[15 ^ usable];
            _mm_storeu_ps(out + j, low);
        }
        for (int k = 0; k < waiting; ++k)
            out[i + pending[k]] = oneSample(scalar, pendingS[k], top, fromTop);
        i = end;
    }
    for (; i < n; ++i)
        out[i] = oneSample(scalar, s[i], top, fromTop);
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


void FixedScaledPow::sampleRow(const float* s, float* out, std::ptrdiff_t n, double top, bool fromTop) const
{
#if EXACTPOW_AVX2
    if (!table.entries.empty() && processorHasIt()) {
        sampleRowAvx2(table, kFirstSlot, s, out, n, top, fromTop, *this, scale, offset);
        return;
    }
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i)
        out[i] = (*this)(baseOf(s[i], top, fromTop));
}

} // namespace exactpow
