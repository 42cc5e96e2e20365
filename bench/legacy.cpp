// The row-parallel legacy effects on a 24 MP float image beside one memcpy of the same image
// on the same run.
//
//   BM_Memcpy                 one copy of the image's samples (the yardstick)
//   BM_Discolor               Discolor at full Amount: two value-noise octaves per pixel (rows)
//   BM_GreyscaleMixer         the greyscale channel mixer with the luma weights (rows)
// Each iteration renders a fresh copy of the source (the copy is outside the timing). CPU is
// the whole process's CPU time, so CPU / Time tells how many cores were kept busy.

#include <benchmark/benchmark.h>

#include "bench/BenchImages.h"
#include "mods/styles/ImageModChannelMixerGreyscale.h"
#include "mods/styles/ImageModDiscolor.h"

namespace {

using benchimages::renderBench;

void BM_Memcpy(benchmark::State& state) { benchimages::memcpyBench(state); }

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
