#include "mods/styles/ValueNoise.h"

#include <cmath>
#include <cstdint>

#include "mods/styles/LegacySupport.h"

namespace {

struct CosineTable {
    float values[1000];
    CosineTable()
    {
        for (int i = 0; i < 1000; ++i) {
            const float p = static_cast<float>(i) * 0.001f;
            values[i] = static_cast<float>(std::cos(static_cast<double>(p) * 3.1415927));
        }
    }
};

// The hashed value of a lattice point, in (-1, 1]. Unsigned arithmetic wraps as the
// pattern needs without the undefined overflow of signed ints.
inline float latticeValue(int32_t i, int32_t j)
{
    uint32_t n = static_cast<uint32_t>(i) + 2939u * static_cast<uint32_t>(j);
    n = (n << 13) ^ n;
    const uint32_t h = (n * (n * n * 60493u + 19990303u) - 771171059u) & 0x7fffffffu;
    return 1.0f - static_cast<float>(h) * 9.31322574615478515625e-10f; // 2^-30
}

// The cosine blend weight of a fraction in 0..1 (NaN counts as 0).
inline float blendWeight(const float* table, float f)
{
    const float c = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    const int k = static_cast<int>(static_cast<double>(c) * 999.9);
    return (1.0f - table[k]) * 0.5f;
}

} // namespace

const float* cosineTable()
{
    static const CosineTable table;
    return table.values;
}

float valueNoise2D(float x, float y)
{
    const float* table = cosineTable();
    const int32_t ix = legacy::truncToInt(x);
    const int32_t iy = legacy::truncToInt(y);
    const float wx = blendWeight(table, x - static_cast<float>(ix));
    const float wy = blendWeight(table, y - static_cast<float>(iy));
    const float v00 = latticeValue(ix, iy);
    const float v10 = latticeValue(ix + 1, iy);
    const float v01 = latticeValue(ix, iy + 1);
    const float v11 = latticeValue(ix + 1, iy + 1);
    return (1.0f - wy) * ((1.0f - wx) * v00 + wx * v10) + wy * ((1.0f - wx) * v01 + wx * v11);
}

float fractalNoise2D(float x, float y, int octaves, float lacunarity, float gain)
{
    if (octaves < 1)
        return 0.0f;
    x = std::fabs(x);
    y = std::fabs(y);
    float sum = 0.0f;
    float total = 0.0f;
    for (int k = 0; k < octaves; ++k) {
        const float frequency = std::pow(lacunarity, static_cast<float>(k));
        const float weight = std::pow(gain, static_cast<float>(k));
        sum += valueNoise2D(x * frequency, y * frequency) * weight;
        total += weight;
    }
    const float s = sum / total;
    return s > 0.0f ? std::pow(s, 1.35f) : -std::pow(-s, 1.35f);
}
