// A batch of 20 photo files of 6 MP through the render queue (Exposure, Saturation and
// Sharpen, saved as JPEG quality 90), beside the same pipeline written against libvips'
// C API: JPEG load, a gamma for the exposure, a colour matrix toward the grey for the
// saturation, a 3 x 3 high-pass convolution for the sharpening and a JPEG save at Q 90.
// Both run in each iteration (bench/SideBySide.h); the queue is to stay within 1.0x.
// The memory each takes is measured apart, each side running the batch once in a process
// of its own (this program started again), as that process's peak resident size and its
// resident size once the batch is done.

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <vips/vips.h>

#include <benchmark/benchmark.h>

#include "bench/SideBySide.h"
#include "desktop_only/ProcessingQueue.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageSaving.h"
#include "mods/photographic/ImageModSharpen.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"

namespace {

constexpr int kPhotos = 20;
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

// The batch's input files, written once into a folder removed at exit.
struct BatchFolder {
    std::string path;
    std::vector<std::string> inputs;

    BatchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumiyo-batch-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        path = pattern;
        std::filesystem::create_directory(path + "/ours");
        std::filesystem::create_directory(path + "/vips");
        IntImage photo(kWidth, kHeight, IntImage::RGB, IntImage::Depth8);
        for (int i = 0; i < kPhotos; ++i) {
            // Smooth gradients with texture, a different one per photo.
            uint32_t noise = 12345u + uint32_t(i);
            uint8_t* q = photo.data8();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x, q += 3) {
                    noise = noise * 1664525u + 1013904223u;
                    q[0] = uint8_t((x + i * 97) * 255 / (kWidth + kPhotos * 97) + (noise >> 29));
                    q[1] = uint8_t(y * 255 / kHeight + (noise >> 28 & 7));
                    q[2] = uint8_t((x + y + i * 31) * 127 / (kWidth + kHeight) + (noise >> 27 & 15));
                }
            const std::string input = path + "/photo" + std::to_string(i) + ".jpg";
            if (saveImage(DMString(input), photo, 92.0f, nullptr))
                inputs.push_back(input);
        }
    }
    ~BatchFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    std::string output(const char* side, int i) const
    {
        return path + "/" + side + "/photo" + std::to_string(i) + ".jpg";
    }
};

const BatchFolder& batch()
{
    static const BatchFolder folder;
    return folder;
}

// The queue's run of the batch, from the first job queued to the last file written.
template <typename Folder>
void runQueue(const Folder& folder, const GrowArray<ImageMod*>& mods, ProcessingQueue& queue)
{
    for (int i = 0; i < kPhotos; ++i)
        queue.addFileJob(GrowString(folder.inputs[size_t(i)].c_str()), GrowString(folder.output("ours", i).c_str()),
                         -1, -1, mods, 90);
    queue.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> status(queue.statusLock);
            if (!queue.running)
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The batch's inputs in a folder, for a process that did not write them.
struct ExistingBatch {
    std::string path;
    std::vector<std::string> inputs;
    explicit ExistingBatch(const std::string& folder) : path(folder)
    {
        for (int i = 0; i < kPhotos; ++i)
            inputs.push_back(path + "/photo" + std::to_string(i) + ".jpg");
    }
    std::string output(const char* side, int i) const
    {
        return path + "/" + side + "/photo" + std::to_string(i) + ".jpg";
    }
};

// The same batch through libvips; false when an operation failed.
template <typename Folder>
bool runVips(const Folder& folder, double exposurePower, double saturation, double sharpen)
{
    // Rec. 601 luma weights, as the saturation's grey.
    const double luma[3] = {0.299, 0.587, 0.114};
    VipsImage* matrix = vips_image_new_matrix(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            *VIPS_MATRIX(matrix, c, r) = (1.0 - saturation) * luma[c] + (r == c ? saturation : 0.0);
    VipsImage* kernel = vips_image_new_matrix(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            *VIPS_MATRIX(kernel, c, r) = r == 1 && c == 1 ? 1.0 + 8.0 * sharpen : -sharpen;
    bool ok = true;
    for (int i = 0; i < kPhotos && ok; ++i) {
        VipsImage* in = vips_image_new_from_file(folder.inputs[size_t(i)].c_str(), "access",
                                                 VIPS_ACCESS_SEQUENTIAL, nullptr);
        VipsImage *bright = nullptr, *coloured = nullptr, *sharp = nullptr, *bytes = nullptr;
        ok = in && vips_gamma(in, &bright, "exponent", exposurePower, nullptr) == 0 &&
             vips_recomb(bright, &coloured, matrix, nullptr) == 0 &&
             vips_conv(coloured, &sharp, kernel, "precision", VIPS_PRECISION_FLOAT, nullptr) == 0 &&
             vips_cast(sharp, &bytes, VIPS_FORMAT_UCHAR, nullptr) == 0 &&
             vips_jpegsave(bytes, folder.output("vips", i).c_str(), "Q", 90, nullptr) == 0;
        for (VipsImage* image : {in, bright, coloured, sharp, bytes})
            if (image)
                g_object_unref(image);
    }
    g_object_unref(matrix);
    g_object_unref(kernel);
    return ok;
}

void BM_BatchQueueBesideLibvips(benchmark::State& state)
{
    static const bool started = VIPS_INIT("bench_BatchQueue") == 0;
    const BatchFolder& folder = batch();
    if (!started || int(folder.inputs.size()) != kPhotos)
        return state.SkipWithError("libvips did not start or the photos could not be written");
    ImageModExposure exposure(1.3f);
    ImageModSaturation saturation(1.3f);
    ImageModSharpen sharpen(50.0f);
    GrowArray<ImageMod*> mods;
    mods.push(&exposure);
    mods.push(&saturation);
    mods.push(&sharpen);
    ProcessingQueue queue;
    benchside::sideBySide(
        state,
        [&] {
            runQueue(folder, mods, queue);
            std::lock_guard<std::mutex> status(queue.statusLock);
            return queue.errorFlag == 0;
        },
        [&] { return runVips(folder, 1.0 / 1.3, 1.3, sharpen.strength()); });
}

// The mods of the batch, owned by the caller.
struct BatchMods {
    ImageModExposure exposure{1.3f};
    ImageModSaturation saturation{1.3f};
    ImageModSharpen sharpen{50.0f};
    GrowArray<ImageMod*> list;
    BatchMods()
    {
        list.push(&exposure);
        list.push(&saturation);
        list.push(&sharpen);
    }
};

// A line of /proc/self/status in MB ("VmHWM", "VmRSS"); -1 when missing.
double statusMegabytes(const char* key)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    double kilobytes = -1;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, length) == 0 && line[length] == ':')
            kilobytes = std::atof(line + length + 1);
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes / 1024.0;
}

// The child's side: runs the batch once in this fresh process and prints its peak and
// current resident size in MB; 0 on success.
int runSide(const std::string& side, const std::string& folder)
{
    const ExistingBatch batch(folder);
    bool ok = false;
    if (side == "ours") {
        BatchMods mods;
        {
            ProcessingQueue queue;
            runQueue(batch, mods.list, queue);
            std::lock_guard<std::mutex> status(queue.statusLock);
            ok = queue.errorFlag == 0;
        }
    } else {
        BatchMods mods;  // the sharpening's strength
        ok = VIPS_INIT("bench_BatchQueue") == 0 && runVips(batch, 1.0 / 1.3, 1.3, mods.sharpen.strength());
    }
    std::printf("%.1f %.1f\n", statusMegabytes("VmHWM"), statusMegabytes("VmRSS"));
    return ok ? 0 : 1;
}

// Runs one side in a process of its own; false when it failed.
bool sideInChild(const char* side, const std::string& folder, double& peak, double& current)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' --batch-side " + side + " '" + folder + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return false;
    const bool read = std::fscanf(child, "%lf %lf", &peak, &current) == 2;
    return ::pclose(child) == 0 && read;
}

void BM_BatchQueueMemoryBesideLibvips(benchmark::State& state)
{
    const BatchFolder& folder = batch();
    if (int(folder.inputs.size()) != kPhotos)
        return state.SkipWithError("the photos could not be written");
    double oursPeak = 0, oursNow = 0, vipsPeak = 0, vipsNow = 0;
    for (auto _ : state) {
        if (!sideInChild("ours", folder.path, oursPeak, oursNow) || !sideInChild("vips", folder.path, vipsPeak, vipsNow))
            return state.SkipWithError("a side's process failed");
    }
    state.counters["ours_peak_mb"] = oursPeak;
    state.counters["yardstick_peak_mb"] = vipsPeak;
    state.counters["peak_ratio"] = vipsPeak > 0 ? oursPeak / vipsPeak : 0.0;
    state.counters["ours_rss_mb"] = oursNow;
    state.counters["yardstick_rss_mb"] = vipsNow;
}

} // namespace

BENCHMARK(BM_BatchQueueBesideLibvips)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchQueueMemoryBesideLibvips)->Unit(benchmark::kMillisecond)->Iterations(1);

// "--batch-side ours|vips <folder>" runs one side of the memory benchmark; anything else
// runs the benchmarks.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--batch-side") == 0)
        return runSide(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
