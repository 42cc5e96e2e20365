#include "mods/styles/ImageModColorFilter.h"

#include "mods/styles/LegacySupport.h"

ImageModColorFilter::ImageModColorFilter(float amount, const ColorRGBA& color)
    : ImageMod(GrowString("Color Filter"), GrowString("Color Filter"))
{
    description = GrowString("Filter the image with the selected color. Compare this result with Tint and Dye.");
    legacy::addAmountAndColour(*this, amount, color);
}

ImageMod* ImageModColorFilter::createInstance() const
{
    return new ImageModColorFilter(0.0f, ColorRGBA(255.0f, 127.0f, 127.0f, 255.0f));
}

namespace {

// The mask is not consulted. A colour component of exactly 127.5 leaves its channel.
template <typename T>
void renderColorFilter(const ImageMod& mod, ImageBuffer<T>& image)
{
    legacy::forEachColouredPixel(mod, image, false,
                                 [&](T* p, float a, const float* colour) { image.overlayColor(p, colour, a); });
}

} // namespace

void ImageModColorFilter::render8(ByteImage& image, const ApplyContext*) { renderColorFilter(*this, image); }

void ImageModColorFilter::renderFloat(FloatImage& image, const ApplyContext*) { renderColorFilter(*this, image); }
