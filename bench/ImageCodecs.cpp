// Times a 24 MP JPEG decoded and encoded through the imaging layer beside a plain
// libjpeg-turbo decode and encode of the same data (what djpeg and cjpeg do: 8-bit RGB
// rows in, a JPEG stream out, default settings, quality 90). The layer's decode also
// widens to 16-bit RGBA and reads the photo's properties; it is to stay within 1.15x.

#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include <benchmark/benchmark.h>

#include "platform/ImagingFactory.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients with texture, so the JPEG is of a photo's size rather than trivial.
const std::vector<uint8_t>& rgb()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
        uint32_t noise = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                uint8_t* q = p.data() + (size_t(y) * kWidth + x) * 3;
                q[0] = uint8_t(x * 255 / kWidth + (noise >> 29));
                q[1] = uint8_t(y * 255 / kHeight + (noise >> 28 & 7));
                q[2] = uint8_t((x + y) * 127 / (kWidth + kHeight) + (noise >> 27 & 15));
            }
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> plainEncode(const std::vector<uint8_t>& pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(pixels.data() + size_t(cinfo.next_scanline) * kWidth * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return file;
}

const std::vector<uint8_t>& jpegFile()
{
    static const std::vector<uint8_t> file = plainEncode(rgb());
    return file;
}

void BM_JpegDecodePlainLibjpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& file = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(cinfo.output_width) * cinfo.output_height * 3]);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.get() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_JpegDecodeThroughLayer(benchmark::State& state)
{
    const std::vector<uint8_t>& file = jpegFile();
    platform::ImagingFactory factory;
    for (auto _ : state) {
        platform::DecodedImage image;
        if (factory.decodeBytes(file.data(), file.size(), image) != platform::DecodeStatus::Ok)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.rgba.get());
    }
}

void BM_JpegEncodePlainLibjpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = rgb();
    for (auto _ : state) {
        std::vector<uint8_t> file = plainEncode(pixels);
        benchmark::DoNotOptimize(file.data());
    }
}

void BM_JpegEncodeThroughLayer(benchmark::State& state)
{
    platform::ImagingFactory factory;
    platform::EncodeRequest request;
    request.container = platform::EncodeContainer::Jpeg;
    request.width = kWidth;
    request.height = kHeight;
    request.channels = 3;
    request.bits = 8;
    request.pixels = rgb().data();
    request.quality = 0.9f;
    for (auto _ : state) {
        std::vector<uint8_t> file;
        if (!factory.encode(request, file))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(file.data());
    }
}

} // namespace

BENCHMARK(BM_JpegDecodePlainLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegDecodeThroughLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegEncodePlainLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegEncodeThroughLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
