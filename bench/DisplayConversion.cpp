// Converting a 24 MP float image for the display through a valid colour manager, on the
// parallel-for over rows and, for comparison, forced onto one thread.
//
//   BM_DisplayConvert8/<parallel>   convertFloatImageToDisplay, 8-bit transform
//   BM_DisplayConvert16/<parallel>  the same through the 16-bit transform
//   BM_DisplayToQImage/<parallel>   copyFloatImageToQImage with the manager
// parallel 1: all hardware threads; 0: serial. CPU is the whole process's CPU time, so CPU /
// Time is the number of cores kept busy; the counter "threads" is the hardware count.

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "platform/Parallel.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

FloatImage makeImage()
{
    FloatImage image(kWidth, kHeight, 3);
    platform::parallelFor(0, kHeight, [&](int y) {
        float* p = image.row(y);
        for (int x = 0; x < kWidth * 3; ++x)
            p[x] = float((x * 7 + y * 13) % 256) + 0.25f;
    });
    return image;
}

DMColorManager& manager()
{
    static DMColorManager m(DMColorManager::ProfileAdobeRgb, nullptr);
    return m;
}

void run(benchmark::State& state, int which)
{
    if (!manager().valid) {
        state.SkipWithError("no valid colour manager (display profile unreadable)");
        return;
    }
    const bool parallel = state.range(0) != 0;
    platform::setForceSerial(!parallel);
    FloatImage image = makeImage();
    QImage target;
    if (which == 2)
        target = QImage(kWidth, kHeight, QImage::Format_ARGB32);
    for (auto _ : state) {
        if (which == 2)
            copyFloatImageToQImage(image, target, 0, 0, &manager());
        else
            convertFloatImageToDisplay(image, manager(), which == 1);
        benchmark::DoNotOptimize(image.data);
    }
    platform::setForceSerial(false);
    state.counters["threads"] = parallel ? platform::hardwareConcurrency() : 1;
    state.counters["Mpix/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_DisplayConvert8(benchmark::State& state) { run(state, 0); }
void BM_DisplayConvert16(benchmark::State& state) { run(state, 1); }
void BM_DisplayToQImage(benchmark::State& state) { run(state, 2); }

} // namespace

BENCHMARK(BM_DisplayConvert8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DisplayConvert16)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DisplayToQImage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
