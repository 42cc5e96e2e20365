// Camera looks on a 24 MP float image, each beside its own stages rendered one by one in the
// same run: a look should cost its stages and nothing more.
//
//   BM_Memcpy               one copy of the image's samples (the yardstick)
//   BM_Look1974             the 1974 look at version 3 (blur, curves, colouring, Colorcross, grain)
//   BM_Look1974Stages       the same stages, each rendered alone on the image (the sum)
//   BM_LookSkater           the Skater look at version 3 (blur, exposure, vignette, curves, grain)
//   BM_LookSkaterStages     the same stages, each rendered alone on the image (the sum)
//   BM_LookMono             the Mono look at version 2: one serial pass of its own
// Each iteration renders a fresh copy of the source (the copy is outside the timing). CPU is
// the whole process's CPU time, so CPU / Time tells how many cores were kept busy.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchImages.h"
#include "mods/styles/ImageMod1974.h"
#include "mods/styles/ImageModMono.h"
#include "mods/styles/ImageModSkater.h"

namespace {

using benchimages::renderBench;

// Keeps a copy of every stage the look hands on.
class StageCopies : public StageSink {
public:
    std::vector<std::unique_ptr<ImageMod>> stages;

protected:
    void run(ImageMod& stage, const ApplyContext*) override { stages.emplace_back(stage.clone()); }
};

// The stages rendered one after the other on the image, as the look renders them, but each
// called from here.
template <typename Look>
void stagesBench(benchmark::State& state, const Look& look)
{
    StageCopies copies;
    look.runStages(copies, nullptr);
    FloatImage image(benchimages::source());
    for (auto _ : state) {
        state.PauseTiming();
        benchimages::restore(image);
        state.ResumeTiming();
        for (const auto& stage : copies.stages)
            stage->renderFloat(image, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["stages"] = double(copies.stages.size());
}

void BM_Memcpy(benchmark::State& state) { benchimages::memcpyBench(state); }

void BM_Look1974(benchmark::State& state)
{
    ImageMod1974 look(3);
    renderBench(state, look);
}

void BM_Look1974Stages(benchmark::State& state) { stagesBench(state, ImageMod1974(3)); }

void BM_LookSkater(benchmark::State& state)
{
    ImageModSkater look(3);
    renderBench(state, look);
}

void BM_LookSkaterStages(benchmark::State& state) { stagesBench(state, ImageModSkater(3)); }

void BM_LookMono(benchmark::State& state)
{
    ImageModMono look(1.0f, 0.0f, 2);
    renderBench(state, look);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Look1974)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Look1974Stages)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LookSkater)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LookSkaterStages)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LookMono)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
