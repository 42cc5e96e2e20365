// Tone effects on a 24 MP float image beside one memcpy of the same image on the same run.
//
//   BM_Memcpy              one copy of the image's samples (the yardstick)
//   BM_Exposure            Exposure 0.7 (pixel blocks, about eight per hardware thread)
//   BM_Contrast            Contrast 1.4 (pixel blocks)
//   BM_Saturation          Saturation 1.3, version 2 (rows)
//   BM_ToneCurve/<method>/<kind>  Tone Curve with a 4-point curve, method 0 RGB .. 3 Lightness (rows)
//   .../1 (kind) on Memcpy, Exposure, Contrast, Saturation, Tone Curve: the same on an image of
//   distinct (non-repeating) sample values, the worst case for a per-sample memo.
// Each iteration renders a fresh copy of the source (the copy is outside the timing). CPU is
// the whole process's CPU time, so CPU / Time tells how many cores were kept busy. The
// counter x_memcpy is the render's time over the time of one single-thread memcpy of the
// same image, taken in every iteration of the same run (the target is at most 1.2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "platform/Parallel.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

FloatImage makeSource(bool distinct)
{
    FloatImage made(kWidth, kHeight, 3);
    platform::parallelFor(0, kHeight, [&](int y) {
        float* p = made.row(y);
        uint32_t state = 0x9E3779B9u * uint32_t(y + 1);
        for (int x = 0; x < kWidth * 3; ++x) {
            if (distinct) {
                state = state * 1664525u + 1013904223u;
                p[x] = float(state >> 8) * (255.0f / 16777216.0f);
            } else {
                p[x] = float((x * 7 + y * 13) % 256);
            }
        }
    });
    return made;
}

// 0: the values of an 8-bit photo (256 per channel); 1: distinct values.
const FloatImage& source(int kind)
{
    static FloatImage repeating = makeSource(false);
    static FloatImage distinct = makeSource(true);
    return kind ? distinct : repeating;
}

void restore(FloatImage& target, int kind)
{
    const FloatImage& s = source(kind);
    platform::parallelFor(0, kHeight, [&](int y) { std::memcpy(target.row(y), s.row(y), sizeof(float) * kWidth * 3); });
}

void BM_Memcpy(benchmark::State& state)
{
    const FloatImage& s = source(int(state.range(0)));
    FloatImage target(kWidth, kHeight, 3);
    for (auto _ : state) {
        std::memcpy(target.data, s.data, s.sampleCount() * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.sampleCount() * sizeof(float)));
}

void renderBench(benchmark::State& state, ImageMod& mod, int kind = 0)
{
    using Clock = std::chrono::steady_clock;
    const FloatImage& s = source(kind);
    FloatImage image(s);
    FloatImage copy(s);
    double rendering = 0.0, copying = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(image, kind);
        const Clock::time_point c0 = Clock::now();
        std::memcpy(copy.data, s.data, s.sampleCount() * sizeof(float));
        benchmark::ClobberMemory();
        copying += std::chrono::duration<double>(Clock::now() - c0).count();
        state.ResumeTiming();
        const Clock::time_point r0 = Clock::now();
        mod.renderFloat(image, nullptr);
        benchmark::ClobberMemory();
        rendering += std::chrono::duration<double>(Clock::now() - r0).count();
    }
    state.counters["threads"] = platform::hardwareConcurrency();
    state.counters["x_memcpy"] = copying > 0.0 ? rendering / copying : 0.0;
}

void BM_Exposure(benchmark::State& state)
{
    ImageModExposure mod(0.7f);
    renderBench(state, mod, int(state.range(0)));
}

void BM_Contrast(benchmark::State& state)
{
    ImageModContrast mod(1.4f, 90.0f, 2);
    renderBench(state, mod, int(state.range(0)));
}

void BM_Saturation(benchmark::State& state)
{
    ImageModSaturation mod(1.3f, 2);
    renderBench(state, mod, int(state.range(0)));
}

void BM_ToneCurve(benchmark::State& state)
{
    ImageModToneCurve mod(0.9f, Curve("0 0 .25 .35 .75 .7 1 1"), int(state.range(0)));
    renderBench(state, mod, int(state.range(1)));
}

} // namespace

BENCHMARK(BM_Memcpy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Exposure)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Contrast)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Saturation)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ToneCurve)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
