// What one brush dab on a Painted Mask costs on the GUI thread, for a 24-megapixel photo
// fitted in a 1065-pixel-wide viewer (a 40-pixel brush is a 151 x 151 stamp of the
// 2000 x 2000 mask): the dab itself, a stamp rebuilt after a size or sharpness change,
// the whole-mask copy a stroke starts with, and the changed box found at its release.

#include <benchmark/benchmark.h>

#include <memory>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/ImageModImageSelector.h"
#include "mods/PaintedMaskBrush.h"

namespace {

constexpr int kHalf = 75;

void BM_Dab(benchmark::State& state)
{
    PaintedMaskStore store;
    IntImage stamp;
    buildBrushStamp(stamp, kHalf, kHalf, 0.2f);
    int i = 0;
    for (auto _ : state) {
        paintMaskDab(store, stamp, 0.3f + 0.0004f * float(i++ % 1000), 0.5f, 0.04f);
        benchmark::ClobberMemory();
    }
}

void BM_StampRebuild(benchmark::State& state)
{
    IntImage stamp;
    for (auto _ : state) {
        buildBrushStamp(stamp, kHalf, kHalf, 0.2f);
        benchmark::DoNotOptimize(stamp.data);
    }
}

void BM_StrokeStartCopy(benchmark::State& state)
{
    PaintedMaskStore store;
    for (auto _ : state) {
        std::unique_ptr<IntImage> copy(new IntImage(store.painted()));
        benchmark::DoNotOptimize(copy->data);
    }
}

void BM_StrokeEndBox(benchmark::State& state)
{
    PaintedMaskStore store;
    IntImage stamp;
    buildBrushStamp(stamp, kHalf, kHalf, 0.2f);
    const IntImage before(store.painted());
    for (int i = 0; i < 50; ++i)
        paintMaskDab(store, stamp, 0.3f + 0.008f * float(i), 0.5f, 0.04f);
    for (auto _ : state) {
        PixelRect box;
        benchmark::DoNotOptimize(differingBox(before, store.painted(), box));
    }
}

} // namespace

BENCHMARK(BM_Dab)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StampRebuild)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StrokeStartCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrokeEndBox)->Unit(benchmark::kMillisecond)->UseRealTime();
