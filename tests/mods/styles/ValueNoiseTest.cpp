/*
 * Checks a cosine-blended 2D lattice noise and its multi-octave sum against values worked out in
 * the test itself. referenceLattice() gives the expected value at whole coordinates, the blend
 * test mixes two of those with a weight from cosineTable(), and the fractal test rebuilds its sum
 * from valueNoise2D(). The last test asks only that non-finite and huge coordinates give a result
 * from -1 to 1.
 */
#include "mods/styles/ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The lattice hash written out in 64-bit arithmetic and masked, as a reference.
float referenceLattice(int64_t i, int64_t j)
{
    // The masks reproduce 32-bit wraparound without signed overflow. The last one keeps 31 bits,
    // so the result runs from 1 down to -1.
    uint64_t n = uint64_t(i + 2939 * j) & 0xffffffffu;
    n = ((n << 13) ^ n) & 0xffffffffu;
    const uint64_t h = (n * ((n * n * 60493u + 19990303u) & 0xffffffffu) - 771171059u) & 0x7fffffffu;
    return 1.0f - float(h) * std::ldexp(1.0f, -30);
}

TEST(ValueNoise, OriginIsTheMaskedLatticeValue)
{
    // At the origin n is 0, so h is -771171059 masked to 31 bits: 2147483648 - 771171059 =
    // 1376312589.
    const float expected = 1.0f - float(1376312589) * std::ldexp(1.0f, -30);
    EXPECT_EQ(valueNoise2D(0.0f, 0.0f), expected);
    EXPECT_NEAR(expected, -0.28179f, 1e-5f);
}

TEST(ValueNoise, IntegerInputsGiveLatticeValuesExactly)
{
    const int points[][2] = {{0, 0}, {1, 0}, {0, 1}, {7, 3}, {123, 4567}, {10000, 10000}, {65535, 2}};
    for (const auto& p : points)
        EXPECT_EQ(valueNoise2D(float(p[0]), float(p[1])), referenceLattice(p[0], p[1])) << p[0] << "," << p[1];
}

TEST(ValueNoise, BlendsBetweenLatticeValuesAndStaysInRange)
{
    // Halfway between two lattice points the cosine weight is (1 - cos(0.4995 pi)) / 2.
    const float t = cosineTable()[499];
    const float w = (1.0f - t) * 0.5f;
    // y is whole, so the vertical weight is 0 and two lattice values are enough.
    const float a = referenceLattice(3, 5), b = referenceLattice(4, 5);
    EXPECT_FLOAT_EQ(valueNoise2D(3.5f, 5.0f), (1.0f - w) * a + w * b);
    for (int i = 0; i < 2000; ++i) {
        const float v = valueNoise2D(float(i) * 0.37f, float(i) * 0.11f + 9.0f);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(ValueNoise, CosineTableIsBuiltOnceWithItsValues)
{
    const float* table = cosineTable();
    EXPECT_EQ(table, cosineTable());
    EXPECT_EQ(table[0], 1.0f);
    EXPECT_EQ(table[500], float(std::cos(double(500 * 0.001f) * 3.1415927)));
    EXPECT_NEAR(table[999], -1.0f, 1e-4f);
    // Threads asking at once all get the one table.
    std::vector<const float*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = cosineTable(); });
    for (std::thread& t : threads)
        t.join();
    for (const float* p : seen)
        EXPECT_EQ(p, table);
}

TEST(ValueNoise, FractalNoiseIsTheSignedPowerOfTheWeightedMean)
{
    for (const float x : {0.0f, 1.25f, 17.5f, -40.75f}) {
        const float y = 3.0f + x;
        float sum = 0.0f, total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float f = std::pow(1.137f, float(k)), w = std::pow(0.7f, float(k));
            sum += valueNoise2D(std::fabs(x) * f, std::fabs(y) * f) * w;
            total += w;
        }
        const float s = sum / total;
        // pow() of a negative base with a fractional exponent is NaN, so the sign is taken out
        // first: -0.5 gives about -0.392.
        const float expected = s > 0.0f ? std::pow(s, 1.35f) : -std::pow(-s, 1.35f);
        EXPECT_FLOAT_EQ(fractalNoise2D(x, y, 4, 1.137f, 0.7f), expected) << x;
    }
    // With no octaves the weights sum to 0, and the result must be 0 rather than the NaN of 0 / 0.
    EXPECT_EQ(fractalNoise2D(1.0f, 2.0f, 0, 2.0f, 0.5f), 0.0f);
}

TEST(ValueNoise, AnyFloatGivesAValueInRange)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    for (const float x : {nan, inf, -inf, 3e38f, -3e38f, 2147483648.0f, -1.5f})
        for (const float y : {nan, 0.0f, 1e20f}) {
            const float v = valueNoise2D(x, y);
            // NaN fails both comparisons, so it is caught as well.
            EXPECT_TRUE(v >= -1.0f && v <= 1.0f) << x << "," << y << " gives " << v;
            const float f = fractalNoise2D(x, y, 4, 1.137f, 0.7f);
            EXPECT_TRUE(f >= -1.0f && f <= 1.0f) << x << "," << y << " gives " << f;
        }
}

} // namespace
