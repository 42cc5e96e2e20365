#include "mods/tone_color/ImageModSplitTone.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"

ImageModSplitTone::ImageModSplitTone(float amount, ColorRGBA dark, ColorRGBA light)
    : ImageMod(GrowString("Split Tone"), GrowString(""))
{
    description = GrowString("Create a two-toned image by selecting the lightest and darkest colors.");
    ModParameter* amountEntry = addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter* darkEntry = addParameter(colorfx::colourEntry("Dark Color", dark));
    ModParameter* lightEntry = addParameter(colorfx::colourEntry("Light Color", light));
    colorMethodEntry = addParameter(colorfx::methodEntry(ColorMethodTint));
    tone::addFloatKeys(*this, amountEntry, "1", 1.0);
    colorfx::addColourKeys(*this, darkEntry, "0 1 .25 1 360 1 .25 1", 2.787);
    colorfx::addColourKeys(*this, lightEntry, "360 .2 1 1 0 .2 1 1", 3.155);
}

ImageMod* ImageModSplitTone::createInstance() const
{
    return new ImageModSplitTone(1.0f, ColorRGBA(0.0f, 24.415525f, 101.20623f, 255.0f),
                                 ColorRGBA(255.0f, 220.66708f, 107.36842f, 255.0f));
}

namespace {

template <typename T>
void toneRow(int y, ImageBuffer<T>& image, float amount, const ImageModSelector* mask, const RenderGeometry* geometry,
             const ColorRGBA& light, const ColorRGBA& dark, int method)
{
    const int channels = image.fPixelWidth;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float s = mask ? tone::maskValue(mask, image, x, y, geometry) * amount : amount;
        const float l = pixelLuma(p, channels) * 0.003921569f;
        const float tone[3] = {l * light.r + (1.0f - l) * dark.r, l * light.g + (1.0f - l) * dark.g,
                               l * light.b + (1.0f - l) * dark.b};
        if constexpr (std::is_same_v<T, uint8_t>)
            applyColorMethod8(image, p, tone, s, method);
        else
            applyColorMethodF(image, p, tone, s, method);
    }
}

template <typename T>
void renderTone(ImageModSplitTone& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, 0))
        return;
    const float amount = tone::floatValue(mod, 0);
    ColorRGBA dark, light;
    if (amount == 0.0f || !colorfx::colourValue(mod, 1, dark) || !colorfx::colourValue(mod, 2, light) ||
        !image.data || image.fPixelWidth < 1)
        return;
    const ImageModVariableDataChoice* choice = mod.colorMethodEntry ? mod.colorMethodEntry->asChoice() : nullptr;
    const int method = choice ? choice->selectedIndex : 0;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModSplitTone::toneRow8(y, image, amount, mask, geometry, light, dark, method);
        else
            ImageModSplitTone::toneRowFloat(y, image, amount, mask, geometry, light, dark, method);
    });
}

} // namespace

void ImageModSplitTone::toneRow8(int y, ByteImage& image, float amount, const ImageModSelector* mask,
                                 const RenderGeometry* geometry, const ColorRGBA& light, const ColorRGBA& dark,
                                 int method)
{
    toneRow(y, image, amount, mask, geometry, light, dark, method);
}

void ImageModSplitTone::toneRowFloat(int y, FloatImage& image, float amount, const ImageModSelector* mask,
                                     const RenderGeometry* geometry, const ColorRGBA& light, const ColorRGBA& dark,
                                     int method)
{
    toneRow(y, image, amount, mask, geometry, light, dark, method);
}

void ImageModSplitTone::render8(ByteImage& image, const ApplyContext* context) { renderTone(*this, image, context); }

void ImageModSplitTone::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderTone(*this, image, context);
}
