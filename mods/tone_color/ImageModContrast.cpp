#include "mods/tone_color/ImageModContrast.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModContrast::ImageModContrast(float amount, float center, int version)
    : ImageMod(GrowString("Contrast"), GrowString("Contrast"))
{
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    ModParameter* c = addParameter(tone::contrastCenterEntry(center));
    tone::addFloatKeys(*this, a, "1.7 .5 1.7", 3.0);
    tone::addFloatKeys(*this, c, "90 165 90", 4.513);
    ImageModContrast::setVersion(version);
}

ImageMod* ImageModContrast::createInstance() const
{
    ImageModContrast* mod = new ImageModContrast(1.0f, 90.0f, 2);
    mod->setVersion(version);
    return mod;
}

void ImageModContrast::setVersion(int32_t newVersion)
{
    ImageMod::setVersion(newVersion);
    ModParameter* center = parameterAt(1);
    if (newVersion == 2) {
        if (center)
            center->visible = false;
        description = GrowString("Adjust contrast between the light and dark regions of your image.");
    } else {
        if (center)
            center->visible = true;
        description = GrowString(
            "Adjust contrast. The Contrast Origin slider determines the brightness value from which the contrast "
            "emanates.");
    }
}

namespace {

template <typename T>
void renderContrast(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float a = tone::heldFloatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const float center = mod.version > 1 ? 90.0f : tone::heldFloatValue(mod, 1);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    if (!mask) {
        // Every pixel has the same exponent: a sample's result depends on its value alone.
        const float plainExponent = tone::contrastExponent(a);
        tone::forEachPixelBlock(int64_t(image.width) * image.height, [&](int64_t first, int64_t last) {
            auto map = tone::makeSampleMemo<T>([center, plainExponent](T sample) {
                const float v = static_cast<float>(sample);
                if (v == center)
                    return sample;
                T out;
                storeSample(out, tone::contrastMap(v, center, plainExponent, 255.0f));
                return out;
            });
            T* p = image.data + first * channels;
            for (int64_t i = first; i < last; ++i, p += channels)
                for (int c = 0; c < colour; ++c)
                    p[c] = map(p[c]);
        });
        return;
    }
    tone::forEachContrastPixel(image, a, mask, geometry,
                               [&](T* p, float g) { tone::contrastSamples(p, colour, center, g); });
}

} // namespace

void ImageModContrast::render8(ByteImage& image, const ApplyContext* context) { renderContrast(*this, image, context); }

void ImageModContrast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderContrast(*this, image, context);
}
