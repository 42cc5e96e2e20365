// Opening a small picture that carries hostile metadata the way the program decodes any
// photo, beside its yardstick in the same run: the same small picture without the
// metadata. Each decode runs in a child process of its own, started from the same state,
// and the counters give its processor time and its peak and current resident size next
// to the yardstick's: "ours_cpu_ms", "yardstick_cpu_ms", "cpu_ratio", "ours_peak_mb",
// "yardstick_peak_mb", "peak_beyond_mb", "ours_current_mb", "yardstick_current_mb". The
// bound: 1 s of processor time and 256 MB beyond the yardstick's peak.

#include <cstdio>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/ImagingFactory.h"
#include "tests/support/HostileMetadata.h"

namespace {

using hostilemetadata::Bytes;

struct ChildFigures {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMb = 0;
    double currentMb = 0; // resident once the picture was decoded, as the child measured it
};

// Decodes file in a child process.
ChildFigures decodeInChild(const Bytes& file)
{
    ChildFigures figures;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return figures;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        platform::DecodedImage image;
        const bool ok = platform::ImagingFactory().decodeBytes(file.data(), file.size(), image) ==
                        platform::DecodeStatus::Ok;
        long pages = 0, resident = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        const double mb = double(resident) * double(::sysconf(_SC_PAGE_SIZE)) / (1024.0 * 1024.0);
        if (::write(pipeFds[1], &mb, sizeof mb) != sizeof mb)
            ::_exit(3);
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipeFds[1]);
    double current = 0;
    const bool got = pid > 0 && ::read(pipeFds[0], &current, sizeof current) == sizeof current;
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return figures;
    figures.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    figures.peakMb = double(usage.ru_maxrss) / 1024.0;
    figures.currentMb = current;
    return figures;
}

void sideBySide(benchmark::State& state, const std::function<Bytes()>& hostile, const std::function<Bytes()>& plain)
{
    const Bytes file = hostile();
    const Bytes yardstick = plain();
    ChildFigures ours, theirs;
    double oursCpu = 0, theirsCpu = 0;
    for (auto _ : state) {
        theirs = decodeInChild(yardstick);
        ours = decodeInChild(file);
        if (!ours.ok || !theirs.ok) {
            state.SkipWithError("a decode failed");
            return;
        }
        oursCpu += ours.cpuSeconds;
        theirsCpu += theirs.cpuSeconds;
        state.SetIterationTime(ours.cpuSeconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_cpu_ms"] = oursCpu / n * 1e3;
    state.counters["yardstick_cpu_ms"] = theirsCpu / n * 1e3;
    state.counters["cpu_ratio"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0.0;
    state.counters["ours_peak_mb"] = ours.peakMb;
    state.counters["yardstick_peak_mb"] = theirs.peakMb;
    state.counters["peak_beyond_mb"] = ours.peakMb - theirs.peakMb;
    state.counters["ours_current_mb"] = ours.currentMb;
    state.counters["yardstick_current_mb"] = theirs.currentMb;
}

void BM_JpegOfAThousandUnfinishedIccSegments(benchmark::State& state)
{
    sideBySide(state, [] { return hostilemetadata::jpegWithIncompleteIcc(1000); },
               [] { return hostilemetadata::smallJpeg(); });
}

void BM_PngOfAHundredIccpChunksOf16Mb(benchmark::State& state)
{
    sideBySide(state, [] { return hostilemetadata::pngWithManyIccp(100); }, [] { return hostilemetadata::pngWith({}); });
}

void BM_PngOfA40MbXmpPacket(benchmark::State& state)
{
    sideBySide(state, [] { return hostilemetadata::pngWithXmp(40u << 20); }, [] { return hostilemetadata::pngWith({}); });
}

void BM_TiffOfA40MbXmpPacket(benchmark::State& state)
{
    sideBySide(state, [] { return hostilemetadata::tiffWithXmp(40u << 20); },
               [] { return hostilemetadata::tiffWithXmp(0); });
}

} // namespace

BENCHMARK(BM_JpegOfAThousandUnfinishedIccSegments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PngOfAHundredIccpChunksOf16Mb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PngOfA40MbXmpPacket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TiffOfA40MbXmpPacket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
