#include "mods/tone_color/ImageModContrast.h"

#include <memory>
#include <type_traits>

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
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const float center = mod.version > 1 ? 90.0f : tone::floatValue(mod, 1);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    const float plainExponent = tone::contrastExponent(a);
    const auto exact = [center, plainExponent](T sample) {
        const float v = static_cast<float>(sample);
        if (v == center)
            return sample;
        T out;
        storeSample(out, tone::contrastMap(v, center, plainExponent, 255.0f));
        return out;
    };
    // A large float image reads the curve from a table built once for the render; 8-bit
    // and small images keep the exact power (remembered per sample value). A sample at the
    // centre is kept as it is either way.
    std::unique_ptr<tone::SampleCurveTable> table;
    if constexpr (std::is_same_v<T, float>) {
        if (int64_t(image.width) * image.height >= tone::SampleCurveTable::kMinPixels)
            table = std::make_unique<tone::SampleCurveTable>(exact);
    }
    const auto fromTable = [&](float v) { return v == center ? v : (*table)(v, exact); };
    if (!mask) {
        // Every pixel has the same exponent: a sample's result depends on its value alone.
        tone::forEachPixelBlock(int64_t(image.width) * image.height, [&](int64_t first, int64_t last) {
            const auto run = [&](auto&& map) {
                T* p = image.data + first * channels;
                for (int64_t i = first; i < last; ++i, p += channels)
                    for (int c = 0; c < colour; ++c)
                        p[c] = map(p[c]);
            };
            if constexpr (std::is_same_v<T, float>) {
                if (table) {
                    run(fromTable);
                    return;
                }
            }
            run(tone::makeSampleMemo<T>(exact));
        });
        return;
    }
    tone::forEachContrastPixel(image, a, mask, geometry, [&](T* p, float g) {
        // Where the mask gives the full amount the pixel reads the render's table, so a full
        // mask renders as no mask does.
        if constexpr (std::is_same_v<T, float>) {
            if (table && g == plainExponent) {
                for (int c = 0; c < colour; ++c)
                    p[c] = fromTable(p[c]);
                return;
            }
        }
        tone::contrastSamples(p, colour, center, g);
    });
}

} // namespace

void ImageModContrast::render8(ByteImage& image, const ApplyContext* context) { renderContrast(*this, image, context); }

void ImageModContrast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderContrast(*this, image, context);
}
