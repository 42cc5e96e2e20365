#include "mods/styles/ImageModColorize.h"

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"

ImageModColorize::ImageModColorize(float amount, const ColorRGBA& color)
    : ImageMod(GrowString("Colorize"), GrowString("Colorize"))
{
    description = GrowString("Adjust the color of the image by adding or subtracting RGB values. Compare this result "
                             "with Color Filter, Dye, and Tint.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    addParameter(colorfx::colourEntry("Color", color));
}

ImageMod* ImageModColorize::createInstance() const
{
    return new ImageModColorize(0.0f, ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
}

namespace {

// Serial; the mask is not consulted.
template <typename T>
void renderColorize(const ImageMod& mod, ImageBuffer<T>& image)
{
    float a;
    ColorRGBA c;
    // The cast addresses three samples: images with fewer channels stay as they are.
    if (!legacy::amountAndColour(mod, a, c) || image.fPixelWidth < 3)
        return;
    const float colour[3] = {c.r, c.g, c.b};
    legacy::forEachPixelSerial(image, [&](T* p, int, int) {
        if constexpr (std::is_same_v<T, uint8_t>)
            addColorCast8(p, colour, a);
        else
            addColorCastF(p, colour, a);
    });
}

} // namespace

void ImageModColorize::render8(ByteImage& image, const ApplyContext*) { renderColorize(*this, image); }

void ImageModColorize::renderFloat(FloatImage& image, const ApplyContext*) { renderColorize(*this, image); }
