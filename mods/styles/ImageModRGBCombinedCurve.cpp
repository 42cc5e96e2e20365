#include "mods/styles/ImageModRGBCombinedCurve.h"

#include <cmath>
#include <type_traits>

#include "mods/styles/LegacySupport.h"

ImageModRGBCombinedCurve::ImageModRGBCombinedCurve(float amount, Curve curve)
    : ImageMod(GrowString("RGB Curve"), GrowString("RGB Curve"))
{
    description = GrowString("Adjust RGB values together using a curve editor.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    addParameter(tone::curveEntry("Curve", curve));
}

ImageMod* ImageModRGBCombinedCurve::createInstance() const { return new ImageModRGBCombinedCurve(1.0f, Curve(0)); }

namespace {

// Every sample, rows in blocks on the parallel-for; the mask is not consulted.
template <typename T>
void renderRGBCombinedCurve(const ImageMod& mod, ImageBuffer<T>& image)
{
    const Curve* curve = tone::curveToApply(mod, image, 0.0f, 1.0f);
    const float a = tone::floatValue(mod, 0);
    if (!curve || std::isnan(a) || image.width < 1 || image.height < 1)
        return;
    const auto map = [&](T v) {
        const float s = static_cast<float>(v);
        T out;
        storeSample(out, 255.0f * a * curve->valueAt(legacy::unitOf(v)) + (1.0f - a) * s);
        return out;
    };
    const size_t rowSamples = size_t(image.width) * size_t(image.fPixelWidth);
    if constexpr (std::is_same_v<T, uint8_t>) {
        // 256 possible samples: each is computed once.
        const auto memo = tone::makeSampleMemo<uint8_t>(map);
        legacy::forEachRowBlock(image.width, image.height, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                uint8_t* p = image.row(y);
                for (size_t i = 0; i < rowSamples; ++i)
                    p[i] = memo(p[i]);
            }
        });
    } else {
        legacy::forEachRowBlock(image.width, image.height, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                float* p = image.row(y);
                for (size_t i = 0; i < rowSamples; ++i)
                    p[i] = map(p[i]);
            }
        });
    }
}

} // namespace

void ImageModRGBCombinedCurve::render8(ByteImage& image, const ApplyContext*)
{
    renderRGBCombinedCurve(*this, image);
}

void ImageModRGBCombinedCurve::renderFloat(FloatImage& image, const ApplyContext*)
{
    renderRGBCombinedCurve(*this, image);
}
