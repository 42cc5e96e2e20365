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

namespace {

// The blend along x of lattice row j hashing both corners of every point, without branches,
// in a loop the compiler vectorises.
inline void blendPoints(const int32_t* cell, const float* w, int n, int32_t j, float* line)
{
    for (int x = 0; x < n; ++x)
        line[x] = (1.0f - w[x]) * latticeValue(cell[x], j) + w[x] * latticeValue(cell[x] + 1, j);
}

// The same built for AVX2: eight points at a time with a true 32-bit multiply, which SSE2
// lacks. The target enables no FMA, so each float operation still rounds on its own.
__attribute__((target("avx2"))) void blendPointsAvx2(const int32_t* cell, const float* w, int n, int32_t j,
                                                     float* line)
{
    blendPoints(cell, w, n, j, line);
}

// Chosen by a check of the processor at the first call (not by an ifunc, whose resolver
// would run before the sanitizers' runtime is ready).
void blendEveryPoint(const int32_t* cell, const float* w, int n, int32_t j, float* line)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        blendPointsAvx2(cell, w, n, j, line);
    else
        blendPoints(cell, w, n, j, line);
}

} // namespace

LatticeColumns::LatticeColumns(int width)
    : table(cosineTable()), cells(size_t(width > 0 ? width : 0)), weights(size_t(width > 0 ? width : 0))
{
}

void LatticeColumns::blendAlong(int32_t j, float* line) const
{
    const int n = width();
    if (n < 1)
        return;
    const int32_t* cell = cells.data();
    const float* w = weights.data();
    // Slow noise keeps a lattice cell for many points: hash once per cell. Fine noise changes
    // cell at nearly every point: hash every point, in a loop without branches that the
    // compiler vectorises.
    int changes = 0;
    for (int x = 1; x < n; ++x)
        changes += cell[x] != cell[x - 1];
    if (changes > n / 8) {
        blendEveryPoint(cell, w, n, j, line);
        return;
    }
    int32_t i = cell[0];
    float v0 = latticeValue(i, j), v1 = latticeValue(i + 1, j);
    for (int x = 0; x < n; ++x) {
        if (cell[x] != i) {
            i = cell[x];
            v0 = latticeValue(i, j);
            v1 = latticeValue(i + 1, j);
        }
        line[x] = (1.0f - w[x]) * v0 + w[x] * v1;
    }
}

LatticeLines::LatticeLines(const LatticeColumns& columns) : columns(columns), lines(size_t(columns.width()) * 2) {}

void LatticeLines::hold(int32_t j)
{
    if (held && row == j)
        return;
    if (held && int64_t(row) + 1 == int64_t(j)) {
        topSlot = 1 - topSlot;
        columns.blendAlong(j + 1, line(1 - topSlot));
    } else if (held && int64_t(row) - 1 == int64_t(j)) {
        topSlot = 1 - topSlot;
        columns.blendAlong(j, line(topSlot));
    } else {
        columns.blendAlong(j, line(topSlot));
        columns.blendAlong(j + 1, line(1 - topSlot));
    }
    held = true;
    row = j;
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
