// Extracting a filter archive whose entries all share one name, without overwrite, into a
// folder that already holds that name: each entry is numbered "_1", "_2", ... The time per
// entry is to stay flat as the entries grow (linear extraction); beside it, the same files
// written directly with open, write and close, and the ratio of the two per run.

#include <chrono>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "dunmarrow_std_core/data/FilterArchive.h"
#include "tests/support/TempFolder.h"

namespace {

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExtractEntriesOfOneName(benchmark::State& state)
{
    const int entries = int(state.range(0));
    std::string archive;
    for (int i = 0; i < entries; ++i)
        appendFilterArchiveFile(archive, "Preset.lyf", "<Filter></Filter>\n");
    double ratio = 0.0;
    for (auto _ : state) {
        testsupport::TempFolder tmp;
        testsupport::writeFile(tmp / "in.dux", archive);
        ::mkdir((tmp / "base").c_str(), 0777);
        ::mkdir((tmp / "direct").c_str(), 0777);
        testsupport::writeFile(tmp / "base/Preset.lyf", "already there");
        const double extraction = secondsOf([&] {
            extractFilterArchive(GrowString((tmp / "in.dux").c_str()), GrowString((tmp / "base").c_str()), false);
        });
        // The yardstick: the same files, named up front.
        const double direct = secondsOf([&] {
            for (int i = 1; i <= entries; ++i) {
                const std::string path = tmp / ("direct/Preset_" + std::to_string(i) + ".lyf");
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                if (fd >= 0) {
                    benchmark::DoNotOptimize(::write(fd, "<Filter></Filter>\n", 18));
                    ::close(fd);
                }
            }
        });
        state.SetIterationTime(extraction);
        ratio = extraction / direct;
    }
    state.counters["s per entry"] =
        benchmark::Counter(double(entries) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
    state.counters["x direct writes"] = ratio;
}

} // namespace

BENCHMARK(BM_ExtractEntriesOfOneName)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
