/*
 * Holds exactCube to the bits of std::pow(v, 3), first over every float from 0 to 2 in parallel,
 * then over chosen signed, tiny, huge and non-finite values.
 */
#include "mods/styles/ExactPow.h"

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

// Every float from 0 to 1, where the S-curves take their cubes, and a stretch beyond.
TEST(ExactPow, CubeOfEveryFloatUpToOneIsStdPowBitForBit)
{
    constexpr uint32_t last = 0x40000000u; // the bits of 2.0f, the last value checked
    constexpr uint32_t chunk = 1u << 20;
    std::atomic<uint32_t> wrong{0}, firstWrong{0};
    // Non-negative floats sort as their bits do, so counting bits visits each one. That makes 1024
    // full chunks and a last one holding only 2.0.
    platform::parallelFor(0, int(last / chunk) + 1, [&](int c) {
        const uint32_t from = uint32_t(c) * chunk;
        for (uint32_t b = from; b < from + chunk && b <= last; ++b) {
            const float v = fromBits(b);
            // Only the thread that raises the count from 0 stores its value: the first found, not
            // necessarily the smallest.
            if (bitsOf(exactCube(v)) != bitsOf(std::pow(v, 3.0f)) && wrong.fetch_add(1) == 0)
                firstWrong = b;
        }
    });
    EXPECT_EQ(wrong.load(), 0u) << "first at " << fromBits(firstWrong.load());
}

TEST(ExactPow, CubeOfAwkwardValuesIsStdPow)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f,   -0.0f,  1e-45f, 1e-40f, -1e-40f, 9.094947e-13f, 1.0f, -1.0f, -0.5f,
                            1e12f,  1e13f,  3e38f,  inf,    -inf,    std::nanf(""), 0.5f, 1.0000001f, 7.0f};
    for (const float v : values) {
        const float expected = std::pow(v, 3.0f);
        // A NaN's payload may differ, so its bits aren't compared.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(exactCube(v))) << v;
        else
            EXPECT_EQ(bitsOf(exactCube(v)), bitsOf(expected)) << v;
    }
}

} // namespace
