/*
 * Turns a colour image grey by writing one weighted sum of its three colour samples to all three.
 * Both render methods meet in renderMix, which checks the image, reads the weights once and sends
 * each row through mixRow8 or mixRowFloat to the shared mixRow.
 */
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
    // Taken right after its own addParameter, while the new entry is still the last one; renderMix
    // finds the weights through these indexes.
    redIndex = parameterCount() - 1;
    addParameter(tone::floatEntry("Green", green, -200.0f, 200.0f, false));
    greenIndex = parameterCount() - 1;
    addParameter(tone::floatEntry("Blue", blue, -200.0f, 200.0f, false));
    blueIndex = parameterCount() - 1;
}

ImageMod* ImageModChannelMixerGreyscale::createInstance() const
{
    // Starts from the default weights, not this object's current ones; they add up to 100 percent,
    // so a grey pixel keeps its level. The version is set separately, as the constructor doesn't
    // take it.
    ImageMod* mod = new ImageModChannelMixerGreyscale(30.0f, 59.0f, 11.0f);
    mod->setVersion(version);
    return mod;
}

namespace {

template <typename T>
void mixRow(int y, ImageBuffer<T>& image, const ImageModSelector* mask, const RenderGeometry* geometry, float wR,
            float wG, float wB)
{
    // Clamps only the finished sum, so a negative weight can offset a large one: weights 1.5, -0.5
    // and 0 on red 200 and green 100 give 300 - 50 = 250.
    tone::channelMixRow(y, image, mask, geometry, [=](float r, float g, float b, float out[3]) {
        out[0] = out[1] = out[2] = clampSample(wR * r + wG * g + wB * b);
    });
}

template <typename T>
void renderMix(const ImageModChannelMixerGreyscale& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    // The grey is made of three samples: images with fewer channels stay as they are.
    if (!image.data || image.fPixelWidth < 3)
        return;
    // Percent to fraction, with no scaling to a total of 1: three weights of 100 turn a grey of 50
    // into 150.
    const float wR = tone::floatValue(mod, mod.redIndex) * 0.01f;
    const float wG = tone::floatValue(mod, mod.greenIndex) * 0.01f;
    const float wB = tone::floatValue(mod, mod.blueIndex) * 0.01f;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    tone::forEachRow(image.height, [&](int y) {
        // Chosen at compile time, since each row function accepts just one buffer type.
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModChannelMixerGreyscale::mixRow8(y, image, mask, geometry, wR, wG, wB);
        else
            ImageModChannelMixerGreyscale::mixRowFloat(y, image, mask, geometry, wR, wG, wB);
    });
}

} // namespace

// Expects fractions and an image already checked for data and three channels, as renderMix does.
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
