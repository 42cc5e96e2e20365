#include "mods/styles/ImageModChannelMixerGreyscale.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ToneKernels.h"

ImageModChannelMixerGreyscale::ImageModChannelMixerGreyscale(float red, float green, float blue)
    : ImageMod(GrowString("Greyscale Channel Mixer"), GrowString("Greyscale Mixer"))
{
    description =
        GrowString("Create a greyscale image based on the weighted input of the red, green, and blue image components.");
    addParameter(tone::floatEntry("Red", red, -200.0f, 200.0f, false));
    redIndex = parameterCount() - 1;
    addParameter(tone::floatEntry("Green", green, -200.0f, 200.0f, false));
    greenIndex = parameterCount() - 1;
    addParameter(tone::floatEntry("Blue", blue, -200.0f, 200.0f, false));
    blueIndex = parameterCount() - 1;
}

ImageMod* ImageModChannelMixerGreyscale::createInstance() const
{
    ImageMod* mod = new ImageModChannelMixerGreyscale(30.0f, 59.0f, 11.0f);
    mod->setVersion(version);
    return mod;
}

namespace {

template <typename T>
void mixRow(int y, ImageBuffer<T>& image, const ImageModSelector* mask, const RenderGeometry* geometry, float wR,
            float wG, float wB)
{
    const int channels = image.fPixelWidth;
    const int n = channels < 3 ? channels : 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        // The grey comes from the input samples, not from channels already written; a grey
        // image reads its one sample as red, green and blue.
        const float r = static_cast<float>(p[0]);
        const float g = channels >= 3 ? static_cast<float>(p[1]) : r;
        const float b = channels >= 3 ? static_cast<float>(p[2]) : r;
        const float grey = clampSample(wR * r + wG * g + wB * b);
        if (mask) {
            const float m = tone::maskValue(mask, image, x, y, geometry);
            for (int c = 0; c < n; ++c) {
                const float v = static_cast<float>(p[c]);
                storeSample(p[c], (grey - v) * m + v);
            }
        } else {
            for (int c = 0; c < n; ++c)
                storeSample(p[c], grey);
        }
    }
}

template <typename T>
void renderMix(const ImageModChannelMixerGreyscale& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.fPixelWidth < 1)
        return;
    const float wR = tone::floatValue(mod, mod.redIndex) * 0.01f;
    const float wG = tone::floatValue(mod, mod.greenIndex) * 0.01f;
    const float wB = tone::floatValue(mod, mod.blueIndex) * 0.01f;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModChannelMixerGreyscale::mixRow8(y, image, mask, geometry, wR, wG, wB);
        else
            ImageModChannelMixerGreyscale::mixRowFloat(y, image, mask, geometry, wR, wG, wB);
    });
}

} // namespace

void ImageModChannelMixerGreyscale::mixRow8(int y, ByteImage& image, const ImageModSelector* mask,
                                            const RenderGeometry* geometry, float wR, float wG, float wB)
{
    mixRow(y, image, mask, geometry, wR, wG, wB);
}

void ImageModChannelMixerGreyscale::mixRowFloat(int y, FloatImage& image, const ImageModSelector* mask,
                                                const RenderGeometry* geometry, float wR, float wG, float wB)
{
    mixRow(y, image, mask, geometry, wR, wG, wB);
}

void ImageModChannelMixerGreyscale::render8(ByteImage& image, const ApplyContext* context)
{
    renderMix(*this, image, context);
}

void ImageModChannelMixerGreyscale::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderMix(*this, image, context);
}
