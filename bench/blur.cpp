// Blur cost on a 24-megapixel float RGB image (6000 x 4000): Gaussian and Box at radii 20
// and 100 (the Box should cost the same at both), and the disc ("Circle"), which is a full
// n x n convolution and so is measured up to radius 20 only.

#include <benchmark/benchmark.h>


#include "BenchImages.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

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

} // namespace

BENCHMARK(BM_Gaussian)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Circle)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
