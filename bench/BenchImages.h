#pragma once
// The 24 MP float image the effect benchmarks render, the copy that restores it between
// iterations, and the memcpy of it that every benchmark file reports as its yardstick.

#include <benchmark/benchmark.h>

#include <cstring>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageMod.h"
#include "platform/Parallel.h"

namespace benchimages {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A 6000 x 4000 RGB image with the 256 levels of an 8-bit photo, built once.
inline const FloatImage& source()
{
    static FloatImage made = [] {
        FloatImage image(kWidth, kHeight, 3);
        platform::parallelFor(0, kHeight, [&](int y) {
            float* p = image.row(y);
            for (int x = 0; x < kWidth * 3; ++x)
                p[x] = float((x * 7 + y * 13) % 256);
        });
        return image;
    }();
    return made;
}

inline void restore(FloatImage& image)
{
    const FloatImage& s = source();
    platform::parallelFor(0, kHeight, [&](int y) { std::memcpy(image.row(y), s.row(y), sizeof(float) * kWidth * 3); });
}

inline void memcpyBench(benchmark::State& state)
{
    const FloatImage& s = source();
    FloatImage target(kWidth, kHeight, 3);
    for (auto _ : state) {
        std::memcpy(target.data, s.data, s.sampleCount() * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.sampleCount() * sizeof(float)));
}

// Renders the mod on a fresh copy of the source each iteration (the copy is not timed).
inline void renderBench(benchmark::State& state, ImageMod& mod)
{
    FloatImage image(source());
    for (auto _ : state) {
        state.PauseTiming();
        restore(image);
        state.ResumeTiming();
        mod.renderFloat(image, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = platform::hardwareConcurrency();
}

} // namespace benchimages
