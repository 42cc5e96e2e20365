// The prefix cache during a drag: a 10-mod stack on a 24 MP float image where only the
// last mod changes, against that last mod rendered alone.
//
//   BM_ReRenderLastModChanged/<cost>  cached pipeline, 10 mods, the last one changed each time
//   BM_LastModAlone/<cost>            uncached pipeline, a list of only that mod, same input/output
//   BM_LastModRenderFloat/<cost>      the mod's renderFloat alone, in place (no copy at all)
// cost 0: a multiply-add per sample (memory bound); cost 1: a power curve per sample.

#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/ImageMod.h"
#include "mods/ModParameter.h"
#include "platform/Parallel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One image of this size holds 6000 x 4000 x 3 = 72,000,000 floats, or 288 MB, so each further
// copy weighs on memory as well as on time.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Its single parameter sits at index 0, where both renderFloat and the benchmarks reach for it;
// cost is a plain member beside the parameter list.
class BenchMod : public ImageMod {
public:
    int cost;
    explicit BenchMod(int cost = 0, float value = 0.5f)
        : ImageMod(GrowString("Bench"), GrowString("")), cost(cost)
    {
        ModParameter entry(GrowString("Amount"));
        entry.setFloat(value, 0.0f, 1.0f, true, true);
        addParameter(entry);
    }
    ImageMod* createInstance() const override { return new BenchMod(cost, 0.5f); }
    void copyFrom(const ImageMod& other) override
    {
        ImageMod::copyFrom(other);
        // The base class knows nothing of cost, so it is copied here; the cast is unchecked and
        // needs other to be a BenchMod.
        cost = static_cast<const BenchMod&>(other).cost;
    }
    void renderFloat(FloatImage& image, const ApplyContext*) override
    {
        // Read once before the rows are split up, so all rows of a render use the same amount.
        const float a = floatParameterValue(*parameters[0]);
        const size_t rowSamples = size_t(image.width) * size_t(image.fPixelWidth);
        const int mode = cost;
        platform::parallelFor(0, image.height, [&](int y) {
            float* p = image.row(y);
            if (mode == 0) {
                // With a = 0.45 the gain is 0.945, and a sample of 100 becomes 94.5 + 0.45 =
                // 94.95.
                const float gain = 0.9f + 0.1f * a;
                for (size_t i = 0; i < rowSamples; ++i)
                    p[i] = p[i] * gain + a;
            } else {
                const float gamma = 0.8f + 0.4f * a;
                for (size_t i = 0; i < rowSamples; ++i) {
                    // Clamped to 0..255 first: std::pow of a negative base with a fractional
                    // exponent gives NaN. A NaN sample fails the first comparison and becomes 0.
                    const float v = p[i] > 0.0f ? (p[i] < 255.0f ? p[i] : 255.0f) : 0.0f;
                    p[i] = 255.0f * std::pow(v * (1.0f / 255.0f), gamma);
                }
            }
        });
    }
};

FloatImage& sourceImage()
{
    // Filled on the first call and shared by later ones, so callers must not write to it. Each
    // benchmark first calls this before its timed loop, which keeps the fill out of the results.
    static FloatImage image = [] {
        FloatImage im(kWidth, kHeight, 3);
        platform::parallelFor(0, kHeight, [&](int y) {
            float* p = im.row(y);
            for (int x = 0; x < kWidth * 3; ++x)
                p[x] = float((x * 7 + y * 13) % 256);
        });
        return im;
    }();
    return image;
}

void renderList(ProcessingPipeline& pipeline, const std::vector<std::unique_ptr<BenchMod>>& mods,
                FloatImage* input, FloatImage* output)
{
    // Holds bare pointers; the vector keeps ownership and must outlive the render.
    GrowArray<ImageMod*> list;
    for (const auto& m : mods)
        list.push(m.get());
    // Taken before contextValue and geometry are written, so both are set under the lock.
    pipeline.renderLock.lock();
    pipeline.contextValue = 0;
    pipeline.geometry = nullptr;
    pipeline.render(list, input, output);
}

void BM_ReRenderLastModChanged(benchmark::State& state)
{
    const int cost = int(state.range(0));
    std::vector<std::unique_ptr<BenchMod>> mods;
    for (int i = 0; i < 10; ++i)
        mods.emplace_back(new BenchMod(cost, 0.05f * float(i)));
    ProcessingPipeline pipeline(true);
    FloatImage output;
    float value = 0.0f;
    // First render, then the one that stores the image after mod 9.
    for (int warm = 0; warm < 2; ++warm) {
        mods.back()->parameters[0]->asFloat()->value = (value += 0.01f);
        renderList(pipeline, mods, &sourceImage(), &output);
    }
    for (auto _ : state) {
        // Every iteration needs an amount unlike the previous one, or the last mod would not count
        // as changed. The wrap comes after the assignment: the first value above 0.9 is still
        // rendered, then the next is 0.001.
        mods.back()->parameters[0]->asFloat()->value = (value += 0.001f);
        if (value > 0.9f)
            value = 0.0f;
        renderList(pipeline, mods, &sourceImage(), &output);
        benchmark::DoNotOptimize(output.data);
    }
    // The index is zero-based: 8 is the ninth mod, the last one whose input and settings stay the
    // same throughout the loop.
    if (pipeline.cachedIndex != 8)
        state.SkipWithError("the kept image is not the one after mod 9");
}

void BM_LastModAlone(benchmark::State& state)
{
    const int cost = int(state.range(0));
    std::vector<std::unique_ptr<BenchMod>> mods;
    mods.emplace_back(new BenchMod(cost, 0.45f));
    ProcessingPipeline pipeline(false);
    FloatImage output;
    // An untimed render that takes the first-use work, such as building the source, out of the
    // measurement.
    renderList(pipeline, mods, &sourceImage(), &output);
    for (auto _ : state) {
        renderList(pipeline, mods, &sourceImage(), &output);
        benchmark::DoNotOptimize(output.data);
    }
}

void BM_LastModRenderFloat(benchmark::State& state)
{
    BenchMod mod(int(state.range(0)), 0.45f);
    // A private copy, because renderFloat overwrites its image. It is not restored between
    // iterations, so each works on the previous result: at cost 0 samples drift towards 0.45 /
    // 0.055, about 8.2.
    FloatImage image(sourceImage());
    for (auto _ : state) {
        mod.renderFloat(image, nullptr);
        benchmark::DoNotOptimize(image.data);
    }
}

} // namespace

// Real time is used because the rows may run on other threads, whose work the default CPU time of
// the main thread would miss.
BENCHMARK(BM_ReRenderLastModChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LastModAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LastModRenderFloat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
