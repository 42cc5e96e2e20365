#include "mods/styles/LabCubeRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using tonetest::bitsOf;
using tonetest::fromBits;

// Every float from `first` up to (not including) `last`, compared bit for bit with powf; the
// count of differences, and the first one in `example`.
uint64_t differencesBetween(uint32_t first, uint32_t last, uint32_t& example)
{
    constexpr uint32_t kChunk = 1u << 16;
    const int chunks = int((uint64_t(last - first) + kChunk - 1) / kChunk);
    std::atomic<uint64_t> differences{0};
    std::atomic<uint32_t> firstExample{0xffffffffu};
    platform::parallelFor(0, chunks, [&](int k) {
        const uint32_t from = first + uint32_t(k) * kChunk;
        const uint32_t to = last - from > kChunk ? from + kChunk : last;
        uint64_t found = 0;
        for (uint32_t b = from; b < to; ++b) {
            const float t = fromBits(b);
            if (bitsOf(lab::cubeRoot(t)) != bitsOf(lab::cubeRootByPow(t))) {
                ++found;
                uint32_t seen = firstExample.load();
                while (b < seen && !firstExample.compare_exchange_weak(seen, b)) {
                }
            }
        }
        differences += found;
    });
    example = firstExample.load();
    return differences.load();
}

// Every float from `first` up to `last`, four at a time through the four-lane form (so each
// float sits in the lane of its place modulo 4), compared bit for bit with powf.
uint64_t laneDifferencesBetween(uint32_t first, uint32_t last, uint32_t& example)
{
    constexpr uint32_t kChunk = 1u << 16;
    const int chunks = int((uint64_t(last - first) + kChunk - 1) / kChunk);
    std::atomic<uint64_t> differences{0};
    std::atomic<uint32_t> firstExample{0xffffffffu};
    const lanes::Mask every{_mm_castsi128_ps(_mm_set1_epi32(-1))};
    platform::parallelFor(0, chunks, [&](int k) {
        const uint32_t from = first + uint32_t(k) * kChunk;
        const uint32_t to = last - from > kChunk ? from + kChunk : last;
        uint64_t found = 0;
        for (uint32_t b = from; b < to; b += 4) {
            alignas(16) float t[4], root[4];
            for (uint32_t i = 0; i < 4; ++i)
                t[i] = fromBits(b + i < to ? b + i : b);
            lab::cubeRoots(lanes::Float4::load(t), every).store(root);
            for (uint32_t i = 0; i < 4 && b + i < to; ++i)
                if (bitsOf(root[i]) != bitsOf(lab::cubeRootByPow(t[i]))) {
                    ++found;
                    uint32_t seen = firstExample.load();
                    while (b + i < seen && !firstExample.compare_exchange_weak(seen, b + i)) {
                    }
                }
        }
        differences += found;
    });
    example = firstExample.load();
    return differences.load();
}

// The fast form covers [2^-7, 4); every float there, and its edges, must give powf's bits.
TEST(LabCubeRoot, EveryFloatOfTheTabledRangeGivesThePowerFunctionsBits)
{
    uint32_t example = 0;
    const uint64_t n = differencesBetween(bitsOf(0.0078125f) - 4096, bitsOf(4.0f) + 4096, example);
    EXPECT_EQ(n, 0u) << "first at t = " << fromBits(example) << " (bits 0x" << std::hex << example << ")";
}

TEST(LabCubeRoot, EveryFloatOfTheTabledRangeGivesThePowerFunctionsBitsInEveryLane)
{
    uint32_t example = 0;
    // Started one float later than the test above, so that each float sits in another lane.
    const uint64_t n = laneDifferencesBetween(bitsOf(0.0078125f) - 4095, bitsOf(4.0f) + 4096, example);
    EXPECT_EQ(n, 0u) << "first at t = " << fromBits(example) << " (bits 0x" << std::hex << example << ")";
}

// Lanes not wanted give 0 whatever they hold; the wanted ones powf's bits, also where the
// library decides.
TEST(LabCubeRoot, OnlyTheWantedLanesAreComputed)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {0.5f, -1.0f, inf, std::nanf(""), 0.0f, 1.0521266f, 3.9999998f, 4.0f, 1e-40f, 0.0078125f,
                           0.008856f, 255.0f};
    const int n = int(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < n; ++i)
        for (int pattern = 0; pattern < 16; ++pattern) {
            alignas(16) float t[4], root[4];
            alignas(16) int wanted[4];
            for (int k = 0; k < 4; ++k) {
                t[k] = cases[(i + k * 5) % n];
                wanted[k] = (pattern >> k) & 1 ? -1 : 0;
            }
            const lanes::Mask mask{_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(wanted)))};
            lab::cubeRoots(lanes::Float4::load(t), mask).store(root);
            for (int k = 0; k < 4; ++k) {
                const float expected = wanted[k] ? lab::cubeRootByPow(t[k]) : 0.0f;
                EXPECT_EQ(bitsOf(root[k]), bitsOf(expected)) << "t = " << t[k] << " in lane " << k << ", pattern " << pattern;
            }
        }
}

// Outside the table the library decides; awkward inputs among them.
TEST(LabCubeRoot, AwkwardInputsGiveThePowerFunctionsBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.008856f, 0.0088560004f, 0.0078125f, 0.0078124995f,
                           3.9999998f, 4.0f, 1e-45f, 1e-40f, 1.1754942e-38f, 1.17549435e-38f, 3e38f, -3e38f,
                           inf, -inf, std::nanf(""), -std::nanf(""), 255.0f, 1000.0f, 1.0521266f, 0.5f};
    for (float t : cases) {
        const float fast = lab::cubeRoot(t), slow = lab::cubeRootByPow(t);
        EXPECT_EQ(bitsOf(fast), bitsOf(slow)) << "t = " << t;
    }
    // A spread of every exponent, both signs.
    for (uint32_t b = 0; b < 0xffffffffu - 999983u; b += 999983u) {
        const float t = fromBits(b);
        ASSERT_EQ(bitsOf(lab::cubeRoot(t)), bitsOf(lab::cubeRootByPow(t))) << "bits 0x" << std::hex << b;
    }
}

} // namespace
