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

} // namespace

const float* cosineTable()
{
    static const CosineTable table;
    return table.values;
}

ValueNoiseRow::ValueNoiseRow(float y) : table(cosineTable())
{
    iy = legacy::truncToInt(y);
    wy = blendWeight(table, y - static_cast<float>(iy));
    fill(0);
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
    return blendLattice(wx, wy, v00, v10, v01, v11);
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
