// The frame effects on a 24-megapixel float RGB image (6000 x 4000): Vignette beside one
// copy of the image, Sharpen at full resolution beside the image's own 3 x 3 convolution,
// and Circular Blur with each method at several Amounts (its cost grows linearly with the
// local radius; Circle at Amount 100 should take at most 3 s on 15 cores), anchored by libvips'
// gaussblur at the sigma of the Gaussian method's largest kernel on the same image.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <vips/vips.h>

#include "BenchImages.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/photographic/ImageModRadialBlur.h"
#include "mods/photographic/ImageModSharpen.h"
#include "mods/photographic/ImageModVignette.h"

namespace {

void pixelsProcessed(benchmark::State& state, const FloatImage& image)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(image.width) * image.height);
}

void BM_CopyImage(benchmark::State& state) { benchimages::memcpyBench(state); }

void BM_Vignette(benchmark::State& state)
{
    ImageModVignette vignette(0.75f, 50.0f, 1.0f);
    benchimages::renderBench(state, vignette);
    pixelsProcessed(state, benchimages::source());
}

void BM_Convolve3x3(benchmark::State& state)
{
    const FloatImage& src = benchimages::source();
    FloatImage out(0, 0, 3);
    const float kernel[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    for (auto _ : state) {
        src.convolve(kernel, 3, 3, out);
        benchmark::DoNotOptimize(out.data);
    }
    pixelsProcessed(state, src);
}

void BM_Sharpen(benchmark::State& state)
{
    ImageModSharpen sharpen(50.0f, 2);
    benchimages::renderBench(state, sharpen);
    pixelsProcessed(state, benchimages::source());
}

// Amount in hundredths as the argument.
void radialBlur(benchmark::State& state, int method)
{
    ImageModRadialBlur blur(float(state.range(0)) * 0.01f, 50.0f, 1.0f, method);
    benchimages::renderBench(state, blur);
    const FloatImage& work = benchimages::source();
    state.counters["largest_radius"] = blur.largestRadius(work.width, work.height);
    pixelsProcessed(state, work);
}

void BM_CircularBlurGaussian(benchmark::State& state) { radialBlur(state, 0); }
void BM_CircularBlurBox(benchmark::State& state) { radialBlur(state, 1); }
void BM_CircularBlurCircle(benchmark::State& state) { radialBlur(state, 2); }

// The standard deviation of the Gaussian method's kernel at its largest radius.
double softKernelSigma(float radius)
{
    std::vector<float> taps(size_t(2 * int(std::ceil(radius)) + 1));
    const int n = ImageModRadialBlur::softKernel(radius, taps.data());
    double variance = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = double(i - n / 2);
        variance += double(taps[size_t(i)]) * d * d;
    }
    return std::sqrt(variance);
}

// libvips' Gaussian blur of the same float image at the sigma the Circular Blur's
// Gaussian method reaches at that Amount (in hundredths), computed into memory.
void BM_VipsGaussblur(benchmark::State& state)
{
    static const bool started = VIPS_INIT("bench_photographic") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const FloatImage& src = benchimages::source();
    ImageModRadialBlur blur(float(state.range(0)) * 0.01f, 50.0f, 1.0f, 0);
    const double sigma = softKernelSigma(blur.largestRadius(src.width, src.height));
    VipsImage* in = vips_image_new_from_memory(src.data, src.sampleCount() * sizeof(float), src.width,
                                               src.height, src.fPixelWidth, VIPS_FORMAT_FLOAT);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (vips_gaussblur(in, &out, sigma, "precision", VIPS_PRECISION_FLOAT, nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        size_t size = 0;
        void* pixels = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        g_object_unref(out);
    }
    g_object_unref(in);
    state.counters["sigma"] = sigma;
    pixelsProcessed(state, src);
}

} // namespace

BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vignette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convolve3x3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsGaussblur)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CircularBlurGaussian)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CircularBlurBox)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CircularBlurCircle)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
