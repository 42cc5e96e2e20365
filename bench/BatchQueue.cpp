// A batch of 20 photo files of 6 MP through the render queue (Exposure, Saturation and
// Sharpen, saved as JPEG quality 90), beside the same pipeline written against libvips'
// C API: JPEG load, a gamma for the exposure, a colour matrix toward the grey for the
// saturation, a 3 x 3 high-pass convolution for the sharpening and a JPEG save at Q 90.
// Both run in each iteration (bench/SideBySide.h); the queue is to stay within 1.0x.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
void runQueue(const BatchFolder& folder, const GrowArray<ImageMod*>& mods, ProcessingQueue& queue)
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

// The same batch through libvips; false when an operation failed.
bool runVips(const BatchFolder& folder, double exposurePower, double saturation, double sharpen)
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

} // namespace

BENCHMARK(BM_BatchQueueBesideLibvips)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
