// Blur cost on a 24-megapixel float RGB image (6000 x 4000): Gaussian and Box at radii 20
// and 100 (the Box should cost the same at both), the disc ("Circle") at several radii (its
// cost grows with the radius, not its square), and the disc beside the Gaussian of the same
// radius in one run, with their ratio: the radius 121 is Blur's at Amount 100 on this frame.

#include <benchmark/benchmark.h>

#include "BenchImages.h"
#include "SideBySide.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "platform/Parallel.h"

namespace {

void blurBench(benchmark::State& state, int method)
{
    const float radius = float(state.range(0));
    FloatImage work(benchimages::source());
    for (auto _ : state) {
        work.blur(method, radius, 1.0f);
        benchmark::DoNotOptimize(work.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(work.width) * work.height);
}

void BM_Gaussian(benchmark::State& state) { blurBench(state, 0); }
void BM_Box(benchmark::State& state) { blurBench(state, 1); }
void BM_Circle(benchmark::State& state) { blurBench(state, 2); }

// The disc beside the Gaussian at the same radius, each on an image of its own (a blur costs
// the same whatever the picture, so neither is restored between iterations).
void BM_CircleBesideGaussian(benchmark::State& state)
{
    const float radius = float(state.range(0));
    FloatImage circle(benchimages::source()), gaussian(benchimages::source());
    benchside::sideBySide(
        state,
        [&] {
            circle.blur(2, radius, 1.0f);
            return true;
        },
        [&] {
            gaussian.blur(0, radius, 1.0f);
            return true;
        });
    state.counters["threads"] = platform::hardwareConcurrency();
}

} // namespace

BENCHMARK(BM_Gaussian)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Circle)->Arg(5)->Arg(20)->Arg(121)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CircleBesideGaussian)->Arg(121)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
