// The tiled run with the identity model over a 2048 x 2048 8-bit RGB photo (64 tiles of
// 264, the AI commands' parameters): the whole time, and the share spent outside the
// session's inference (tile copies, tensor conversion, ramps, compositing). The hooks
// bracket the inference, so the time between them is the session's own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_RunTiledIdentity(benchmark::State& state)
{
    IntImage source(2048, 2048, IntImage::RGB, IntImage::Depth8);
    unsigned s = 1;
    for (size_t i = 0; i < source.byteCount(); ++i) {
        s = s * 1103515245u + 12345u;
        source.data8()[i] = uint8_t((s >> 16) % 256);
    }
    IntImage destination(0, 0, IntImage::RGB, IntImage::Depth8);
    DMOnnxModel model(std::string(LUMIYO_TEST_MODELS_DIR) + "/identity.onnx");
    Clock::time_point started;
    double inference = 0.0, total = 0.0;
    model.inputHook = [&](float*, int, int, int) { started = Clock::now(); };
    model.outputHook = [&](float*, int, int, int) {
        inference += std::chrono::duration<double>(Clock::now() - started).count();
    };
    // The run prints a line per tile: sent to /dev/null while measuring, stdout put back
    // for the report.
    std::fflush(stdout);
    const int savedStdout = ::dup(1);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        ::dup2(devNull, 1);
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        model.runTiled(source, destination, 264, 0, 8, BATCH_COMPONENTS_WIDTH_HEIGHT);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(destination.data);
    }
    std::fflush(stdout);
    if (savedStdout >= 0) {
        ::dup2(savedStdout, 1);
        ::close(savedStdout);
    }
    if (devNull >= 0)
        ::close(devNull);
    state.counters["outside_run_share"] = total > 0.0 ? (total - inference) / total : 0.0;
    state.counters["tiles"] = 64;
}

} // namespace

BENCHMARK(BM_RunTiledIdentity)->Unit(benchmark::kMillisecond)->UseRealTime();
