#pragma once
// A per-pixel effect's render split in two: what it works out once per render, and the rows
// it then changes, in any order. The camera looks run several such effects over one row
// block after another, so the image passes through memory once rather than once per effect.

#include <cstdint>
#include <memory>
#include <utility>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ToneKernels.h"
#include "platform/Parallel.h"

struct ApplyContext;

// One render's prepared work: owns everything it reads (it outlives the effect that made
// it), and changes rows [first, last) of the image it was prepared for. Each pixel's result
// depends on that pixel alone, its place and the prepared values.
template <typename T>
class StageRows {
public:
    virtual ~StageRows() = default;
    virtual void run(ImageBuffer<T>& image, int first, int last) = 0;
};

// An effect whose render is prepared rows. Preparing reads the image's shape only, never its
// samples; null when the render leaves the image alone.
class RowStage {
public:
    // False where this effect's render is not prepared rows (a version that runs other effects).
    virtual bool rendersAsRows() const { return true; }
    virtual std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const = 0;
    virtual std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const = 0;

protected:
    ~RowStage() = default;
};

namespace tone {

// Rows through body(image, pixel, x, y), the body holding its own copy of what it reads.
template <typename T, typename Body>
class PixelRows final : public StageRows<T> {
public:
    explicit PixelRows(Body body) : body(std::move(body)) {}
    void run(ImageBuffer<T>& image, int first, int last) override
    {
        const int channels = image.fPixelWidth;
        const int width = image.width;
        for (int y = first; y < last; ++y) {
            T* p = image.row(y);
            for (int x = 0; x < width; ++x, p += channels)
                body(image, p, x, y);
        }
    }

private:
    Body body;
};

template <typename T, typename Body>
std::unique_ptr<StageRows<T>> pixelRows(Body body)
{
    return std::make_unique<PixelRows<T, Body>>(std::move(body));
}

// Rows through body(image, first, last).
template <typename T, typename Body>
class BlockRows final : public StageRows<T> {
public:
    explicit BlockRows(Body body) : body(std::move(body)) {}
    void run(ImageBuffer<T>& image, int first, int last) override { body(image, first, last); }

private:
    Body body;
};

template <typename T, typename Body>
std::unique_ptr<StageRows<T>> blockRows(Body body)
{
    return std::make_unique<BlockRows<T, Body>>(std::move(body));
}

// Sample c of every pixel of a float row through a per-sample map: four pixels at a time
// through lanes(Float4), the pixels left over through one(float). The two must give the
// same bits.
template <typename Lanes, typename One>
void channelInLanes(float* row, int width, int channels, int c, Lanes&& lanes, One&& one)
{
    float* p = row + c;
    const size_t step = size_t(channels);
    int x = 0;
    for (; x + 4 <= width; x += 4, p += 4 * step) {
        const lanes::Float4 in(_mm_setr_ps(p[0], p[step], p[2 * step], p[3 * step]));
        alignas(16) float out[4];
        lanes(in).store(out);
        p[0] = out[0];
        p[step] = out[1];
        p[2 * step] = out[2];
        p[3 * step] = out[3];
    }
    for (; x < width; ++x, p += step)
        *p = one(*p);
}

// The colour of every pixel of a float row with three colour channels through a pixel map:
// four pixels at a time through lanes(r, g, b) on their red, green and blue lanes (changed in
// place), the pixels left over through one(pixel). The two must give the same bits.
template <typename Lanes, typename One>
void colourInLanes(float* row, int width, int channels, Lanes&& lanes, One&& one)
{
    float* p = row;
    const size_t step = size_t(channels);
    int x = 0;
    if (channels == 4) {
        // Four whole pixels turned into red, green, blue and alpha lanes and back: the moves
        // keep every sample's bits, alpha's too.
        for (; x + 4 <= width; x += 4, p += 16) {
            __m128 p0 = _mm_loadu_ps(p), p1 = _mm_loadu_ps(p + 4), p2 = _mm_loadu_ps(p + 8), p3 = _mm_loadu_ps(p + 12);
            _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
            lanes::Float4 r(p0), g(p1), b(p2);
            lanes(r, g, b);
            p0 = r.v;
            p1 = g.v;
            p2 = b.v;
            _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
            _mm_storeu_ps(p, p0);
            _mm_storeu_ps(p + 4, p1);
            _mm_storeu_ps(p + 8, p2);
            _mm_storeu_ps(p + 12, p3);
        }
    }
    for (; x + 4 <= width; x += 4, p += 4 * step) {
        float* q[4] = {p, p + step, p + 2 * step, p + 3 * step};
        lanes::Float4 r(_mm_setr_ps(q[0][0], q[1][0], q[2][0], q[3][0]));
        lanes::Float4 g(_mm_setr_ps(q[0][1], q[1][1], q[2][1], q[3][1]));
        lanes::Float4 b(_mm_setr_ps(q[0][2], q[1][2], q[2][2], q[3][2]));
        lanes(r, g, b);
        alignas(16) float out[3][4];
        r.store(out[0]);
        g.store(out[1]);
        b.store(out[2]);
        for (int k = 0; k < 4; ++k) {
            q[k][0] = out[0][k];
            q[k][1] = out[1][k];
            q[k][2] = out[2][k];
        }
    }
    for (; x < width; ++x, p += step)
        one(p);
}

// colourInLanes with the pixels left over through the same lanes, one pixel at a time in the
// first lane: for lanes whose lanes do not depend on each other.
template <typename Lanes>
void colourInLanes(float* row, int width, int channels, Lanes&& lanes)
{
    colourInLanes(row, width, channels, lanes, [&](float* p) {
        lanes::Float4 r(p[0]), g(p[1]), b(p[2]);
        lanes(r, g, b);
        p[0] = _mm_cvtss_f32(r.v);
        p[1] = _mm_cvtss_f32(g.v);
        p[2] = _mm_cvtss_f32(b.v);
    });
}

// Each of the three colour samples of every pixel of a float row through a per-sample map of
// its channel c: four pixels at a time through lanes(c, Float4), the pixels left over through
// one(c, float). The two must give the same bits.
template <typename Lanes, typename One>
void colourSamplesInLanes(float* row, int width, int channels, Lanes&& lanes, One&& one)
{
    colourInLanes(
        row, width, channels,
        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
            r = lanes(0, r);
            g = lanes(1, g);
            b = lanes(2, b);
        },
        [&](float* p) {
            for (int c = 0; c < 3; ++c)
                p[c] = one(c, p[c]);
        });
}

// colourInLanes where four pixels with a sample that is not a finite number go through
// one(pixel) instead, each on a copy of its three colour samples: which not-a-number a sum of
// two of them gives depends on the order the compiled sum takes its terms in, which the lanes
// cannot follow. one must read and write the three colour samples only.
template <typename Four, typename One>
void finiteColourInLanes(float* row, int width, int channels, Four&& four, One&& one)
{
    colourInLanes(
        row, width, channels,
        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
            if (_mm_movemask_ps((lanes::isFinite(r) & lanes::isFinite(g) & lanes::isFinite(b)).v) == 0xF) {
                four(r, g, b);
                return;
            }
            alignas(16) float samples[3][4];
            r.store(samples[0]);
            g.store(samples[1]);
            b.store(samples[2]);
            for (int k = 0; k < 4; ++k) {
                float pixel[3] = {samples[0][k], samples[1][k], samples[2][k]};
                one(pixel);
                for (int c = 0; c < 3; ++c)
                    samples[c][k] = pixel[c];
            }
            r = lanes::Float4::load(samples[0]);
            g = lanes::Float4::load(samples[1]);
            b = lanes::Float4::load(samples[2]);
        },
        one);
}

// A prepared render on the whole image, in row blocks on the parallel-for.
template <typename T>
void runRows(StageRows<T>* rows, ImageBuffer<T>& image)
{
    if (!rows || !image.data)
        return;
    forEachRowBlockOf(image.width, image.height, [&](int first, int last) { rows->run(image, first, last); });
}

} // namespace tone
