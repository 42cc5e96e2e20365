/*
 * Applies a colour cast to the image in place, in one pass over its pixels. Both render methods go
 * straight to renderColorize, which takes the amount and colour from the parameters added by the
 * constructor and picks the cast for the sample type.
 */
#include "mods/styles/ImageModColorize.h"

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"

ImageModColorize::ImageModColorize(float amount, const ColorRGBA& color)
    : ImageMod(GrowString("Colorize"), GrowString("Colorize"))
{
    description = GrowString("Adjust the color of the image by adding or subtracting RGB values. Compare this result "
                             "with Color Filter, Dye, and Tint.");
    legacy::addAmountAndColour(*this, amount, color);
}

ImageMod* ImageModColorize::createInstance() const
{
    // A new instance starts at amount 0 with pure red, whatever this one holds.
    return new ImageModColorize(0.0f, ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
}

namespace {

// The mask is not consulted.
template <typename T>
void renderColorize(const ImageMod& mod, ImageBuffer<T>& image)
{
    // The cast addresses three samples: images with fewer channels stay as they are.
    legacy::forEachColouredPixel(mod, image, true, [](T* p, float a, const float* colour) {
        // The choice is made at compile time because p is a different pointer type in each
        // instantiation.
        if constexpr (std::is_same_v<T, uint8_t>)
            addColorCast8(p, colour, a);
        else
            addColorCastF(p, colour, a);
    });
}

} // namespace

void ImageModColorize::render8(ByteImage& image, const ApplyContext*) { renderColorize(*this, image); }

void ImageModColorize::renderFloat(FloatImage& image, const ApplyContext*) { renderColorize(*this, image); }
