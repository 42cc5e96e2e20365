// The picture effects on a 24 MP float image at output size, beside one memcpy of the
// image on the same run. After the first render the picture is decoded and resized
// already (cached in the shared record), so these measure the blend alone.
//
//   BM_Memcpy24MP           one copy of the image's samples
//   BM_WatermarkDefaults    Watermark with its defaults (a logo in the lower right)
//   BM_OverlayFill          Image Overlay, "Bounds Fill" over the whole frame

#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/utility/ImageModOverlayImage.h"
#include "mods/utility/ImageModWatermark.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::string& logoPath()
{
    static testsupport::TempFolder folder;
    static const std::string path = [] {
        const std::string p = folder / "logo.png";
        QImage picture(800, 400, QImage::Format_ARGB32);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x)
                picture.setPixelColor(x, y, QColor(x % 256, y % 256, 128, 200));
        picture.save(QString::fromStdString(p), "PNG");
        return p;
    }();
    return path;
}

FloatImage& image()
{
    static FloatImage im(kWidth, kHeight, 3);
    return im;
}

template <typename Mod>
void renderLoop(benchmark::State& state, Mod& mod)
{
    FloatImage& im = image();
    mod.renderFloat(im, nullptr);  // decodes and resizes once
    for (auto _ : state) {
        mod.renderFloat(im, nullptr);
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy24MP(benchmark::State& state)
{
    FloatImage& from = image();
    static FloatImage to(kWidth, kHeight, 3);
    for (auto _ : state) {
        std::memcpy(to.data, from.data, from.sampleCount() * sizeof(float));
        benchmark::ClobberMemory();
    }
}

void BM_WatermarkDefaults(benchmark::State& state)
{
    ImageModWatermark mod;
    mod.parameterAt(0)->asFile()->path = GrowString(logoPath().c_str());
    mod.parameterChanged(0);
    renderLoop(state, mod);
}

void BM_OverlayFill(benchmark::State& state)
{
    ImageModOverlayImage mod;
    mod.parameterAt(0)->asFile()->path = GrowString(logoPath().c_str());
    mod.parameterChanged(0);
    renderLoop(state, mod);
}

BENCHMARK(BM_Memcpy24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WatermarkDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayFill)->Unit(benchmark::kMillisecond);

}  // namespace
