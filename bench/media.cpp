// Times the video writer and the media reader at 1080p beside the ffmpeg program doing
// the same work in the same run: 300 frames encoded with the same libx264 settings
// (Main profile, the writer's mean bit rate and GOP size), and a 1080p H.264 file
// decoded to 16-bit RGB. The writer should stay within 1.2x of the program.

#include "media/DMMediaLoader.h"
#include "media/DMMediaSaverWindows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The ffmpeg command lines spell out 1920x1080 themselves, so a change of size here must be made
// there too, or the two sides no longer do the same work.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;
constexpr float kQuality = 0.5f;
// The writer takes its frame rate from this value, while the program's side states 30 separately,
// in "-r 30" and in the GOP size call. All three have to agree.
const VideoLoaderSaverTime kFrameDuration{1, 30};

// The same name gives the same path throughout one process, which the exit handler in decodeSource
// relies on. The process id keeps runs going on at the same time apart.
std::string scratchPath(const char* name)
{
    // An unset TMPDIR and an empty one both fall back to /tmp.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/lumiyo-bench-" + std::to_string(::getpid()) + "-" + name;
}

// A pattern that moves from frame to frame, so the encoder has motion to search.
void fillFrame(IntImage& frame, int index)
{
    for (int y = 0; y < frame.height; ++y) {
        uint16_t* p = frame.data16() + size_t(y) * frame.width * 3;
        for (int x = 0; x < frame.width; ++x, p += 3) {
            // Multiplying by 257 spreads 0..255 over the full 16 bits: 255 * 257 = 65535. Red
            // moves 4 pixels a frame and green 2 rows, while blue stays still.
            p[0] = uint16_t(((x + 4 * index) & 255) * 257);
            p[1] = uint16_t(((y + 2 * index) & 255) * 257);
            p[2] = uint16_t(((x ^ y) & 255) * 257);
        }
    }
}

void BM_WriterH264_1080p(benchmark::State& state)
{
    const std::string path = scratchPath("writer.mp4");
    IntImage frame(kWidth, kHeight, IntImage::RGB, IntImage::Depth16);
    for (auto _ : state) {
        std::unique_ptr<DMMediaSaver> saver(createMediaSaver());
        if (!saver->open(path, kWidth, kHeight, kFrameDuration, 0, 44100, kQuality, 1)) {
            state.SkipWithError("writer did not open");
            break;
        }
        for (int i = 0; i < kFrames; ++i) {
            // Filling the frame is timed here and in the program's benchmark alike, so it adds the
            // same work to both.
            fillFrame(frame, i);
            saver->writeVideoFrame(frame);
        }
        // Kept inside the loop so that the time covers closing the file as well as handing over
        // the frames.
        saver->finish();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_FfmpegProgramH264_1080p(benchmark::State& state)
{
    const std::string path = scratchPath("program.mp4");
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt yuyv422 -s 1920x1080 -r 30 -i -"
        " -c:v libx264 -profile:v main -pix_fmt yuv420p -b:v "
        + std::to_string(videoMeanBitRate(kWidth, kHeight, kQuality)) + " -g "
        + std::to_string(videoGopSize(30.0f, kQuality)) + " '" + path + "'";
    IntImage frame(kWidth, kHeight, IntImage::RGB, IntImage::Depth16);
    // YUY2 takes two bytes a pixel: 1920 * 2 * 1080 = 4147200 bytes a frame, the size ffmpeg
    // expects for each yuyv422 picture on its input.
    std::vector<uint8_t> yuy2(size_t(kWidth) * 2 * kHeight);
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "w");
        if (!pipe) {
            state.SkipWithError("ffmpeg did not start");
            break;
        }
        for (int i = 0; i < kFrames; ++i) {
            fillFrame(frame, i);
            convertFrameToYuy2(frame, kWidth, kHeight, yuy2.data());
            std::fwrite(yuy2.data(), 1, yuy2.size(), pipe);
        }
        // pclose waits for the program to exit, so the frames it still has to encode after the
        // last write are part of the time.
        if (::pclose(pipe) != 0)
            state.SkipWithError("ffmpeg failed");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// A 1080p H.264 file of 120 frames, made once by the ffmpeg program.
const std::string& decodeSource()
{
    // Runs on the first call only, and both decode benchmarks call it ahead of their loops, so
    // making the file is not timed. A failure is kept as an empty path, which they test for.
    static const std::string path = [] {
        const std::string p = scratchPath("source.mp4");
        const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi"
                                    " -i testsrc2=size=1920x1080:rate=30 -frames:v 120 -c:v libx264"
                                    " -pix_fmt yuv420p '" + p + "'";
        if (std::system(command.c_str()) != 0)
            return std::string();
        // The path is built anew because atexit takes a plain function, which cannot capture, and
        // because the static string is already destroyed when this handler runs.
        std::atexit([] { std::remove(scratchPath("source.mp4").c_str()); });
        return p;
    }();
    return path;
}

void BM_ReaderDecode1080p(benchmark::State& state)
{
    const std::string& path = decodeSource();
    std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    IntImage frame;
    int64_t frames = 0;
    for (auto _ : state) {
        if (path.empty() || !reader->open(path)) {
            state.SkipWithError("no source file");
            break;
        }
        VideoLoaderSaverTime time;
        // Any result other than 3 ends the pass, and only frames that gave 3 are counted.
        while (reader->readVideoFrame(frame, time) == 3)
            ++frames;
    }
    state.SetItemsProcessed(frames);
}

void BM_FfmpegProgramDecode1080pToRgb48(benchmark::State& state)
{
    const std::string& path = decodeSource();
    // The output goes to /dev/null, so no disk writing is timed, but starting the program is.
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -i '" + path
                                + "' -sws_flags bilinear -pix_fmt rgb48le -f rawvideo -y /dev/null";
    for (auto _ : state) {
        if (path.empty() || std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    }
    // 120 is the frame count given to ffmpeg in decodeSource and must change with it.
    state.SetItemsProcessed(state.iterations() * 120);
}

// Wall time is used because the ffmpeg program works in a process of its own, whose CPU time would
// not show in this thread's.
BENCHMARK(BM_WriterH264_1080p)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_FfmpegProgramH264_1080p)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReaderDecode1080p)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FfmpegProgramDecode1080pToRgb48)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
