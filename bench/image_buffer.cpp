// A new 24-megapixel float image made as a copy (the copy constructor), beside the same copy
// into a buffer already in use (one std::memcpy on one thread, the yardstick), in one run
// with their ratios: a copy whose size was seen just before (its buffer is one the last image
// of that size released) and a copy of a size not seen before (fresh memory from the system,
// touched first by all threads).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "BenchImages.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "platform/Parallel.h"

namespace {

template <typename Body>
double secondsOf(Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NewImageBesideUsedBuffer(benchmark::State& state)
{
    const FloatImage& source = benchimages::source();
    const size_t bytes = source.sampleCount() * sizeof(float);
    FloatImage used(source);
    // Sources of sizes no buffer was made for yet: one row fewer each time.
    int shorter = 0;
    double memcpySeconds = 0.0, repeatSeconds = 0.0, freshSeconds = 0.0;
    for (auto _ : state) {
        memcpySeconds += secondsOf([&] { std::memcpy(used.data, source.data, bytes); });
        {
            std::unique_ptr<FloatImage> copy;
            const double seconds = secondsOf([&] { copy.reset(new FloatImage(source)); });
            repeatSeconds += seconds;
            state.SetIterationTime(seconds);
        }
        FloatImage cut(source.width, source.height - 1 - shorter++ % 50, 3);
        std::memcpy(cut.data, source.data, cut.sampleCount() * sizeof(float));
        std::unique_ptr<FloatImage> fresh;
        freshSeconds += secondsOf([&] { fresh.reset(new FloatImage(cut)); });
    }
    const double n = double(state.iterations());
    state.counters["memcpy_ms"] = memcpySeconds / n * 1e3;
    state.counters["repeat_ms"] = repeatSeconds / n * 1e3;
    state.counters["fresh_ms"] = freshSeconds / n * 1e3;
    state.counters["repeat_ratio"] = repeatSeconds / memcpySeconds;
    state.counters["fresh_ratio"] = freshSeconds / memcpySeconds;
    state.counters["threads"] = platform::hardwareConcurrency();
}

} // namespace

BENCHMARK(BM_NewImageBesideUsedBuffer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
