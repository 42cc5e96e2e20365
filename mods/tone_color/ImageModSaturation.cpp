#include "mods/tone_color/ImageModSaturation.h"

#include <algorithm>
#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModSaturation::ImageModSaturation(float amount, int version)
    : ImageMod(GrowString("Saturation"), GrowString(""))
{
    description = GrowString("Adjust color intensity.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, "0 0 1.5 1.5 0", 3.0);
    this->version = version;
}

ImageMod* ImageModSaturation::createInstance() const { return new ImageModSaturation(1.0f, 2); }

namespace {

template <typename T>
void renderSaturation(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    // Root-mean-square luminance needs three colour samples; a grey image keeps the
    // linear form, whose luma is its single sample.
    const bool rms = mod.version == 2 && colour >= 3;
    tone::forEachRow(image.height, [&](int y) {
        T* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += channels) {
            float s = mask ? 1.0f + (a - 1.0f) * tone::maskValue(mask, image, x, y, geometry) : a;
            s = std::min(s, 1.99999f);
            if (s > 1.0f)
                s = 1.0f / (2.0f - s);
            if (rms) {
                // The squares would count a sample below 0 as bright: the luma reads the
                // samples held to 0..255, the range its results are clamped to anyway.
                const double r = clampSample(p[0]), g = clampSample(p[1]), b = clampSample(p[2]);
                const float l = static_cast<float>(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
                for (int c = 0; c < 3; ++c)
                    storeSample(p[c], clampSample(l + (static_cast<float>(p[c]) - l) * s));
            } else {
                const float l = pixelLuma(p, channels);
                for (int c = 0; c < colour; ++c)
                    storeSample(p[c], clampSample(static_cast<float>(p[c]) * s + l * (1.0f - s)));
            }
        }
    });
}

} // namespace

void ImageModSaturation::render8(ByteImage& image, const ApplyContext* context)
{
    renderSaturation(*this, image, context);
}

void ImageModSaturation::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderSaturation(*this, image, context);
}
