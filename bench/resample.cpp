// Times the geometry step on a 24 MP float photo: halving, quartering and a 5-degree
// straighten at full size.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include <benchmark/benchmark.h>

namespace {

const FloatImage& photo()
{
    // Built once and shared by the three cases. resampleTo asks for it ahead of its loop, so the
    // filling is not timed. It holds 6000 * 4000 * 3 floats, 288 MB.
    static FloatImage image = [] {
        FloatImage im(6000, 4000, 3);
        for (int y = 0; y < im.height; ++y) {
            float* p = im.row(y);
            for (int x = 0; x < im.width; ++x, p += 3) {
                p[0] = float((x * 7 + y) % 256);
                p[1] = float((x + y * 3) % 256);
                p[2] = float((x ^ y) & 255);
            }
        }
        return im;
    }();
    return image;
}

void resampleTo(benchmark::State& state, int divisor, float angle)
{
    const FloatImage& src = photo();
    FloatImage target;
    // Whole-number division: a divisor of 4 gives 1500 x 1000.
    const int w = src.width / divisor, h = src.height / divisor;
    for (auto _ : state) {
        // The same target is passed on every iteration, so later ones start with the image the
        // first one left.
        src.cropRotateResize(w, h, nullptr, angle, nullptr, &target, false);
        benchmark::DoNotOptimize(target.data);
    }
    // Counts output pixels, not source pixels: halving gives 3000 * 2000 = 6 million an iteration,
    // straightening 24 million.
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void BM_ResampleHalf(benchmark::State& state) { resampleTo(state, 2, 0.0f); }
void BM_ResampleQuarter(benchmark::State& state) { resampleTo(state, 4, 0.0f); }
void BM_Straighten5Degrees(benchmark::State& state) { resampleTo(state, 1, 5.0f); }

} // namespace

BENCHMARK(BM_ResampleHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Straighten5Degrees)->Unit(benchmark::kMillisecond)->UseRealTime();
