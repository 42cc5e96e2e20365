// Every effect of the prototype registry, at every version up to its current one, rendered
// once through the processing pipeline on a 24 MP float image, beside a one-thread memcpy
// of the same image in the same iteration (the yardstick).
//
//   BM_Registry/<name> v<version>/default   the effect at its default entries
//   BM_Registry/<name> v<version>/maximum   every Float entry at its slider's maximum
// Masks are left out (they limit an effect, they do not render one). The 3-D LUT effect,
// which the preset library makes apart from the registry, follows with a small table that
// is not the identity, so it renders.
//
// Counters: "ours_ms" the render, "yardstick_ms" the memcpy, "ratio" the two means' ratio.
// The image is restored before each iteration, outside both timings. --benchmark_filter
// picks effects by name, as usual.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchImages.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "platform/Parallel.h"

namespace {

// A 2 x 2 x 2 table that warms the picture, written once into a folder of the run.
const std::string& cubePath()
{
    static const std::string path = [] {
        const std::string folder = (std::filesystem::temp_directory_path() /
                                    ("lumiyo-bench-registry-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/warm.cube";
        std::ofstream out(file);
        out << "TITLE \"warm\"\nLUT_3D_SIZE 2\n";
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    out << (0.05 + 0.9 * r) << ' ' << g << ' ' << (0.1 + 0.75 * b) << '\n';
        return file;
    }();
    return path;
}

void removeCubeFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(cubePath()).parent_path(), ec);
}

// Every Float entry at the top of its slider, each change told to the mod.
void setMaximumEntries(ImageMod& mod)
{
    for (int32_t i = 0; i < mod.parameters.count; ++i) {
        ImageModVariableDataFloat* f = mod.parameters[i]->asFloat();
        if (!f)
            continue;
        f->value = f->sliderMaximum;
        mod.parameterChanged(i);
    }
}

// The image as the source holds it, also after an effect changed its size.
void restoreImage(FloatImage& image)
{
    const FloatImage& s = benchimages::source();
    if (image.width != s.width || image.height != s.height || image.fPixelWidth != s.fPixelWidth)
        image.copyFrom(s);
    else
        benchimages::restore(image);
}

void renderOnce(ProcessingPipeline& pipeline, ImageMod& mod, FloatImage& image)
{
    GrowArray<ImageMod*> list;
    list.push(&mod);
    pipeline.renderLock.lock();
    pipeline.contextValue = 0;
    pipeline.geometry = nullptr;
    pipeline.render(list, &image, nullptr);
}

void registryBench(benchmark::State& state, std::shared_ptr<ImageMod> mod)
{
    using Clock = std::chrono::steady_clock;
    const FloatImage& s = benchimages::source();
    FloatImage image(s);
    FloatImage copyTarget(s.width, s.height, s.fPixelWidth);
    ProcessingPipeline pipeline(false);
    double oursTotal = 0, yardstickTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        restoreImage(image);
        double oursSeconds = 0, yardstickSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool mine = (turn == 0) == oursFirst;
            const Clock::time_point started = Clock::now();
            if (mine)
                renderOnce(pipeline, *mod, image);
            else
                std::memcpy(copyTarget.data, s.data, s.sampleCount() * sizeof(float));
            benchmark::ClobberMemory();
            (mine ? oursSeconds : yardstickSeconds) = std::chrono::duration<double>(Clock::now() - started).count();
        }
        oursFirst = !oursFirst;
        oursTotal += oursSeconds;
        yardstickTotal += yardstickSeconds;
        state.SetIterationTime(oursSeconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursTotal / n * 1e3;
    state.counters["yardstick_ms"] = yardstickTotal / n * 1e3;
    state.counters["ratio"] = yardstickTotal > 0 ? oursTotal / yardstickTotal : 0.0;
}

// The effect's name with its slashes as plus signs, so it stays one part of the case name.
std::string plainName(const ImageMod& mod)
{
    std::string name = mod.name.c_str();
    for (char& ch : name)
        if (ch == '/')
            ch = '+';
    return name;
}

// The effect at versions 1 up to the prototype's, at both settings.
void registerEffect(const ImageMod& prototype, int iterations)
{
    for (int32_t version = 1; version <= prototype.version; ++version) {
        for (int setting = 0; setting < 2; ++setting) {
            std::shared_ptr<ImageMod> mod(prototype.clone());
            mod->setVersion(version);
            if (setting == 1)
                setMaximumEntries(*mod);
            const std::string name = std::string("BM_Registry/") + plainName(prototype) + " v" +
                                     std::to_string(version) + (setting == 0 ? "/default" : "/maximum");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), registryBench, mod);
            b->Unit(benchmark::kMillisecond)->UseManualTime();
            if (iterations > 0)
                b->Iterations(iterations);
        }
    }
}

// Every effect of the registry but the masks, then the 3-D LUT effect (which the preset library
// makes apart from the registry) with its table.
void registerEffects(int iterations)
{
    GrowArray<ImageMod*> prototypes, cameraStyles;
    fillModPrototypes(prototypes, cameraStyles);
    for (int32_t i = 0; i < prototypes.count; ++i) {
        std::unique_ptr<ImageMod> prototype(prototypes.items[i]);
        if (prototype->kind() != KindSelector)
            registerEffect(*prototype, iterations);
    }
    registerEffect(ImageModLUT3D(GrowString(cubePath().c_str())), iterations);
}

} // namespace

// LUMIYO_BENCH_ITERATIONS fixes the iterations of every case (the whole table takes long
// otherwise); unset, Google Benchmark chooses.
int main(int argc, char** argv)
{
    const char* fixed = std::getenv("LUMIYO_BENCH_ITERATIONS");
    registerEffects(fixed ? std::atoi(fixed) : 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeCubeFolder();
    return 0;
}
