// Disc averages from running sums. For each row offset j of a disc, the cells with full
// weight form one span |i| <= a_j and the soft cells of the rim the cells a_j < |i| <= b_j;
// both bounds are found with the very comparisons of the direct sum, so every cell keeps the
// weight the direct sum gives it. A span costs one subtraction of running sums, a rim cell
// one multiply-add: about 2l + 1 spans and 2 pi l rim cells per pixel instead of (2l + 1)².

#include "dunmarrow_std_core/graphics/DiscAverage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <memory>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "platform/Parallel.h"

namespace {

// Distances are tabulated up to this half-width (4 MB); larger discs compute theirs.
constexpr int kLargestTabulatedHalf = 1023;

inline float cellDistance(int i, int j)
{
    const float di = float(i), dj = float(j);
    return std::sqrt(di * di + dj * dj);
}

inline int clampedIndex(int v, int size)
{
    return v < 0 ? 0 : (v >= size ? size - 1 : v);
}

// Moves a (the last full cell of row j, -1 for none) and b (the last cell of weight above 0,
// at least a) from any earlier value to their values for the disc, within 0..half.
template <typename Distance>
inline void settleRow(const DiscProfile& disc, int j, Distance&& q, int& a, int& b)
{
    a = std::min(std::max(a, -1), disc.half);
    while (a < disc.half && q(a + 1, j) < disc.inner)
        ++a;
    while (a >= 0 && !(q(a, j) < disc.inner))
        --a;
    b = std::min(std::max(b, a), disc.half);
    while (b < disc.half && q(b + 1, j) < disc.outer)
        ++b;
    while (b > a && !(q(b, j) < disc.outer))
        --b;
}

} // namespace

DiscProfile discAverageProfile(float radius)
{
    if (!(radius > 0.0f))
        radius = 0.0f;
    DiscProfile disc;
    disc.inner = radius;
    disc.outer = radius + 1.0f;
    disc.half = int(std::ceil(std::min(radius, 1073741824.0f)));
    return disc;
}

template <typename T>
DiscAverage<T>::DiscAverage(const ImageBuffer<T>& image, float maxRadius) : source(image)
{
    if (!image.data || image.width <= 0 || image.height <= 0 || image.fPixelWidth <= 0)
        return;
    channels = std::min(image.fPixelWidth, 3);
    const int w = image.width;
    const int ch = image.fPixelWidth;
    const int n = channels;
    prefixStride = (size_t(w) + 1) * size_t(n);
    // An image's buffer: one a render of the same size released before is used again.
    prefix.resize(int(std::min(prefixStride, size_t(INT_MAX))), image.height, 1);
    if (prefix.sampleCount() != prefixStride * size_t(image.height))
        throw std::bad_alloc(); // wider than an image row can be
    double* base = prefix.data;
    const size_t stride = prefixStride;
    auto sumRow = [&, base, stride](int y) {
        double* p = base + size_t(y) * stride;
        const T* s = image.row(y);
        for (int k = 0; k < n; ++k)
            p[k] = 0.0;
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < n; ++k)
                p[size_t(x + 1) * size_t(n) + size_t(k)] =
                    p[size_t(x) * size_t(n) + size_t(k)] + double(s[size_t(x) * size_t(ch) + size_t(k)]);
    };
    if (image.height == 1)
        sumRow(0);
    else
        platform::parallelFor(0, image.height, sumRow);

    const DiscProfile largest = discAverageProfile(maxRadius);
    tableHalf = std::min(largest.half, kLargestTabulatedHalf);
    const size_t side = size_t(tableHalf) + 1;
    distances.resize(side * side);
    for (int j = 0; j <= tableHalf; ++j)
        for (int i = 0; i <= tableHalf; ++i)
            distances[size_t(j) * side + size_t(i)] = cellDistance(i, j);
}

template <typename T>
float DiscAverage<T>::distance(int i, int j) const
{
    if (i <= tableHalf && j <= tableHalf)
        return distances[size_t(j) * (size_t(tableHalf) + 1) + size_t(i)];
    return cellDistance(i, j);
}

template <typename T>
void DiscAverage<T>::at(int x, int y, float radius, T* target) const
{
    if (channels == 0 || x < 0 || y < 0 || x >= source.width || y >= source.height)
        return;
    const DiscProfile disc = discAverageProfile(radius);
    switch (channels) {
    case 1: averageAt<1>(x, y, disc, target); break;
    case 2: averageAt<2>(x, y, disc, target); break;
    default: averageAt<3>(x, y, disc, target); break;
    }
}

template <typename T>
template <int N>
void DiscAverage<T>::averageAt(int x, int y, const DiscProfile& disc, T* target) const
{
    // Each thread keeps the bounds of its last disc: the next pixel's radius is mostly close
    // to it, so each bound moves by a cell or none.
    // When the disc only grew (or only shrank) since then, its bounds can only have moved
    // out (or in), which halves the comparisons.
    static thread_local std::vector<int> fullTo, softTo;
    static thread_local DiscProfile settled{0.0f, 0.0f, -1}; // rows 0 .. settled.half hold its bounds
    const int half = disc.half;
    if (fullTo.size() < size_t(half) + 1) {
        fullTo.resize(size_t(half) + 1, -1);
        softTo.resize(size_t(half) + 1, -1);
    }
    const bool grew = disc.inner >= settled.inner && disc.outer >= settled.outer;
    const bool shrank = disc.inner <= settled.inner && disc.outer <= settled.outer;
    const int knownRows = std::min(settled.half, half);
    int settledTo = -1;
    const int w = source.width, h = source.height;
    const size_t ch = size_t(source.fPixelWidth);
    const bool tabulated = half <= tableHalf;
    const size_t side = size_t(tableHalf) + 1;
    const float* table = distances.data();
    auto q = [&](int i, int j) { return tabulated ? table[size_t(j) * side + size_t(i)] : cellDistance(i, j); };
    const bool inside = x - half >= 0 && x + half < w;

    // The sum of one row's span [x - a, x + a]; beyond an edge the edge pixel repeats, so
    // the row's running sum grows linearly there.
    auto span = [&](const double* p, const T* s, int a, int k) {
        if (inside)
            return p[size_t(x + a + 1) * N + size_t(k)] - p[size_t(x - a) * N + size_t(k)];
        const int c0 = x - a, c1 = x + a + 1;
        const double hi = c1 > w ? p[size_t(w) * N + size_t(k)] + double(c1 - w) * double(s[size_t(w - 1) * ch + size_t(k)])
                                 : p[size_t(c1) * N + size_t(k)];
        const double lo = c0 < 0 ? double(c0) * double(s[k]) : p[size_t(c0) * N + size_t(k)];
        return hi - lo;
    };
    auto column = [&](int c) { return size_t(inside ? c : clampedIndex(c, w)) * ch; };

    double spans[N] = {};
    float rim[N] = {};
    double weight = 0.0;
    for (int j = 0; j <= half; ++j) {
        int& a = fullTo[size_t(j)];
        int& b = softTo[size_t(j)];
        if (j <= knownRows && grew) {
            while (a < half && q(a + 1, j) < disc.inner)
                ++a;
            b = std::max(b, a);
            while (b < half && q(b + 1, j) < disc.outer)
                ++b;
        } else if (j <= knownRows && shrank) {
            a = std::min(a, half);
            while (a >= 0 && !(q(a, j) < disc.inner))
                --a;
            b = std::min(b, half);
            while (b > a && !(q(b, j) < disc.outer))
                --b;
        } else {
            settleRow(disc, j, q, a, b);
        }
        settledTo = j;
        if (b < 0)
            break; // rows further out have no cell of weight either
        const int up = clampedIndex(y - j, h), down = clampedIndex(y + j, h);
        const double* pu = prefix.data + size_t(up) * prefixStride;
        const double* pd = prefix.data + size_t(down) * prefixStride;
        const T* su = source.row(up);
        const T* sd = source.row(down);
        const bool two = j > 0;
        double rowWeight = 0.0;
        if (a >= 0) {
            rowWeight = double(2 * a + 1);
            for (int k = 0; k < N; ++k)
                spans[k] += two ? span(pu, su, a, k) + span(pd, sd, a, k) : span(pu, su, a, k);
        }
        for (int i = a + 1; i <= b; ++i) {
            const float cw = disc.outer - q(i, j);
            const size_t r = column(x + i);
            if (i == 0) {
                rowWeight += double(cw);
                for (int k = 0; k < N; ++k)
                    rim[k] += cw * (two ? float(su[r + size_t(k)]) + float(sd[r + size_t(k)]) : float(su[r + size_t(k)]));
                continue;
            }
            rowWeight += 2.0 * double(cw);
            const size_t l = column(x - i);
            for (int k = 0; k < N; ++k) {
                const float v = float(su[r + size_t(k)]) + float(su[l + size_t(k)]);
                rim[k] += cw * (two ? v + (float(sd[r + size_t(k)]) + float(sd[l + size_t(k)])) : v);
            }
        }
        weight += two ? 2.0 * rowWeight : rowWeight;
    }
    settled = disc;
    settled.half = settledTo;
    for (int k = 0; k < N; ++k) {
        storeSample(target[k], float((spans[k] + double(rim[k])) / weight));
        storeSample(target[k], clampSample(static_cast<float>(target[k])));
    }
}

// ---- The whole-image disc blur ----

namespace {

// Output columns and rows of one task: the rows of running sums a task reads (2 half + 1
// of them, half + 64 + half columns wide) stay in the core's cache from row to row.
constexpr int kStripColumns = 64;
constexpr int kBandRows = 128;
// Output columns summed at once, their sums held in registers over every span and rim cell.
constexpr int kChunk = 16;
// Output rows summed at once: each source row is read that many times while it is in the
// nearest cache.
constexpr int kRows = 2;

struct RimCell {
    int j;    // row offset, >= 0
    int i;    // column offset, >= 0
    float w;  // its weight
};

struct DiscKernel {
    int half = 0;
    std::vector<int> full; // j = 0 .. half: full cells |i| <= full[j] (-1 none)
    // The rim cells with i, j >= 0, by how many of (±i, ±j) are distinct: four, two in
    // row 0 (j = 0), two in column 0 (i = 0), and the centre.
    std::vector<RimCell> rimFour, rimRow, rimColumn, rimCentre;
    double weight = 0.0; // all cells of the disc
};

DiscKernel discKernel(const DiscProfile& disc)
{
    DiscKernel kernel;
    kernel.half = disc.half;
    kernel.full.resize(size_t(disc.half) + 1);
    int a = disc.half, b = disc.half;
    for (int j = 0; j <= disc.half; ++j) {
        settleRow(disc, j, cellDistance, a, b);
        kernel.full[size_t(j)] = a;
        double rowWeight = a >= 0 ? double(2 * a + 1) : 0.0;
        for (int i = a + 1; i <= b; ++i) {
            const float cw = disc.outer - cellDistance(i, j);
            const RimCell cell{j, i, cw};
            (j > 0 ? (i > 0 ? kernel.rimFour : kernel.rimColumn) : (i > 0 ? kernel.rimRow : kernel.rimCentre))
                .push_back(cell);
            rowWeight += i == 0 ? double(cw) : 2.0 * double(cw);
        }
        kernel.weight += j == 0 ? rowWeight : 2.0 * rowWeight;
    }
    return kernel;
}

// One channel of the image as float rows widened by `left` columns before and `right` after,
// which repeat the edge pixels, and each widened row's running sums. Indexed by image column:
// samplesOf(y)[x] for -left <= x < width + right, sumsOf(y)[x] the sum of the columns from
// -left up to x - 1, for -left <= x <= width + right.
struct ChannelPlanes {
    ImageBuffer<float> samples{0, 0, 1}; // samplesStride() x height
    ImageBuffer<double> sums{0, 0, 1};   // samplesStride() + 1 x height
    int width = 0, height = 0, left = 0, right = 0;
    size_t samplesStride() const { return size_t(left) + size_t(width) + size_t(right); }
    const float* samplesOf(int y) const { return samples.data + size_t(y) * samplesStride() + size_t(left); }
    const double* sumsOf(int y) const { return sums.data + size_t(y) * (samplesStride() + 1) + size_t(left); }
};

// The rows a disc centred on row y reads, edges repeated: up[j] is row y - j, down[j] y + j.
struct DiscRows {
    std::vector<const double*> sumsUp, sumsDown;
    std::vector<const float*> samplesUp, samplesDown;
};

void rowsAround(const ChannelPlanes& planes, int y, int half, DiscRows& rows)
{
    rows.sumsUp.resize(size_t(half) + 1);
    rows.sumsDown.resize(size_t(half) + 1);
    rows.samplesUp.resize(size_t(half) + 1);
    rows.samplesDown.resize(size_t(half) + 1);
    for (int j = 0; j <= half; ++j) {
        const int up = clampedIndex(y - j, planes.height), down = clampedIndex(y + j, planes.height);
        rows.sumsUp[size_t(j)] = planes.sumsOf(up);
        rows.sumsDown[size_t(j)] = planes.sumsOf(down);
        rows.samplesUp[size_t(j)] = planes.samplesOf(up);
        rows.samplesDown[size_t(j)] = planes.samplesOf(down);
    }
}

// The unnormalised disc sums of kChunk columns from x on in R consecutive rows (rows[r] for
// row y + r), all of whose cells lie inside their rows: no edge handling. Two rows at once
// read each source row twice while it is in the nearest cache. Built twice below, for the
// machine's baseline and for AVX2: the wider registers hold the chunk's sums, and the same
// adds and multiplies in the same order give the same results bit for bit.
template <int R>
__attribute__((always_inline)) inline void interiorChunkBody(const DiscKernel& kernel, const DiscRows* rows, int x,
                                                             double* out, int outStride)
{
    double spans[R][kChunk] = {};
    float rim[R][kChunk] = {};
    {
        const int a = kernel.full[0];
        if (a >= 0)
            for (int r = 0; r < R; ++r) {
                const double* hi = rows[r].sumsUp[0] + (x + a + 1);
                const double* lo = rows[r].sumsUp[0] + (x - a);
                for (int u = 0; u < kChunk; ++u)
                    spans[r][u] += hi[u] - lo[u];
            }
    }
    for (int j = 1; j <= kernel.half; ++j) {
        const int a = kernel.full[size_t(j)];
        if (a < 0)
            break;
        for (int r = 0; r < R; ++r) {
            const double* uHi = rows[r].sumsUp[size_t(j)] + (x + a + 1);
            const double* uLo = rows[r].sumsUp[size_t(j)] + (x - a);
            const double* dHi = rows[r].sumsDown[size_t(j)] + (x + a + 1);
            const double* dLo = rows[r].sumsDown[size_t(j)] + (x - a);
            for (int u = 0; u < kChunk; ++u)
                spans[r][u] += (uHi[u] - uLo[u]) + (dHi[u] - dLo[u]);
        }
    }
    for (const RimCell& c : kernel.rimFour)
        for (int r = 0; r < R; ++r) {
            const float* up = rows[r].samplesUp[size_t(c.j)] + x;
            const float* down = rows[r].samplesDown[size_t(c.j)] + x;
            for (int u = 0; u < kChunk; ++u)
                rim[r][u] += c.w * ((up[u + c.i] + up[u - c.i]) + (down[u + c.i] + down[u - c.i]));
        }
    for (const RimCell& c : kernel.rimRow)
        for (int r = 0; r < R; ++r) {
            const float* row = rows[r].samplesUp[0] + x;
            for (int u = 0; u < kChunk; ++u)
                rim[r][u] += c.w * (row[u + c.i] + row[u - c.i]);
        }
    for (const RimCell& c : kernel.rimColumn)
        for (int r = 0; r < R; ++r) {
            const float* up = rows[r].samplesUp[size_t(c.j)] + x;
            const float* down = rows[r].samplesDown[size_t(c.j)] + x;
            for (int u = 0; u < kChunk; ++u)
                rim[r][u] += c.w * (up[u] + down[u]);
        }
    for (const RimCell& c : kernel.rimCentre)
        for (int r = 0; r < R; ++r) {
            const float* row = rows[r].samplesUp[0] + x;
            for (int u = 0; u < kChunk; ++u)
                rim[r][u] += c.w * row[u];
        }
    for (int r = 0; r < R; ++r)
        for (int u = 0; u < kChunk; ++u)
            out[r * outStride + u] = spans[r][u] + double(rim[r][u]);
}

template <int R>
void interiorChunkBaseline(const DiscKernel& kernel, const DiscRows* rows, int x, double* out, int outStride)
{
    interiorChunkBody<R>(kernel, rows, x, out, outStride);
}

template <int R>
__attribute__((target("avx2"))) void interiorChunkAvx2(const DiscKernel& kernel, const DiscRows* rows, int x,
                                                        double* out, int outStride)
{
    interiorChunkBody<R>(kernel, rows, x, out, outStride);
}

typedef void (*InteriorChunk)(const DiscKernel&, const DiscRows*, int, double*, int);

template <int R>
InteriorChunk interiorChunk()
{
    static const InteriorChunk chosen =
        __builtin_cpu_supports("avx2") ? interiorChunkAvx2<R> : interiorChunkBaseline<R>;
    return chosen;
}

template <typename T>
void buildPlanes(const ImageBuffer<T>& image, int channel, ChannelPlanes& planes)
{
    const int w = image.width;
    const size_t step = size_t(image.fPixelWidth);
    auto body = [&](int y) {
        const T* in = image.row(y) + size_t(channel);
        float* s = planes.samples.data + size_t(y) * planes.samplesStride();
        double* p = planes.sums.data + size_t(y) * (planes.samplesStride() + 1);
        const int n = int(planes.samplesStride());
        p[0] = 0.0;
        for (int c = 0; c < n; ++c) {
            const int x = std::min(std::max(c - planes.left, 0), w - 1);
            s[c] = float(in[size_t(x) * step]);
            p[c + 1] = p[c] + double(s[c]);
        }
    };
    if (image.height == 1)
        body(0);
    else
        platform::parallelFor(0, image.height, body);
}

} // namespace

template <typename T>
void discBlur(ImageBuffer<T>& image, float radius, int half, float amount)
{
    const int w = image.width, h = image.height, ch = image.fPixelWidth;
    if (!image.data || w <= 0 || h <= 0 || ch <= 0 || half < 0)
        return;
    DiscProfile profile;
    profile.inner = radius - 1.0f;
    profile.outer = radius;
    profile.half = half;
    const DiscKernel kernel = discKernel(profile);
    if (!(kernel.weight > 0.0))
        return;
    const double inverseWeight = 1.0 / kernel.weight;
    const float keep = 1.0f - amount;

    // One channel at a time: its planes are made from the image before any of that channel
    // is written, and every task writes only its own block of that channel, reading the
    // unblurred value of each sample it writes from the planes.
    ChannelPlanes planes;
    planes.width = w;
    planes.height = h;
    // Wide enough that every chunk's disc, the last strip's whole chunks included, lies
    // inside the widened rows.
    planes.left = half;
    planes.right = half + kStripColumns;
    // Images' buffers: ones a blur of the same size released before are used again.
    if (planes.samplesStride() + 1 > size_t(INT_MAX))
        throw std::bad_alloc(); // wider than an image row can be
    planes.samples.resize(int(planes.samplesStride()), h, 1);
    planes.sums.resize(int(planes.samplesStride() + 1), h, 1);
    const int strips = (w + kStripColumns - 1) / kStripColumns;
    const int bands = (h + kBandRows - 1) / kBandRows;
    const InteriorChunk chunkOf[2] = {interiorChunk<1>(), interiorChunk<kRows>()};
    for (int channel = 0; channel < ch; ++channel) {
        buildPlanes(image, channel, planes);
        auto task = [&](int t) {
            static thread_local DiscRows rows[kRows];
            const int x0 = (t % strips) * kStripColumns, y0 = (t / strips) * kBandRows;
            const int x1 = std::min(w, x0 + kStripColumns), y1 = std::min(h, y0 + kBandRows);
            double sums[kRows][kStripColumns];
            for (int y = y0; y < y1; y += kRows) {
                const int count = std::min(kRows, y1 - y);
                for (int r = 0; r < count; ++r)
                    rowsAround(planes, y + r, half, rows[r]);
                for (int x = x0; x < x1; x += kChunk)
                    if (count == kRows)
                        chunkOf[1](kernel, rows, x, sums[0] + (x - x0), kStripColumns);
                    else
                        for (int r = 0; r < count; ++r)
                            chunkOf[0](kernel, rows + r, x, sums[r] + (x - x0), kStripColumns);
                for (int r = 0; r < count; ++r) {
                    const float* original = planes.samplesOf(y + r);
                    T* out = image.row(y + r) + size_t(channel);
                    for (int x = x0; x < x1; ++x) {
                        T disc; // stored (8-bit: truncated) before the mix, as a convolved image holds it
                    storeSample(disc, float(sums[r][x - x0] * inverseWeight));
                        const float mixed = float(disc) * amount + original[x] * keep;
                        storeSample(out[size_t(x) * size_t(ch)], clampSample(mixed));
                    }
                }
            }
        };
        if (strips * bands == 1)
            task(0);
        else
            platform::parallelFor(0, strips * bands, task);
    }
}

template class DiscAverage<uint8_t>;
template class DiscAverage<float>;
template void discBlur(ImageBuffer<uint8_t>&, float, int, float);
template void discBlur(ImageBuffer<float>&, float, int, float);
