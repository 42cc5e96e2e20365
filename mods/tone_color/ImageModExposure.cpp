#include "mods/tone_color/ImageModExposure.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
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
    const int channels = image.fPixelWidth;
    const int width = image.width;
    tone::forEachPixelBlock(int64_t(image.width) * image.height, [&](int64_t first, int64_t last) {
        T* p = image.data + first * channels;
        for (int64_t i = first; i < last; ++i, p += channels) {
            float e = a;
            if (mask)
                e = 1.0f + (a - 1.0f) * tone::maskValue(mask, image, int(i % width), int(i / width), geometry);
            image.gamma(p, e);
            if (e < 1.0f)
                image.saturatePixel(p, std::pow(1.0f - std::fabs(e - 1.0f), 0.4f));
        }
    });
}

} // namespace

void ImageModExposure::render8(ByteImage& image, const ApplyContext* context) { renderExposure(*this, image, context); }

void ImageModExposure::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderExposure(*this, image, context);
}
