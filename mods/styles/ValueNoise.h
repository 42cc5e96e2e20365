#pragma once
// Procedural 2-D value noise: a lattice hash with cosine interpolation over one shared
// cosine table, and its octave sum. The legacy grain (Noise) and Discolor read it; the same
// inputs give the same values on every thread and every call, so tiles of a picture agree.

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "mods/styles/LegacySupport.h"

// The hashed value of a lattice point, in (-1, 1]. Unsigned arithmetic wraps as the
// pattern needs without the undefined overflow of signed ints.
inline float latticeValue(int32_t i, int32_t j)
{
    uint32_t n = static_cast<uint32_t>(i) + 2939u * static_cast<uint32_t>(j);
    n = (n << 13) ^ n;
    const uint32_t h = (n * (n * n * 60493u + 19990303u) - 771171059u) & 0x7fffffffu;
    return 1.0f - static_cast<float>(h) * 9.31322574615478515625e-10f; // 2^-30
}

// The cosine blend weight of a fraction in 0..1 (NaN counts as 0), from the cosine table.
inline float blendWeight(const float* table, float f)
{
    const float c = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    const int k = static_cast<int>(static_cast<double>(c) * 999.9);
    return (1.0f - table[k]) * 0.5f;
}

// The blend of the four lattice values around a point by its weights wx, wy.
inline float blendLattice(float wx, float wy, float v00, float v10, float v01, float v11)
{
    return (1.0f - wy) * ((1.0f - wx) * v00 + wx * v10) + wy * ((1.0f - wx) * v01 + wx * v11);
}

// The 1000 cosines cos(i x 0.001 x pi) of the interpolation, built once on the first call
// (thread-safe); renders that run rows in parallel call it before their loop.
const float* cosineTable();

// valueNoise2D(x, y) along one row, y fixed: the row's lattice cell and weight down the
// image are found once, and the four hashed corners are kept while x stays in one cell, so a
// row of slow noise hashes a few times instead of four times a pixel. at(x) has the bits of
// valueNoise2D(x, y); cosineTable() must be complete before rows are made on several threads.
class ValueNoiseRow {
public:
    explicit ValueNoiseRow(float y);
    float at(float x)
    {
        const int32_t ix = legacy::truncToInt(x);
        const float wx = blendWeight(table, x - static_cast<float>(ix));
        if (ix != cornerX)
            fill(ix);
        return blendLattice(wx, wy, v00, v10, v01, v11);
    }

private:
    void fill(int32_t ix)
    {
        cornerX = ix;
        v00 = latticeValue(ix, iy);
        v10 = latticeValue(ix + 1, iy);
        v01 = latticeValue(ix, iy + 1);
        v11 = latticeValue(ix + 1, iy + 1);
    }
    const float* table;
    int32_t iy;
    float wy;
    int32_t cornerX;
    float v00, v10, v01, v11;
};

// The lattice cells and blend weights of one octave of valueNoise2D along a row of points,
// made once per render: the cell and weight of point x follow from its X alone.
class LatticeColumns {
public:
    explicit LatticeColumns(int width);
    // Point x lies at X; set every point before the first line is blended.
    void set(int x, float X)
    {
        const int32_t i = legacy::truncToInt(X);
        cells[size_t(x)] = i;
        weights[size_t(x)] = blendWeight(table, X - static_cast<float>(i));
    }
    int width() const { return int(cells.size()); }
    // line[x] = (1 - wx) v(i, j) + wx v(i + 1, j), the blend along x of lattice row j, as
    // blendLattice takes it.
    void blendAlong(int32_t j, float* line) const;

private:
    const float* table;
    std::vector<int32_t> cells;
    std::vector<float> weights;
};

// For one octave and a block of rows: the blends along x of the two lattice rows around the
// current row, kept while the rows stay between them, so valueNoise2D(X, Y) of every point of
// a row is (1 - wy) top[x] + wy bottom[x] with its bits.
class LatticeLines {
public:
    explicit LatticeLines(const LatticeColumns& columns);
    // The lines of lattice rows j (top) and j + 1 (bottom); a step of one row reuses a line.
    void hold(int32_t j);
    const float* top() const { return line(topSlot); }
    const float* bottom() const { return line(1 - topSlot); }

private:
    float* line(int slot) { return lines.data() + size_t(slot) * size_t(columns.width()); }
    const float* line(int slot) const { return lines.data() + size_t(slot) * size_t(columns.width()); }
    const LatticeColumns& columns;
    std::vector<float> lines;
    bool held = false;
    int32_t row = 0;
    int topSlot = 0;
};

// Noise in -1..1 for inputs of 0 or more: lattice values at integer points, cosine-blended
// in between.
float valueNoise2D(float x, float y);

// The fractal value noise (fractalValueNoise2D, its gain also called persistence): the
// weighted mean of octaves of valueNoise2D at |x|, |y| (frequency lacunarity^k, weight
// gain^k), raised to the power 1.35 keeping its sign. No octaves give 0.
float fractalNoise2D(float x, float y, int octaves, float lacunarity, float gain);

// The work space of the row blocks of one prepared render (lattice lines, row buffers,
// memos): a block borrows one for its rows and hands it back, so a render makes one per
// thread that runs its blocks rather than one per block, however small the blocks. What a
// work space keeps from an earlier block (the lattice rows it holds, a memo) is keyed by its
// inputs, so a block's values never depend on which blocks ran before it.
template <typename Scratch>
class ScratchPool {
public:
    // Scratch borrowed for one block; made by make() when none is free.
    class Lease {
    public:
        Lease(ScratchPool& pool, std::unique_ptr<Scratch> scratch) : pool(pool), scratch(std::move(scratch)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool.giveBack(std::move(scratch)); }
        Scratch& operator*() const { return *scratch; }
        Scratch* operator->() const { return scratch.get(); }

    private:
        ScratchPool& pool;
        std::unique_ptr<Scratch> scratch;
    };

    template <typename Make>
    Lease borrow(Make&& make)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                std::unique_ptr<Scratch> s = std::move(spare.back());
                spare.pop_back();
                return Lease(*this, std::move(s));
            }
        }
        return Lease(*this, make());
    }

private:
    void giveBack(std::unique_ptr<Scratch> s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        spare.push_back(std::move(s));
    }
    std::mutex mutex;
    std::vector<std::unique_ptr<Scratch>> spare;
};
