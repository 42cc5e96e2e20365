#include "mods/styles/ExactPowf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "mods/tone_color/ColourLanesAvx2.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define EXACTPOW_AVX2 1
#endif

namespace exactpow {

namespace {

// Exponents above this in size make the series' terms too large for its six; the library
// answers every power of those.
constexpr double kLargestTabled = 16.0;

// The error of this table's own value apart from the terms its series leaves out: the
// table's rounding to double and the evaluation's roundings, each well below 2^-49.
constexpr double kRoundingError = 0x1p-47;

// |u| at its largest: half an interval over its centre, with the inverse's rounding to a float.
constexpr long double kLargestU = 0x1p-8L * (1.0L + 0x1p-16L);

// What the series' terms past the first `terms` add up to at most: the first of them,
// |C(y, terms + 1)| |u|^(terms + 1), and each next one under 1/60 of the one before it
// (|y - k| / (k + 1) |u| is below 21/6 2^-8 for |y| up to 16 and k from 5).
long double leftOut(const long double binomial[7], int terms)
{
    return std::fabs(binomial[terms]) * std::pow(kLargestU, terms + 1) * (60.0L / 59.0L);
}

} // namespace

PowerTable::PowerTable(double y, double a, double b, int fewestTerms)
{
    const long double yl = y;
    long double binomial[7]; // C(y, k + 1)
    long double c = 1.0L;
    for (int k = 1; k <= 7; ++k) {
        c = c * (yl - (k - 1)) / k;
        binomial[k - 1] = c;
    }
    for (int k = 0; k < 6; ++k)
        series[k] = static_cast<double>(binomial[k]);
    if (!(std::fabs(y) <= kLargestTabled))
        return;
    // Four terms where the two more would add under 2^-44 (most exponents of 0 up to 4); the
    // largest exponents leave out up to 2^-38.6 even after six, which the band must hold too.
    terms = fewestTerms <= 4 && leftOut(binomial, 4) <= 0x1p-44L ? 4 : 6;
    const double ownError = kRoundingError + static_cast<double>(leftOut(binomial, terms));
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
            out->band = static_cast<float>(2.0 * (a + b * static_cast<double>(t)) + ownError);
        }
    }
}

// powf's error: 1.83 2^-33 of log2 x, so 1.83 ln 2 2^-33 of the result per unit of |y log2 x|,
// and 1.69 2^-34 from its exp2.
FixedPowf::FixedPowf(float y) : FixedPowf(y, 1.69 * 0x1p-34, 1.2685 * 0x1p-33) {}

FixedPowf::FixedPowf(float y, double a, double b) : y(y), table(y, a, b, 4) {}

FixedScaledPow::FixedScaledPow(double y, double scale, double offset)
    : y(y), scale(scale), offset(offset), table(y, 0x1p-52, 0.0)
{
}

namespace {

#if EXACTPOW_AVX2

// The processor has AVX2 and FMA, and no test has forced the baseline forms of the eight-lane
// rows (which these follow, so that the plain forms run under the same switch).
bool processorHasIt()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has && lanes8::avx2Chosen();
}

// Half h of eight single lanes, as four doubles.
template <int h>
__attribute__((target("avx2,fma"), always_inline)) inline __m256d widened(__m256 v)
{
    return _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1));
}
template <int h>
__attribute__((target("avx2,fma"), always_inline)) inline __m128i halfOf(__m256i v)
{
    return h == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
}

// The terms of a table's series on four lanes, and the power of four lanes from its first
// kTerms (4 or 6): power (1 + u (s0 + u (s1 + ...))), the series in short chains instead of one
// long one.
struct SeriesLanes {
    __m256d s0, s1, s2, s3, s4, s5;
    __attribute__((target("avx2,fma"), always_inline)) explicit SeriesLanes(const PowerTable& table)
        : s0(_mm256_set1_pd(table.series[0])), s1(_mm256_set1_pd(table.series[1])), s2(_mm256_set1_pd(table.series[2])),
          s3(_mm256_set1_pd(table.series[3])), s4(_mm256_set1_pd(table.series[4])), s5(_mm256_set1_pd(table.series[5]))
    {
    }
    template <int kTerms = 6>
    __attribute__((target("avx2,fma"), always_inline)) __m256d power(__m256d power, __m256d u) const
    {
        const __m256d u2 = _mm256_mul_pd(u, u);
        const __m256d low = _mm256_fmadd_pd(_mm256_fmadd_pd(s3, u, s2), u2, _mm256_fmadd_pd(s1, u, s0));
        const __m256d s =
            kTerms == 4 ? low : _mm256_fmadd_pd(_mm256_mul_pd(_mm256_fmadd_pd(s5, u, s4), u2), u2, low);
        return _mm256_fmadd_pd(power, _mm256_mul_pd(u, s), power);
    }
};

// The entries of four slots: each is 16 bytes, the power, then the inverse and the band as two
// floats; lane k's inverse is float 2k of the second halves, its band float 2k + 1.
template <typename Slot>
__attribute__((target("avx2,fma"), always_inline)) inline void entryLanes(const PowerTable::Entry* entries,
                                                                          const Slot id[4], __m256d& power,
                                                                          __m128& inverse, __m128& band)
{
    const __m256d e02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&entries[id[0]].power)),
                                             _mm_loadu_pd(&entries[id[2]].power), 1);
    const __m256d e13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&entries[id[1]].power)),
                                             _mm_loadu_pd(&entries[id[3]].power), 1);
    power = _mm256_unpacklo_pd(e02, e13);
    const __m256 packed = _mm256_castpd_ps(_mm256_unpackhi_pd(e02, e13));
    inverse = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(packed, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    band = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(packed, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7)));
}

// For each set of lanes of eight, those lanes in order, then lane 0 to fill eight places.
struct MissingOfEight {
    alignas(32) int32_t lanes[256][8];
    uint8_t count[256];
};
constexpr MissingOfEight missingOfEight()
{
    MissingOfEight m{};
    for (int set = 0; set < 256; ++set) {
        int n = 0;
        for (int k = 0; k < 8; ++k)
            if ((set >> k) & 1)
                m.lanes[set][n++] = k;
        m.count[set] = uint8_t(n);
    }
    return m;
}
constexpr MissingOfEight kMissingOfEight = missingOfEight();

// Eight at a time: the bits, slots and masks of all eight at once, the table's values and the
// series (of the table's terms) in two halves of four doubles; lanes outside the table or near
// a rounding midpoint as the scalar form has them. The fused steps only make the value nearer
// x^y: the band still holds.
template <int kTerms>
__attribute__((target("avx2,fma"))) void rowAvx2(const PowerTable& table, uint32_t firstSlot, float y, const float* x,
                                                 float* out, std::ptrdiff_t n)
{
    const PowerTable::Entry* entries = table.entries.data();
    const __m256i first = _mm256_set1_epi32(int(firstSlot));
    const __m256i last = _mm256_set1_epi32(int(table.entries.size()) - 1);
    const SeriesLanes series(table);
    const __m256 positive = _mm256_castsi256_ps(_mm256_set1_epi32(y > 0.0f ? -1 : 0));
    // The loop has no branch on the data: the lanes the library must answer are packed, each
    // stretch, into a list of places and values (kept before out, which may be x, is written),
    // so that a lane near a midpoint does not throw away the groups already in flight.
    constexpr int kStretch = 256;
    int pending[kStretch + 8];
    float pendingX[kStretch + 8];
    std::ptrdiff_t i = 0;
    while (i + 8 <= n) {
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(n & ~std::ptrdiff_t(7), i + kStretch);
        int waiting = 0;
        for (std::ptrdiff_t j = i; j < end; j += 8) {
            const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + j));
            // As unsigned numbers, slots below the table's first wrap above its last.
            const __m256i slot = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23 - PowerTable::kSubBits), first);
            const __m256i within = _mm256_cmpeq_epi32(_mm256_min_epu32(slot, last), slot);
            alignas(32) uint32_t id[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(id), _mm256_and_si256(slot, within));
            const __m256 m = _mm256_castsi256_ps(
                _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff)), _mm256_set1_epi32(0x3f800000)));
            __m128 lows[2], same[2];
            const auto half = [&](auto h) __attribute__((target("avx2,fma"), always_inline)) {
                constexpr int k = decltype(h)::value;
                __m256d power;
                __m128 inverse, band;
                entryLanes(entries, id + 4 * k, power, inverse, band);
                const __m256d u = _mm256_fmsub_pd(widened<k>(m), _mm256_cvtps_pd(inverse), _mm256_set1_pd(1.0));
                const __m256d v = series.power<kTerms>(power, u);
                const __m256d spread = _mm256_mul_pd(v, _mm256_cvtps_pd(band));
                lows[k] = _mm256_cvtpd_ps(_mm256_sub_pd(v, spread));
                same[k] = _mm_cmpeq_ps(lows[k], _mm256_cvtpd_ps(_mm256_add_pd(v, spread)));
            };
            half(std::integral_constant<int, 0>());
            half(std::integral_constant<int, 1>());
            // +0 to a positive power is +0, as the library has it: photos' blacks are many.
            const __m256 zero = _mm256_and_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(bits, _mm256_setzero_si256())), positive);
            const int usable = _mm256_movemask_ps(
                _mm256_or_ps(_mm256_and_ps(_mm256_set_m128(same[1], same[0]), _mm256_castsi256_ps(within)), zero));
            const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(kMissingOfEight.lanes[255 ^ usable]));
            _mm256_storeu_ps(pendingX + waiting, _mm256_permutevar8x32_ps(_mm256_castsi256_ps(bits), order));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pending + waiting),
                                _mm256_add_epi32(order, _mm256_set1_epi32(int(j - i))));
            waiting += kMissingOfEight.count[255 ^ usable];
            _mm256_storeu_ps(out + j, _mm256_andnot_ps(zero, _mm256_set_m128(lows[1], lows[0])));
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
// that ends rounding alike prove the result rounds the same way. Each stretch in three passes
// (the bases, their table values, the bands' ends), so that fewer steps of one value wait on
// each other in flight: one pass measured about a sixth slower.
__attribute__((target("avx2,fma"))) void sampleRowAvx2(const PowerTable& table, uint64_t firstSlot, const float* s,
                                                       float* out, std::ptrdiff_t n, double top, bool fromTop,
                                                       const FixedScaledPow& scalar, double y, double scale,
                                                       double offset)
{
    const __m256d positive = _mm256_castsi256_pd(_mm256_set1_epi64x(y > 0.0 ? -1 : 0));
    const PowerTable::Entry* entries = table.entries.data();
    const __m256i first = _mm256_set1_epi64x(int64_t(firstSlot));
    const __m256i count = _mm256_set1_epi64x(int64_t(table.entries.size()));
    const SeriesLanes series(table);
    const __m256d zero = _mm256_setzero_pd(), held = _mm256_set1_pd(top), levels = _mm256_set1_pd(255.0);
    const __m256d scaleBy = _mm256_set1_pd(scale), offsetBy = _mm256_set1_pd(offset);
    constexpr int kStretch = 256;
    alignas(32) double bases[kStretch], values[kStretch], spreads[kStretch];
    uint8_t fits[kStretch / 4];
    float saved[kStretch];
    std::ptrdiff_t i = 0;
    while (i + 4 <= n) {
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(n & ~std::ptrdiff_t(3), i + kStretch);
        for (std::ptrdiff_t j = i; j < end; j += 4) {
            // max and min answer their second operand for not-a-number: v > 0 ? v : 0, then
            // v < top ? v : top, as the scalar hold has it.
            const __m256d v = _mm256_min_pd(_mm256_max_pd(_mm256_cvtps_pd(_mm_loadu_ps(s + j)), zero), held);
            _mm256_store_pd(bases + (j - i), _mm256_div_pd(fromTop ? _mm256_sub_pd(levels, v) : v, levels));
        }
        for (std::ptrdiff_t j = i; j < end; j += 4) {
            const __m256i bits = _mm256_castpd_si256(_mm256_load_pd(bases + (j - i)));
            const __m256i slot = _mm256_sub_epi64(_mm256_srli_epi64(bits, 52 - PowerTable::kSubBits), first);
            const __m256i within = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), slot),
                                                       _mm256_cmpgt_epi64(count, slot));
            // +0 to a positive power is +0, as the library has it: the blacks of a photo, and its
            // whites from the top, are many.
            const __m256d plusZero =
                _mm256_and_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(bits, _mm256_setzero_si256())), positive);
            fits[(j - i) >> 2] = uint8_t(_mm256_movemask_pd(_mm256_or_pd(_mm256_castsi256_pd(within), plusZero)));
            alignas(32) int64_t id[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(id), _mm256_and_si256(slot, within));
            __m256d power;
            __m128 inverse, band;
            entryLanes(entries, id, power, inverse, band);
            const __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffll)),
                                                                  _mm256_set1_epi64x(0x3ff0000000000000ll)));
            const __m256d value = series.power(power, _mm256_fmsub_pd(m, _mm256_cvtps_pd(inverse), _mm256_set1_pd(1.0)));
            // 1 to any power is 1: a photo's blacks from the top, whose results the offset
            // takes back to about 0, where a band's ends would round apart.
            const __m256d unit = _mm256_castsi256_pd(_mm256_cmpeq_epi64(bits, _mm256_set1_epi64x(0x3ff0000000000000ll)));
            const __m256d exact = _mm256_or_pd(plusZero, unit);
            _mm256_store_pd(values + (j - i),
                            _mm256_or_pd(_mm256_andnot_pd(exact, value), _mm256_and_pd(unit, _mm256_set1_pd(1.0))));
            _mm256_store_pd(spreads + (j - i), _mm256_andnot_pd(exact, _mm256_mul_pd(value, _mm256_cvtps_pd(band))));
        }
        // Kept before out, which may be s, is written.
        const float* kept = s + i;
        if (out == s) {
            std::memcpy(saved, s + i, sizeof(float) * size_t(end - i));
            kept = saved;
        }
        for (std::ptrdiff_t j = i; j < end; j += 4) {
            const __m256d value = _mm256_load_pd(values + (j - i));
            const __m256d spread = _mm256_load_pd(spreads + (j - i));
            __m256d below = _mm256_mul_pd(scaleBy, _mm256_sub_pd(value, spread));
            __m256d above = _mm256_mul_pd(scaleBy, _mm256_add_pd(value, spread));
            // Two roundings, as the library's result takes them: not one fused step.
            __asm__("" : "+x"(below), "+x"(above));
            const __m128 low = _mm256_cvtpd_ps(_mm256_add_pd(below, offsetBy));
            const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(above, offsetBy));
            fits[(j - i) >> 2] &= uint8_t(_mm_movemask_ps(_mm_cmpeq_ps(low, high)));
            _mm_storeu_ps(out + j, low);
        }
        for (std::ptrdiff_t j = i; j < end; j += 4) {
            const int usable = fits[(j - i) >> 2];
            if (usable != 15)
                for (int k = 0; k < 4; ++k)
                    if (!((usable >> k) & 1))
                        out[j + k] = oneSample(scalar, kept[j - i + k], top, fromTop);
        }
        i = end;
    }
    for (; i < n; ++i)
        out[i] = oneSample(scalar, s[i], top, fromTop);
}

// The tables of powRow: for each 128th of an octave, its centre's inverse to a float's 24 bits
// (held as a double) beside log2 of its centre, -log2(inverse), so that a lane's two values
// share a cache line, and last the place of +0, whose log2 comes out as -infinity; and
// 2^(j / 64).
struct PowerLanes {
    struct Centre {
        double inverse;
        double log;
    };
    static constexpr int kZeroPlace = 128;
    alignas(64) Centre centres[129];
    alignas(64) double steps[64];
    PowerLanes()
    {
        for (int i = 0; i < 128; ++i) {
            const float inverse = static_cast<float>(1.0L / (1.0L + (i + 0.5L) / 128));
            centres[i].inverse = inverse;
            centres[i].log = static_cast<double>(-std::log2(static_cast<long double>(inverse)));
        }
        centres[kZeroPlace] = {0.0, -HUGE_VAL};
        for (int j = 0; j < 64; ++j)
            steps[j] = static_cast<double>(std::exp2(static_cast<long double>(j) / 64));
    }
};

const PowerLanes& powerLanes()
{
    static const PowerLanes lanes;
    return lanes;
}

// A stretch of powRow's values: y log2 x of each, and per eight of them whether each lane may
// keep its power (x a positive normal number or +0, |y| up to 16). The log2 of +0 is
// -infinity, so that under a positive y the product is -infinity, whose power is +0 as the
// library has it (photos' blacks are many); under other exponents the library answers.
constexpr int kRowStretch = 256;
struct PowerStretch {
    alignas(32) double products[kRowStretch];
    uint8_t fits[kRowStretch / 8];
};

// The lanes whose |y| is up to 16, not a number failing.
__attribute__((target("avx2,fma"), always_inline)) inline __m256 smallExponents(__m256 yf)
{
    return _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), yf), _mm256_set1_ps(16.0f), _CMP_LE_OQ);
}

// y log2 x of x[i, end), eight at a time: the bits, masks and table places of all eight at
// once, then log2 x in two halves of four doubles, from the table of 128 points per octave and
// four terms of its series.
__attribute__((target("avx2,fma"), always_inline)) inline void logsOfValues(const float* x, const float* y,
                                                                            std::ptrdiff_t i, std::ptrdiff_t end,
                                                                            PowerStretch& stretch)
{
    const PowerLanes& t = powerLanes();
    const double ln2 = 0.6931471805599453;
    const __m256d c1 = _mm256_set1_pd(1.0 / ln2), c2 = _mm256_set1_pd(-1.0 / (2.0 * ln2)),
                  c3 = _mm256_set1_pd(1.0 / (3.0 * ln2)), c4 = _mm256_set1_pd(-1.0 / (4.0 * ln2));
    const __m256d one = _mm256_set1_pd(1.0);
    const double* inverses = &t.centres[0].inverse;
    for (std::ptrdiff_t j = i; j < end; j += 8) {
        const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + j));
        const __m256 yf = _mm256_loadu_ps(y + j);
        // Positive normal x: its bits less the smallest normal's, as unsigned numbers, below
        // those of infinity less the same (negative x and the others wrap above).
        const __m256i above = _mm256_sub_epi32(bits, _mm256_set1_epi32(0x00800000));
        const __m256i normal = _mm256_cmpeq_epi32(_mm256_min_epu32(above, _mm256_set1_epi32(0x7effffff)), above);
        const __m256i plusZero = _mm256_cmpeq_epi32(bits, _mm256_setzero_si256());
        stretch.fits[(j - i) >> 3] = uint8_t(
            _mm256_movemask_ps(_mm256_and_ps(_mm256_castsi256_ps(_mm256_or_si256(normal, plusZero)), smallExponents(yf))));
        // Each centre's place, counted in doubles.
        const __m256i place = _mm256_slli_epi32(
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(bits, 16), _mm256_set1_epi32(127)),
                            _mm256_and_si256(plusZero, _mm256_set1_epi32(PowerLanes::kZeroPlace))),
            1);
        const __m256i octave = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
        alignas(32) int ids[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ids), place);
        const __m256 m = _mm256_castsi256_ps(
            _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff)), _mm256_set1_epi32(0x3f800000)));
        const auto half = [&](auto h) __attribute__((target("avx2,fma"), always_inline)) {
            constexpr int k = decltype(h)::value;
            const int* at = ids + 4 * k;
            const __m256d c02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(inverses + at[0])),
                                                     _mm_load_pd(inverses + at[2]), 1);
            const __m256d c13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(inverses + at[1])),
                                                     _mm_load_pd(inverses + at[3]), 1);
            const __m256d inverse = _mm256_unpacklo_pd(c02, c13);
            const __m256d logc = _mm256_unpackhi_pd(c02, c13);
            // m inverse is exact in double for two floats' 24 bits.
            const __m256d r = _mm256_fmsub_pd(widened<k>(m), inverse, one);
            const __m256d r2 = _mm256_mul_pd(r, r);
            const __m256d series = _mm256_fmadd_pd(_mm256_fmadd_pd(c4, r, c3), r2, _mm256_fmadd_pd(c2, r, c1));
            const __m256d log2x =
                _mm256_fmadd_pd(r, series, _mm256_add_pd(_mm256_cvtepi32_pd(halfOf<k>(octave)), logc));
            _mm256_store_pd(stretch.products + (j - i) + 4 * k, _mm256_mul_pd(widened<k>(yf), log2x));
        };
        half(std::integral_constant<int, 0>());
        half(std::integral_constant<int, 1>());
    }
}

// The same for bases known ahead, by their places in the table (which[0] the stretch's first):
// their log2 is -infinity for +0 and not-a-number for the others that are not positive normal
// numbers, whose powers the lanes never keep.
__attribute__((target("avx2,fma"), always_inline)) inline void logsOfKnownBases(const KnownBases& bases,
                                                                                const uint8_t* which, const float* y,
                                                                                std::ptrdiff_t i, std::ptrdiff_t end,
                                                                                PowerStretch& stretch)
{
    const double* logs = bases.logData();
    for (std::ptrdiff_t j = i; j < end; j += 8) {
        const __m256 yf = _mm256_loadu_ps(y + j);
        stretch.fits[(j - i) >> 3] = uint8_t(_mm256_movemask_ps(smallExponents(yf)));
        const uint8_t* w = which + (j - i);
        _mm256_store_pd(stretch.products + (j - i),
                        _mm256_mul_pd(widened<0>(yf), _mm256_setr_pd(logs[w[0]], logs[w[1]], logs[w[2]], logs[w[3]])));
        _mm256_store_pd(stretch.products + (j - i) + 4,
                        _mm256_mul_pd(widened<1>(yf), _mm256_setr_pd(logs[w[4]], logs[w[5]], logs[w[6]], logs[w[7]])));
    }
}

// The library's error as a + b |y log2 x| (see FixedPowf), twice over, with this one's:
// log2's series leaves out r^5 / (5 ln 2) < 2^-41.8 per unit of y (y up to 16), 2^f's series
// (f ln 2)^5 / 120 < 2^-44, and the roundings of both well below 2^-46. A known base's log2
// is nearer still.
constexpr double kLaneBandBase = 2.0 * 1.69 * 0x1p-34 + 0x1p-37;
constexpr double kLaneBandPerUnit = 2.0 * 1.2685 * 0x1p-33;

// 2^(y log2 x) * scale of the stretch's values into out[i, end) where its band rounds to one
// float; the lanes where it does not leave fits for the library to answer. Eight at a time,
// the doubles in two halves.
__attribute__((target("avx2,fma"), always_inline)) inline void powersOfStretch(PowerStretch& stretch, float* out,
                                                                               std::ptrdiff_t i, std::ptrdiff_t end,
                                                                               float scale)
{
    const PowerLanes& t = powerLanes();
    const double ln2 = 0.6931471805599453;
    const __m256d e1 = _mm256_set1_pd(ln2), e2 = _mm256_set1_pd(ln2 * ln2 / 2.0),
                  e3 = _mm256_set1_pd(ln2 * ln2 * ln2 / 6.0), e4 = _mm256_set1_pd(ln2 * ln2 * ln2 * ln2 / 24.0);
    const __m256d one = _mm256_set1_pd(1.0);
    // Added to a double below 2^51 in size, it leaves the nearest whole number (ties to even,
    // as rounding does) in the low bits of the sum.
    const __m256d shifter = _mm256_set1_pd(0x1.8p52);
    const __m256 scaleBy = _mm256_set1_ps(scale);
    for (std::ptrdiff_t j = i; j < end; j += 8) {
        int usable = 0;
        __m128 lows[2];
        const auto half = [&](auto h) __attribute__((target("avx2,fma"), always_inline)) {
            constexpr int k = decltype(h)::value;
            const __m256d ty = _mm256_load_pd(stretch.products + (j - i) + 4 * k);
            // 2^ty = 2^(n / 64) 2^f, f = ty - n / 64 within 1/128; results among the normal
            // floats. Lanes out of that range make a value of no use, from table places that
            // are still within it.
            const __m256d z = _mm256_mul_pd(ty, _mm256_set1_pd(64.0));
            const __m256d nearest = _mm256_add_pd(z, shifter);
            const __m256d f = _mm256_mul_pd(_mm256_sub_pd(z, _mm256_sub_pd(nearest, shifter)), _mm256_set1_pd(1.0 / 64.0));
            const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(ty, _mm256_set1_pd(-125.0), _CMP_GT_OQ),
                                                  _mm256_cmp_pd(ty, _mm256_set1_pd(127.0), _CMP_LT_OQ));
            const __m256d zero = _mm256_cmp_pd(ty, _mm256_set1_pd(-HUGE_VAL), _CMP_EQ_OQ);
            const __m256i n = _mm256_castpd_si256(nearest);
            alignas(32) int64_t sd[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(sd), _mm256_and_si256(n, _mm256_set1_epi64x(63)));
            const __m256d step = _mm256_setr_pd(t.steps[sd[0]], t.steps[sd[1]], t.steps[sd[2]], t.steps[sd[3]]);
            // n / 64 rounded down, into the exponent: the sum's low bits are n as a two's
            // complement number, and every bit above is lost to the shift.
            const __m256i whole = _mm256_slli_epi64(_mm256_andnot_si256(_mm256_set1_epi64x(63), n), 46);
            const __m256d power2 = _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(step), whole));
            const __m256d f2 = _mm256_mul_pd(f, f);
            const __m256d expSeries =
                _mm256_fmadd_pd(_mm256_fmadd_pd(_mm256_fmadd_pd(e4, f, e3), f2, _mm256_fmadd_pd(e2, f, e1)), f, one);
            const __m256d v = _mm256_mul_pd(power2, expSeries);
            const __m256d absTy = _mm256_andnot_pd(_mm256_set1_pd(-0.0), ty);
            const __m256d band = _mm256_fmadd_pd(absTy, _mm256_set1_pd(kLaneBandPerUnit), _mm256_set1_pd(kLaneBandBase));
            const __m256d spread = _mm256_mul_pd(v, band);
            const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(v, spread));
            const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(v, spread));
            // A product of -infinity (+0 under a positive y) is +0 exactly. Its mask as floats:
            // the all-ones double is a not-a-number whose float keeps every bit set.
            usable |= ((_mm_movemask_ps(_mm_cmpeq_ps(low, high)) & _mm256_movemask_pd(inRange)) | _mm256_movemask_pd(zero))
                      << (4 * k);
            lows[k] = _mm_andnot_ps(_mm256_cvtpd_ps(zero), low);
        };
        half(std::integral_constant<int, 0>());
        half(std::integral_constant<int, 1>());
        stretch.fits[(j - i) >> 3] &= uint8_t(usable);
        _mm256_storeu_ps(out + j, _mm256_mul_ps(_mm256_set_m128(lows[1], lows[0]), scaleBy));
    }
}

// Whether every x[0, n) is a level over 255, k / 255 for a whole k from 0 to 255 (a photo from
// an 8-bit file, or its complement), with k written to level.
__attribute__((target("avx2,fma"), always_inline)) inline bool levelsOf(const float* x, std::ptrdiff_t n,
                                                                      uint8_t* level)
{
    const __m256 levels = _mm256_set1_ps(255.0f);
    std::ptrdiff_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256 v = _mm256_loadu_ps(x + j);
        const __m256i k = _mm256_cvtps_epi32(_mm256_mul_ps(v, levels));
        const __m256 back = _mm256_div_ps(_mm256_cvtepi32_ps(k), levels);
        // The same bits (so not -0 for +0), and k within 0 .. 255 (not a number gives none).
        const __m256i same = _mm256_cmpeq_epi32(_mm256_castps_si256(back), _mm256_castps_si256(v));
        const __m256i within = _mm256_cmpeq_epi32(_mm256_and_si256(k, _mm256_set1_epi32(~255)), _mm256_setzero_si256());
        if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(same, within))) != 255)
            return false;
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(k), _mm256_extracti128_si256(k, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(level + j), _mm_packus_epi16(words, words));
    }
    for (; j < n; ++j) {
        if (!(x[j] >= 0.0f && x[j] <= 1.0f))
            return false;
        const long k = std::lrint(x[j] * 255.0f);
        const float back = static_cast<float>(k) / 255.0f;
        if (std::memcmp(&back, x + j, sizeof back) != 0)
            return false;
        level[j] = static_cast<uint8_t>(k);
    }
    return true;
}

// Each stretch in two passes, y log2 x and then its power, so that the processor has fewer
// steps of one value waiting on each other in flight (one pass of both measured slower than
// the library). The bases are x, or with kKnown those of the table at which; the library
// answers the lanes' misses from what the stretch kept of them. A stretch of x that are all
// levels over 255 reads their logarithms from levelBases.
template <bool kKnown>
__attribute__((target("avx2,fma"))) void powRowAvx2(const KnownBases* bases, const uint8_t* which, const float* x,
                                                    const float* y, float* out, std::ptrdiff_t n, float scale)
{
    PowerStretch stretch;
    float savedX[kRowStretch], savedY[kRowStretch];
    uint8_t levels[kRowStretch];
    const auto baseOf = [&](std::ptrdiff_t i) { return kKnown ? bases->base(which[i]) : x[i]; };
    std::ptrdiff_t i = 0;
    while (i + 8 <= n) {
        const std::ptrdiff_t end = std::min<std::ptrdiff_t>(n & ~std::ptrdiff_t(7), i + kRowStretch);
        if constexpr (kKnown)
            logsOfKnownBases(*bases, which + i, y, i, end, stretch);
        else if (levelsOf(x + i, end - i, levels))
            logsOfKnownBases(levelBases(), levels, y, i, end, stretch);
        else
            logsOfValues(x, y, i, end, stretch);
        // Kept before out, which may be x or y, is written.
        const float* keptX = kKnown ? nullptr : x + i;
        const float* keptY = y + i;
        if (out == x || out == y) {
            if (!kKnown) {
                std::memcpy(savedX, x + i, sizeof(float) * size_t(end - i));
                keptX = savedX;
            }
            std::memcpy(savedY, y + i, sizeof(float) * size_t(end - i));
            keptY = savedY;
        }
        powersOfStretch(stretch, out, i, end, scale);
        for (std::ptrdiff_t j = i; j < end; j += 8)
            for (unsigned missed = ~unsigned(stretch.fits[(j - i) >> 3]) & 255u; missed != 0; missed &= missed - 1) {
                const std::ptrdiff_t at = j - i + __builtin_ctz(missed);
                out[i + at] = std::pow(kKnown ? baseOf(i + at) : keptX[at], keptY[at]) * scale;
            }
        i = end;
    }
    for (; i < n; ++i)
        out[i] = std::pow(baseOf(i), y[i]) * scale;
}

#endif

} // namespace

void FixedPowf::row(const float* x, float* out, std::ptrdiff_t n) const
{
    if (std::isinf(y)) {
        // The powers an infinite exponent has by the C standard's rules, which the library
        // keeps (a contrast at its steepest raises every base to one): 0 or infinity as the
        // base is inside or outside -1 .. 1, 1 at its ends; not-a-number from the library.
        const float inside = y > 0.0f ? 0.0f : HUGE_VALF, outside = y > 0.0f ? HUGE_VALF : 0.0f;
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            const float size = std::fabs(x[i]);
            out[i] = size < 1.0f ? inside : (size > 1.0f ? outside : (size == 1.0f ? 1.0f : std::pow(x[i], y)));
        }
        return;
    }
#if EXACTPOW_AVX2
    if (!table.entries.empty() && processorHasIt()) {
        (table.terms == 4 ? rowAvx2<4> : rowAvx2<6>)(table, kFirstSlot, y, x, out, n);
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
        sampleRowAvx2(table, kFirstSlot, s, out, n, top, fromTop, *this, y, scale, offset);
        return;
    }
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i)
        out[i] = (*this)(baseOf(s[i], top, fromTop));
}

void powRow(const float* x, const float* y, float* out, std::ptrdiff_t n, float scale)
{
#if EXACTPOW_AVX2
    if (processorHasIt()) {
        powRowAvx2<false>(nullptr, nullptr, x, y, out, n, scale);
        return;
    }
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i)
        out[i] = std::pow(x[i], y[i]) * scale;
}

KnownBases::KnownBases(const float* bases, int count)
{
    count = std::clamp(count, 0, 256);
    for (int i = 0; i < 256; ++i) {
        const float b = i < count ? bases[i] : 0.0f;
        values[i] = b;
        if (std::isnormal(b) && b > 0.0f)
            logs[i] = static_cast<double>(std::log2(static_cast<long double>(b)));
        else
            logs[i] = b == 0.0f && !std::signbit(b) ? -HUGE_VAL : std::numeric_limits<double>::quiet_NaN();
    }
}

const KnownBases& levelBases()
{
    static const KnownBases bases = [] {
        float b[256];
        for (int k = 0; k < 256; ++k)
            b[k] = static_cast<float>(k) / 255.0f;
        return KnownBases(b, 256);
    }();
    return bases;
}

void powRow(const KnownBases& bases, const uint8_t* which, const float* y, float* out, std::ptrdiff_t n, float scale)
{
#if EXACTPOW_AVX2
    if (processorHasIt()) {
        powRowAvx2<true>(&bases, which, nullptr, y, out, n, scale);
        return;
    }
#endif
    for (std::ptrdiff_t i = 0; i < n; ++i)
        out[i] = std::pow(bases.base(which[i]), y[i]) * scale;
}

} // namespace exactpow
