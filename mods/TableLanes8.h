#pragma once
// Each of eight lanes' entry of a float table and the entry after it, for rows built for AVX2.

#include <immintrin.h>

#include <cstdint>

namespace lanes {

// table[index] and table[index + 1] of eight lanes: the two entries of a lane come in one
// 64-bit load, and the indices leave the register two lanes at a time as one 64-bit number
// (half the moves of one lane at a time; both measured faster than gathers).
struct TablePairs8 {
    __m256 at, next;
};

__attribute__((target("avx2"))) inline TablePairs8 tablePairs8(const float* table, __m256i index)
{
    const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
    // Lanes 2k and 2k + 1 in the low and high halves of pair k.
    const uint64_t pairs[4] = {uint64_t(_mm_cvtsi128_si64(low)), uint64_t(_mm_extract_epi64(low, 1)),
                               uint64_t(_mm_cvtsi128_si64(high)), uint64_t(_mm_extract_epi64(high, 1))};
    // (entry, next entry) of both lanes of a pair in one register.
    const auto two = [table](uint64_t pair) {
        const __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + uint32_t(pair))));
        return _mm_loadh_pi(first, reinterpret_cast<const __m64*>(table + (pair >> 32)));
    };
    // Lanes 0, 1 | 4, 5 and 2, 3 | 6, 7, each half of a register the four-lane form.
    const __m256 front = _mm256_insertf128_ps(_mm256_castps128_ps256(two(pairs[0])), two(pairs[2]), 1);
    const __m256 back = _mm256_insertf128_ps(_mm256_castps128_ps256(two(pairs[1])), two(pairs[3]), 1);
    return {_mm256_shuffle_ps(front, back, _MM_SHUFFLE(2, 0, 2, 0)), _mm256_shuffle_ps(front, back, _MM_SHUFFLE(3, 1, 3, 1))};
}

} // namespace lanes
