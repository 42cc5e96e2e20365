#include "mods/styles/ImageModGrainLegacy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/LegacySupport.h"
#include "platform/Parallel.h"

ImageModGrainLegacy::ImageModGrainLegacy(float amount, float scale, float uniformity)
    : ImageMod(GrowString("Grain Legacy"), GrowString(""))
{
    description = GrowString("Apply film grain to the image.");
    legacy::addGrainEntries(*this, amount, scale, uniformity);
}

ImageMod* ImageModGrainLegacy::createInstance() const
{
    ImageMod* mod = new ImageModGrainLegacy(25.0f, 25.0f, 50.0f);
    mod->setVersion(version);
    return mod;
}

namespace {

using legacy::usableScale;
inline float entryInRange(const ImageMod& mod, int index) { return legacy::grainEntry(mod, index); }

// Kernels larger than this are never reached by pictures of real sizes; the bound keeps a
// damaged geometry (a scale of almost 0) from asking for a huge kernel.
constexpr float kLargestRadius = 256.0f;

} // namespace

float ImageModGrainLegacy::grainRadius(int width, int height, float scale, float* unclamped) const
{
    scale = usableScale(scale);
    const int m = width > height ? width : height;
    const float size = static_cast<float>(static_cast<double>(m) * static_cast<double>(scale));
    const float r = ((size * 0.0000125f - 0.005f) * entryInRange(*this, 1) + 0.5f) / scale;
    if (unclamped)
        *unclamped = r;
    return static_cast<double>(r) > 0.5 ? r : 0.5f;
}

int32_t ImageModGrainLegacy::tileMargin(int32_t width, int32_t height, float scale) const
{
    const float r = grainRadius(width, height, scale);
    const double margin = std::ceil(2.0 * static_cast<double>(r < kLargestRadius ? r : kLargestRadius)) + 1.0;
    return static_cast<int32_t>(margin);
}

namespace {

// The fall-off of a kernel cell at relative depth t inside the grain (continuous at 0.3).
inline float falloff(float t)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    if (t < 0.3f)
        return 3.3333333f * t * t;
    return 1.0f - 1.4285713f * (1.0f - t) * (1.0f - t);
}

// One grain's kernel rows [firstRow, endRow) and columns [firstColumn, endColumn) blended
// towards its colour, sample by sample; C channels, or `channels` where C is 0.
template <int C, typename T>
void stampGrain(ImageBuffer<T>& image, int channels, const float* kernel, int k, int gx, int gy, int firstRow,
                int endRow, int firstColumn, int endColumn, const float* grain)
{
    const int step = C ? C : channels;
    if (firstColumn >= endColumn) // a grain wholly left or right of the buffer
        return;
    for (int py = firstRow; py < endRow; ++py) {
        const float* weights = kernel + size_t(py - gy) * size_t(k);
        T* p = image.row(py) + size_t(gx + firstColumn) * size_t(step);
        for (int a = firstColumn; a < endColumn; ++a, p += step) {
            const float kv = weights[a];
            for (int c = 0; c < step; ++c) {
                const float v = (1.0f - kv) * static_cast<float>(p[c]) + kv * grain[c];
                if constexpr (std::is_same_v<T, uint8_t>)
                    p[c] = toSample8(v);
                else
                    p[c] = v;
            }
        }
    }
}

template <typename T>
void renderGrainLegacy(const ImageModGrainLegacy& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.width < 1 || image.height < 1)
        return;
    float A = entryInRange(mod, 0) * 0.01f;
    const float U = entryInRange(mod, 2) * 0.01f;
    const float S = entryInRange(mod, 1);

    const RenderGeometry* geometry = tone::geometryOf(context);
    int frameWidth = image.width, frameHeight = image.height;
    float m = 1.0f;
    int64_t xo = 0, yo = 0;
    if (geometry) {
        if (geometry->outputWidth >= 1 && geometry->outputHeight >= 1) {
            frameWidth = geometry->outputWidth;
            frameHeight = geometry->outputHeight;
        }
        m = usableScale(geometry->scale);
        xo = geometry->regionX;
        yo = geometry->regionY;
    }

    float r = 0.0f;
    float R = mod.grainRadius(frameWidth, frameHeight, m, &r);
    if (R > kLargestRadius)
        R = kLargestRadius;
    const int n = static_cast<int>(std::ceil(R - 0.5f));
    const int k = 2 * n + 1;
    // A grain held at the smallest radius is made fainter instead.
    if (r < R)
        A = A * r / R;

    std::vector<float> kernels(size_t(3) * size_t(k) * size_t(k));
    for (int i = 0; i < 3; ++i) {
        const float rr = (R + 0.5f) * (1.0f - 0.15f * static_cast<float>(i));
        float* kernel = kernels.data() + size_t(i) * size_t(k) * size_t(k);
        for (int dy = -n; dy <= n; ++dy)
            for (int dx = -n; dx <= n; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                const float depth = (rr - d) / rr;
                kernel[size_t(dy + n) * size_t(k) + size_t(dx + n)] = A * falloff(depth > 0.0f ? depth : 0.0f);
            }
    }

    const float strengthScale = 200.0f * A;
    const int channels = image.fPixelWidth;
    const int width = image.width, height = image.height;
    // The grains take their colours from the picture as it came.
    ImageBuffer<T> copy(width, height, channels);
    const size_t rowSamples = size_t(width) * size_t(channels);
    platform::parallelFor(0, height, [&](int y) { std::memcpy(copy.row(y), image.row(y), rowSamples * sizeof(T)); });
    const float jitter = 0.4f * R;
    const float band = static_cast<float>(mod.tileMargin(frameWidth, frameHeight, m)) * 1.05f;
    const GrowArray<float>& table = grainNoiseTable;
    const int64_t tableSize = table.count;

    // The grains' places, added up step by step as the walk across and down takes them (to
    // where a step no longer moves the sum, on a picture far wider than any camera's).
    const auto places = [R](float from, int to) {
        std::vector<float> p;
        for (float v = from; v < static_cast<float>(to) && (p.empty() || v != p.back()); v += R)
            p.push_back(v);
        return p;
    };
    const std::vector<float> xs = places(static_cast<float>(-std::fmod(static_cast<double>(xo), static_cast<double>(R))) - R, width);
    const std::vector<float> ys = places(static_cast<float>(-std::fmod(static_cast<double>(yo), static_cast<double>(R))) - R, height);
    const auto centreOf = [](float v) { return static_cast<int>(v + 0.5f); };

    // Grains in the band along the buffer's edges draw from the fixed table keyed by their
    // place in the whole picture, so neighbouring tiles agree where they meet; the others
    // from the calling thread's generator (never the C library's shared one), five draws each.
    const bool banded = R > 1.0f && tableSize > 0;
    const auto rowInBand = [&](int iy) {
        return static_cast<float>(iy) < band || static_cast<float>(iy) > height - band - k;
    };
    const auto columnInBand = [&](int ix) {
        return static_cast<float>(ix) < band || static_cast<float>(ix) > width - band - k;
    };
    int64_t drawnColumns = 0;
    for (const float x : xs)
        drawnColumns += !(banded && columnInBand(centreOf(x)));
    // Where the sequence stands at each row of grains, as the walk would have it: the
    // stamps are shared out in blocks of pixel rows, and each block redraws the rows of
    // grains that reach it from there.
    std::vector<uint32_t> rowState(ys.size() + 1);
    rowState[0] = threadRand15State();
    for (size_t j = 0; j < ys.size(); ++j) {
        const bool allBand = banded && rowInBand(centreOf(ys[j]));
        rowState[j + 1] = rand15Skip(rowState[j], allBand ? 0u : uint64_t(drawnColumns) * 5u);
    }

    // Below the middle Uniformity the strength is a power of a draw: the generator's draws
    // are 10000 values, their powers worked out once.
    const bool uneven = U <= 0.5f;
    const float evenness = 3.0f - 4.0f * U;
    std::vector<float> powers(uneven ? 10000 : 0);
    for (size_t i = 0; i < powers.size(); ++i)
        powers[i] = std::pow(static_cast<float>(i) * 0.0001f, evenness);

    // Blocks of at least twice a kernel's height (what a block draws again of its neighbours'
    // rows of grains stays below half its own), about eight per thread.
    const int blockRows = std::max(2 * k + 8, (height + 8 * platform::hardwareConcurrency() - 1) /
                                                  (8 * platform::hardwareConcurrency()));
    const int blocks = (height + blockRows - 1) / blockRows;
    platform::parallelFor(0, blocks, [&](int b) {
        const int top = b * blockRows, bottom = std::min(height, top + blockRows);
        std::vector<float> grain(static_cast<size_t>(channels));
        for (size_t j = 0; j < ys.size(); ++j) {
            const int iy = centreOf(ys[j]);
            // A kernel starts within jitter (and a truncation) of its grain's centre.
            if (static_cast<float>(iy) - jitter - 2.0f >= static_cast<float>(bottom) ||
                static_cast<float>(iy) + jitter + static_cast<float>(k) + 1.0f < static_cast<float>(top))
                continue;
            uint32_t state = rowState[j];
            for (const float xp : xs) {
                const int ix = centreOf(xp);
                float d[5];
                float strength = 0.0f; // d[2]'s power, where Uniformity asks for one
                if (banded && (rowInBand(iy) || columnInBand(ix))) {
                    const int64_t position = (int64_t(iy) + yo) * int64_t(frameWidth) + int64_t(ix) + xo;
                    int64_t seed = legacy::truncToInt64(
                        static_cast<double>(static_cast<float>(position) + 200.0f * U + 2.0f * S + strengthScale));
                    if (seed < 0)
                        seed = 0;
                    for (int i = 0; i < 5; ++i)
                        d[i] = table[static_cast<int32_t>((seed + 1 + i) % tableSize)];
                    if (uneven)
                        strength = std::pow(d[2], evenness);
                } else {
                    int drawn[5];
                    for (int i = 0; i < 5; ++i) {
                        drawn[i] = rand15Next(state) % 10000;
                        d[i] = static_cast<float>(drawn[i]) * 0.0001f;
                    }
                    if (uneven)
                        strength = powers[size_t(drawn[2])];
                }

                const int gx = static_cast<int>(static_cast<float>(ix) - jitter + 2.0f * jitter * d[0]);
                const int gy = static_cast<int>(static_cast<float>(iy) - jitter + 2.0f * jitter * d[1]);
                const int firstRow = std::max(gy, top), endRow = std::min(gy + k, bottom);
                if (firstRow >= endRow)
                    continue;
                int cx = gx + n, cy = gy + n;
                cx = cx < 0 ? 0 : (cx >= width ? width - 1 : cx);
                cy = cy < 0 ? 0 : (cy >= height ? height - 1 : cy);
                const T* centre = copy.pixelAt(cx, cy);
                const float L = legacy::unitFor<T>(pixelLuma(centre, channels));
                float w = 1.0f;
                if (L < 0.14f) {
                    const float t = 7.142857f * L - 1.0f;
                    w = 1.0f - t * t;
                } else if (L > 0.86f) {
                    const float t = 7.142857f * (L - 0.72f) - 1.0f;
                    w = 1.0f - t * t;
                }
                float s;
                if (uneven) {
                    s = (strength * 0.85f + 0.15f) * strengthScale;
                } else {
                    const float u = 2.0f * U - 1.0f;
                    s = (d[2] * 0.85f + 0.15f) * strengthScale * (1.0f - u) + 0.5f * strengthScale * u;
                }
                s *= w;
                if (d[3] > 0.5f)
                    s = -s;
                for (int c = 0; c < channels; ++c)
                    grain[size_t(c)] = static_cast<float>(centre[c]) + s;

                const float* kernel =
                    kernels.data() + size_t(static_cast<int>(d[4] * 3.0f * 0.999f)) * size_t(k) * size_t(k);
                // Each pixel takes the grains over it in the walk's order: rows of grains
                // from the top, each from the left.
                const int firstColumn = std::max(0, -gx), endColumn = std::min(k, width - gx);
                if (channels == 3)
                    stampGrain<3>(image, channels, kernel, k, gx, gy, firstRow, endRow, firstColumn, endColumn, grain.data());
                else if (channels == 4)
                    stampGrain<4>(image, channels, kernel, k, gx, gy, firstRow, endRow, firstColumn, endColumn, grain.data());
                else
                    stampGrain<0>(image, channels, kernel, k, gx, gy, firstRow, endRow, firstColumn, endColumn, grain.data());
            }
        }
        if constexpr (!std::is_same_v<T, uint8_t>) {
            // Held to 0..255 once every grain is in, not-a-number as 255.
            for (int y = top; y < bottom; ++y) {
                float* p = image.row(y);
                for (size_t i = 0; i < rowSamples; ++i) {
                    const float v = p[i];
                    if (!(v <= 255.0f))
                        p[i] = 255.0f;
                    else if (v < 0.0f)
                        p[i] = 0.0f;
                }
            }
        }
    });
    // The thread's sequence goes on as if it had drawn every grain itself.
    seedThreadRand15(rowState.back());
}

} // namespace

void ImageModGrainLegacy::render8(ByteImage& image, const ApplyContext* context)
{
    renderGrainLegacy(*this, image, context);
}

void ImageModGrainLegacy::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderGrainLegacy(*this, image, context);
}
