// Blur cost on a 24-megapixel float RGB image (6000 x 4000): Gaussian and Box at radii 20
// and 100 (the Box should cost the same at both), the disc ("Circle") at several radii (its
// cost grows with the radius, not its square), and the disc beside the Gaussian of the same
// radius in one run, with their ratio: the radius 121 is Blur's at Amount 100 on this frame.

#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchImages.h"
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

// Each iteration blurs the source with the Gaussian, then with the disc, at the same radius;
// the reported time is the disc's, the counters give both and disc / Gaussian.
void BM_CircleBesideGaussian(benchmark::State& state)
{
    const float radius = float(state.range(0));
    FloatImage work(benchimages::source());
    double gaussianSeconds = 0.0, circleSeconds = 0.0;
    auto timed = [&](int method) {
        benchimages::restore(work);
        const auto start = std::chrono::steady_clock::now();
        work.blur(method, radius, 1.0f);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const double g = timed(0);
        const double c = timed(2);
        gaussianSeconds += g;
        circleSeconds += c;
        state.SetIterationTime(c);
    }
    const double n = double(state.iterations());
    state.counters["gaussian_ms"] = gaussianSeconds / n * 1e3;
    state.counters["circle_ms"] = circleSeconds / n * 1e3;
    state.counters["ratio"] = circleSeconds / gaussianSeconds;
    state.counters["threads"] = platform::hardwareConcurrency();
}

} // namespace

BENCHMARK(BM_Gaussian)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Box)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Circle)->Arg(5)->Arg(20)->Arg(121)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CircleBesideGaussian)->Arg(121)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
