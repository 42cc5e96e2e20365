// A new 24-megapixel float image made as a copy (the copy constructor) beside the same copy
// into a buffer already in use (one std::memcpy on one thread, the yardstick), in one run with
// their ratio: a copy of the size just released (its buffer is the one the last image of that
// size left), and a copy of a size not made before (fresh memory, touched first by all threads).
// "faults" counts the page faults of one of our copies: none when the buffer is one held.

#include <benchmark/benchmark.h>

#include <cstring>

#include <sys/resource.h>

#include "BenchImages.h"
#include "SideBySide.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "platform/Parallel.h"

namespace {

long pageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void newImageBesideUsedBuffer(benchmark::State& state, bool newSize)
{
    const FloatImage& source = benchimages::source();
    FloatImage used(source);
    // A view of the source's first rows, one row fewer at every iteration for a new size.
    FloatImage view;
    view.data = source.data;
    view.width = source.width;
    view.height = source.height;
    view.fPixelWidth = source.fPixelWidth;
    view.ownsData = false;
    // The image of that size a re-render lets go before it makes the next one: without it the
    // first copy would take fresh memory and time its first touch instead of the reuse.
    if (!newSize) {
        const FloatImage released(view);
    }
    long faults = 0;
    benchside::sideBySide(
        state,
        [&] {
            if (newSize)
                --view.height;
            const long before = pageFaults();
            bool made = false;
            {
                const FloatImage copy(view);
                benchmark::DoNotOptimize(copy.data);
                made = copy.data != nullptr;
            }
            faults += pageFaults() - before;
            return made;
        },
        [&] {
            std::memcpy(used.data, view.data, view.sampleCount() * sizeof(float));
            benchmark::ClobberMemory();
            return true;
        });
    view.data = nullptr;
    state.counters["faults"] = double(faults) / double(state.iterations());
    state.counters["threads"] = platform::hardwareConcurrency();
}

void BM_NewImageOfTheSizeJustReleased(benchmark::State& state) { newImageBesideUsedBuffer(state, false); }
void BM_NewImageOfANewSize(benchmark::State& state) { newImageBesideUsedBuffer(state, true); }

} // namespace

BENCHMARK(BM_NewImageOfTheSizeJustReleased)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_NewImageOfANewSize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
