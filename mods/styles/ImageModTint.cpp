/*
 * Mixes the first three samples of each pixel toward the chosen colour, with one template serving
 * both sample types. The legacy helper reads the entries and walks the pixels; the function passed
 * to it does only the mixing.
 */
#include "mods/styles/ImageModTint.h"

#include "mods/styles/LegacySupport.h"

ImageModTint::ImageModTint(float amount, const ColorRGBA& color) : ImageMod(GrowString("Tint"), GrowString("Tint"))
{
    description = GrowString("Tint the image by overlaying the selected color. Compare this result with Color Filter "
                             "and Dye.");
    legacy::addAmountAndColour(*this, amount, color);
}

ImageMod* ImageModTint::createInstance() const
{
    return new ImageModTint(0.0f, ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
}

namespace {

// The mask is not consulted.
template <typename T>
void renderTint(const ImageMod& mod, ImageBuffer<T>& image)
{
    // The mix addresses three samples: images with fewer channels stay as they are.
    legacy::forEachColouredPixel(mod, image, true, [](T* p, float a, const float* colour) {
        // With a = 0.25, a sample of 100 and a colour sample of 200 give 75 + 50 = 125.
        for (int k = 0; k < 3; ++k)
            storeSample(p[k], (1.0f - a) * static_cast<float>(p[k]) + a * colour[k]);
    });
}

} // namespace

void ImageModTint::render8(ByteImage& image, const ApplyContext*) { renderTint(*this, image); }

void ImageModTint::renderFloat(FloatImage& image, const ApplyContext*) { renderTint(*this, image); }
