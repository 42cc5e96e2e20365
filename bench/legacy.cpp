// The row-parallel legacy effects on a 24 MP float image beside one memcpy of the same image
// on the same run.
//
//   BM_Memcpy                 one copy of the image's samples (the yardstick)
//   BM_Discolor               Discolor at full Amount: two value-noise octaves per pixel (rows)
//   BM_GreyscaleMixer         the greyscale channel mixer with the luma weights (rows)
// Each iteration renders a fresh copy of the source (the copy is outside the timing). CPU is
// the whole process's CPU time, so CPU / Time tells how many cores were kept busy.

#include <benchmark/benchmark.h>

#include <cstring>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/styles/ImageModChannelMixerGreyscale.h"
#include "mods/styles/ImageModDiscolor.h"
#include "platform/Parallel.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const FloatImage& source()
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

void BM_Memcpy(benchmark::State& state)
{
    const FloatImage& s = source();
    FloatImage target(kWidth, kHeight, 3);
    for (auto _ : state) {
        std::memcpy(target.data, s.data, s.sampleCount() * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.sampleCount() * sizeof(float)));
}

void renderBench(benchmark::State& state, ImageMod& mod)
{
    const FloatImage& s = source();
    FloatImage image(s);
    for (auto _ : state) {
        state.PauseTiming();
        platform::parallelFor(0, kHeight,
                              [&](int y) { std::memcpy(image.row(y), s.row(y), sizeof(float) * kWidth * 3); });
        state.ResumeTiming();
        mod.renderFloat(image, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = platform::hardwareConcurrency();
}

void BM_Discolor(benchmark::State& state)
{
    ImageModDiscolor mod(1.0f, 0.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.0f, 1.0f);
    renderBench(state, mod);
}

void BM_GreyscaleMixer(benchmark::State& state)
{
    ImageModChannelMixerGreyscale mod(30.0f, 59.0f, 11.0f);
    renderBench(state, mod);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Discolor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GreyscaleMixer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
