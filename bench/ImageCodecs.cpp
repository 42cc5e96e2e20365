// Opening and saving a 24 MP photo the way the program does, each beside its yardstick
// in the same run: a JPEG opened into the working image beside a plain libjpeg-turbo
// decode of the same file into 8-bit RGB rows (what djpeg does), a JPEG saved at quality
// 90 beside a plain libjpeg-turbo encode of the same rows to a file (what cjpeg does),
// and a 16-bit TIFF (as the program writes them, ZIP compressed) opened into the working
// image beside libvips loading it into memory. The bounds: 1.15x, 1.15x and 1.2x.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <vips/vips.h>

#include <benchmark/benchmark.h>

#include "bench/SideBySide.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "media/WorkingImage.h"

namespace {

// Each benchmark passes two callables to benchside::sideBySide, the program's own path first and
// the plain library's second, and each callable returns false on failure. Inputs come from one
// shared Files object, built on the first call to files() and before sideBySide starts, so
// creating them stays out of both callables. An empty path or folder in it marks a step that
// failed, and each benchmark checks the one it depends on before measuring.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients with texture, so the files are of a photo's size rather than trivial.
IntImage photo(int depth)
{
    IntImage image(kWidth, kHeight, IntImage::RGB, depth);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The unsigned product wraps modulo 2^32, and one step per pixel from a fixed seed
            // gives both depths the same texture.
            noise = noise * 1664525u + 1013904223u;
            // The shift binds before the mask, and the noise comes from the high bits because the
            // low bits of such a generator repeat quickly. Blue, for instance, peaks at 126 + 15 =
            // 141.
            const int v[3] = {x * 255 / kWidth + int(noise >> 29), y * 255 / kHeight + int(noise >> 28 & 7),
                              (x + y) * 127 / (kWidth + kHeight) + int(noise >> 27 & 15)};
            const size_t first = (size_t(y) * kWidth + size_t(x)) * 3;
            for (int k = 0; k < 3; ++k) {
                // At 16 bits, 257 stretches a level over the wider range (100 becomes 25700), and
                // a byte of noise per channel fills the steps between levels.
                if (depth == IntImage::Depth8)
                    image.data8()[first + size_t(k)] = uint8_t(v[k]);
                else
                    image.data16()[first + size_t(k)] = uint16_t(v[k] * 257 + int(noise >> (k * 8) & 255));
            }
        }
    return image;
}

// The benchmark's files, written once into a folder removed at exit.
struct Files {
    std::string folder;
    // Filled before the constructor body runs, so the pixels exist even when no folder could be
    // made.
    IntImage rgb = photo(IntImage::Depth8);
    std::string jpeg, tiff;

    Files()
    {
        // mkdtemp replaces the X's in place, hence the writable string. The folder is assigned
        // only after it succeeds, so on failure the destructor has nothing to remove.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumiyo-codecs-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        folder = pattern;
        MediaInfo deep;
        deep.bitsPerSample = 16;
        if (saveImage(DMString(folder + "/photo.jpg"), rgb, 90.0f, nullptr))
            jpeg = folder + "/photo.jpg";
        // The 16-bit picture is a temporary, released after the save; only the 8-bit one is kept.
        if (saveImage(DMString(folder + "/photo.tif"), photo(IntImage::Depth16), 90.0f, &deep))
            tiff = folder + "/photo.tif";
    }
    ~Files()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
};

const Files& files()
{
    static const Files made;
    return made;
}

bool openWorking(const std::string& path)
{
    FloatImage image;
    MediaInfo info;
    const bool ok = loadWorkingImage(image, DMString(path), &info);
    benchmark::DoNotOptimize(image.data);
    // Runs whether or not the load succeeded.
    freeMetadataList(info);
    return ok;
}

bool plainDecode(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The standard handler exits the process on a fatal libjpeg error, so false from here means
    // only that the file did not open.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    // Must follow jpeg_read_header, which sets the default, and precede jpeg_start_decompress,
    // which fixes the output size used below.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(cinfo.output_width) * cinfo.output_height * 3]);
    // jpeg_read_scanlines advances output_scanline itself.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.get() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    benchmark::DoNotOptimize(pixels.get());
    return true;
}

bool plainEncode(const IntImage& rgb, const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(rgb.width);
    cinfo.image_height = JDIMENSION(rgb.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and resets the quality, so jpeg_set_quality comes after
    // it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, though compression only reads the samples.
        JSAMPROW row = const_cast<JSAMPLE*>(rgb.data8() + size_t(cinfo.next_scanline) * size_t(rgb.width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes buffered bytes, so a late write error counts as failure.
    return std::fclose(out) == 0;
}

bool vipsLoad(const std::string& path)
{
    VipsImage* image = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!image)
        return false;
    size_t size = 0;
    // libvips evaluates lazily: opening reads the header, and the pixels are decoded here.
    void* pixels = vips_image_write_to_memory(image, &size);
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
    g_object_unref(image);
    return pixels != nullptr;
}

void BM_JpegOpenBesideLibjpeg(benchmark::State& state)
{
    const Files& f = files();
    if (f.jpeg.empty())
        return state.SkipWithError("the JPEG could not be written");
    benchside::sideBySide(state, [&] { return openWorking(f.jpeg); }, [&] { return plainDecode(f.jpeg); });
}

void BM_JpegSaveBesideLibjpeg(benchmark::State& state)
{
    const Files& f = files();
    // Only the folder matters, since the pixels come from memory and not from the saved JPEG.
    if (f.folder.empty())
        return state.SkipWithError("no folder for the files");
    const std::string ours = f.folder + "/saved.jpg", plain = f.folder + "/plain.jpg";
    benchside::sideBySide(
        state,
        [&] {
            MediaInfo info;
            return saveImage(DMString(ours), f.rgb, 90.0f, &info);
        },
        [&] { return plainEncode(f.rgb, plain); });
}

void BM_Tiff16OpenBesideLibvips(benchmark::State& state)
{
    // Static, so libvips starts once however often the library calls this function.
    static const bool started = VIPS_INIT("bench_ImageCodecs") == 0;
    const Files& f = files();
    if (!started || f.tiff.empty())
        return state.SkipWithError("libvips did not start or the TIFF could not be written");
    benchside::sideBySide(state, [&] { return openWorking(f.tiff); }, [&] { return vipsLoad(f.tiff); });
}

} // namespace

BENCHMARK(BM_JpegOpenBesideLibjpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_JpegSaveBesideLibjpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Tiff16OpenBesideLibvips)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
