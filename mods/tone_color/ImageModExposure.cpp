#include "mods/tone_color/ImageModExposure.h"

#include <cmath>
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
    const float a = tone::heldFloatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int width = image.width;
    if (!mask) {
        // Every pixel has the same amount: the gamma of a sample depends on its value alone,
        // and the power of the curve is the same for all of them.
        const float weight = a < 1.0f ? std::pow(1.0f - std::fabs(a - 1.0f), 0.4f) : 1.0f;
        const float power = gammaPower(a);
        const bool darker = a < 1.0f;
        const int colour = image.colorChannels;
        tone::forEachPixelBlock(int64_t(image.width) * image.height, [&](int64_t first, int64_t last) {
            auto gamma = tone::makeSampleMemo<T>([a, power](T c) {
                if constexpr (std::is_same_v<T, uint8_t>)
                    return gammaSample8(c, a, power);
                else
                    return gammaSampleF(c, a, power);
            });
            T* p = image.data + first * channels;
            if (colour == 3) {
                // The luma of a pixel of three or more channels reads its first three samples,
                // so a fourth (alpha) sample changes nothing here.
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
        });
        return;
    }
    const float plainWeight = a < 1.0f ? std::pow(1.0f - std::fabs(a - 1.0f), 0.4f) : 1.0f;
    tone::forEachPixelBlock(int64_t(image.width) * image.height, [&](int64_t first, int64_t last) {
        T* p = image.data + first * channels;
        for (int64_t i = first; i < last; ++i, p += channels) {
            float e = a;
            float weight = plainWeight;
            if (mask) {
                e = 1.0f + (a - 1.0f) * tone::maskValue(mask, image, int(i % width), int(i / width), geometry);
                if (e < 1.0f)
                    weight = std::pow(1.0f - std::fabs(e - 1.0f), 0.4f);
            }
            image.gamma(p, e);
            if (e < 1.0f)
                image.saturatePixel(p, weight);
        }
    });
}

} // namespace

void ImageModExposure::render8(ByteImage& image, const ApplyContext* context) { renderExposure(*this, image, context); }

void ImageModExposure::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderExposure(*this, image, context);
}
