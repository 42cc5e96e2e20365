#include "mods/tone_color/ImageModExposure.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModExposure::ImageModExposure(float amount) : ImageMod(GrowString("Exposure"), GrowString("Exposure"))
{
    description = GrowString("Adjust exposure, which affects the brightness of an image.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, "1.8 .2 1.8", 3.0);
}

ImageMod* ImageModExposure::createInstance() const { return new ImageModExposure(1.0f); }

ModParameter* ImageModExposure::amountParameter() { return parameterAt(0); }

namespace {

template <typename T>
void renderExposure(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if (mask) {
        renderExposureMasked(image, a, [&](int x, int y) { return tone::maskValue(mask, image, x, y, geometry); });
        return;
    }
    const int channels = image.fPixelWidth;
    const int64_t pixels = int64_t(image.width) * image.height;
    const float power = gammaPower(a);
    const auto exact = [a, power](T c) {
        if constexpr (std::is_same_v<T, uint8_t>)
            return gammaSample8(c, a, power);
        else
            return gammaSampleF(c, a, power);
    };
    // A large float image reads the curve from a table built once for the render; 8-bit
    // and small images keep the exact power (remembered per sample value).
    std::unique_ptr<tone::SampleCurveTable> table;
    if constexpr (std::is_same_v<T, float>)
        table = std::move(ExposureFloatCurve(a, pixels).table);
    // Every pixel has the same amount: the gamma of a sample depends on its value alone,
    // and the power of the curve is the same for all of them.
    const float weight = exposureDarkWeight(a);
    const bool darker = a < 1.0f;
    const int colour = image.colorChannels;
    tone::forEachPixelBlock(pixels, [&](int64_t first, int64_t last) {
        const auto run = [&](auto&& gamma) {
            T* p = image.data + first * channels;
            if (colour == 3) {
                // The luma of a pixel of three or more channels reads its first three
                // samples, so a fourth (alpha) sample changes nothing here.
                for (int64_t i = first; i < last; ++i, p += channels) {
                    p[0] = gamma(p[0]);
                    p[1] = gamma(p[1]);
                    p[2] = gamma(p[2]);
                    if (darker)
                        saturateSamples(p, 3, 3, weight);
                }
                return;
            }
            for (int64_t i = first; i < last; ++i, p += channels) {
                for (int c = 0; c < colour; ++c)
                    p[c] = gamma(p[c]);
                if (darker)
                    saturateSamples(p, channels, colour, weight);
            }
        };
        if constexpr (std::is_same_v<T, float>) {
            if (table) {
                run([&](float c) { return (*table)(c, exact); });
                return;
            }
        }
        run(tone::makeSampleMemo<T>(exact));
    });
}

} // namespace

void ImageModExposure::render8(ByteImage& image, const ApplyContext* context) { renderExposure(*this, image, context); }

void ImageModExposure::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderExposure(*this, image, context);
}

ExposureFloatCurve::ExposureFloatCurve(float a, int64_t pixels)
    : exact{a, gammaPower(a)}, darker(a < 1.0f), darkWeight(exposureDarkWeight(a))
{
    if (pixels >= tone::SampleCurveTable::kMinPixels)
        table = std::make_unique<tone::SampleCurveTable>(exact);
}
