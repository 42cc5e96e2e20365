// Grain (and the light effects) on a 24 MP float image at output size beside one memcpy of the
// same image on the same run.
//
//   BM_Memcpy            one copy of the image's samples (the yardstick)
//   BM_GrainFirstRender  a fresh Grain mod each time: the noise tile is built, then drawn
//   BM_GrainReusedTile   the same mod again with unchanged inputs: the kept tile is drawn
//   BM_BokehLights       Bokeh Lights at density 0.5 over the whole image (the analysis of a
//                        200-pixel copy is done once, outside the timing)
// Each iteration renders a fresh copy of the source (the copy is outside the timing). CPU is
// the whole process's CPU time, so CPU / Time tells how many cores were kept busy.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchImages.h"
#include "mods/photographic/ImageModBokeh.h"
#include "mods/photographic/ImageModGrainFast.h"
#include "platform/Parallel.h"

namespace {

using benchimages::restore;
using benchimages::source;

void BM_Memcpy(benchmark::State& state) { benchimages::memcpyBench(state); }

void BM_GrainFirstRender(benchmark::State& state)
{
    FloatImage image(source());
    for (auto _ : state) {
        state.PauseTiming();
        restore(image);
        std::unique_ptr<ImageModGrainFast> mod(new ImageModGrainFast(25.0f, 25.0f, 50.0f, 3));
        state.ResumeTiming();
        mod->renderFloat(image, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = platform::hardwareConcurrency();
}

void BM_GrainReusedTile(benchmark::State& state)
{
    ImageModGrainFast mod(25.0f, 25.0f, 50.0f, 3);
    FloatImage first(source());
    mod.renderFloat(first, nullptr);
    benchimages::renderBench(state, mod);
}

void BM_BokehLights(benchmark::State& state)
{
    ImageModBokeh mod(0.8f, 0.5f);
    mod.parameterAt(3)->asChoice()->selectedIndex = ImageModBokeh::kWholeImage;
    mod.parameterAt(4)->asFloat()->value = 7.5f;
    FloatImage analysis(200, 133, 3);
    analysis.downsampleFrom(source());
    mod.analyzeFloat(analysis, nullptr);
    benchimages::renderBench(state, mod);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GrainFirstRender)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GrainReusedTile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BokehLights)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
