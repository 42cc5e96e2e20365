/*
 * Turns the picked colour and Amount into three fixed offsets, then subtracts them from the pixels
 * of the image, with one template for both sample types. The offsets are worked out once, before
 * the loop, because they do not depend on the pixel.
 */
#include "mods/styles/ImageModWhiteBalance.h"

#include "mods/styles/LegacySupport.h"

ImageModWhiteBalance::ImageModWhiteBalance(float amount, const ColorRGBA& color)
    : ImageMod(GrowString("White Balance"), GrowString("White Balance"))
{
    description = GrowString("Correct the overall color of an image, particularly if surfaces which should be white "
                             "appear tinted. Use the color picker to select a hue which should represent white.");
    legacy::addAmountAndColour(*this, amount, color);
}

ImageMod* ImageModWhiteBalance::createInstance() const
{
    return new ImageModWhiteBalance(0.1f, ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
}

namespace {

// The mask is not consulted. Each colour sample loses (mean - colour) x Amount, so
// the pixel gains the colour's own departure from grey; a grey colour changes nothing.
template <typename T>
void renderWhiteBalance(const ImageMod& mod, ImageBuffer<T>& image)
{
    float a;
    ColorRGBA c;
    if (!legacy::amountAndColour(mod, a, c))
        return;
    const float mean = (c.r + c.g + c.b) * 0.33333334f;
    // For the colour 240, 210, 180 the mean is 210; at Amount 0.5 the offsets are -15, 0 and 15,
    // so red gains 15 and blue loses 15.
    const float offset[3] = {(mean - c.r) * a, (mean - c.g) * a, (mean - c.b) * a};
    // Images with fewer than three channels use just the offsets they have samples for, and a
    // fourth channel is left alone.
    const int colour = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    legacy::forEachPixel(image, [&](T* p, int, int) {
        for (int k = 0; k < colour; ++k)
            storeSample(p[k], clampSample(static_cast<float>(p[k]) - offset[k]));
    });
}

} // namespace

void ImageModWhiteBalance::render8(ByteImage& image, const ApplyContext*) { renderWhiteBalance(*this, image); }

void ImageModWhiteBalance::renderFloat(FloatImage& image, const ApplyContext*) { renderWhiteBalance(*this, image); }
