#include "mods/styles/ImageModDye.h"

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"

ImageModDye::ImageModDye(int version, float amount, const ColorRGBA& color)
    : ImageMod(GrowString("Dye"), GrowString("Dye"))
{
    description = GrowString("Dye the image with the selected color, preserving detail. Compare this result with "
                             "Color Filter and Tint.");
    legacy::addAmountAndColour(*this, amount, color);
    this->version = version;
}

ImageMod* ImageModDye::createInstance() const
{
    return new ImageModDye(version, 0.0f, ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
}

namespace {

// The mask is not consulted.
template <typename T>
void renderDye(const ImageMod& mod, ImageBuffer<T>& image)
{
    float a;
    ColorRGBA c;
    if (!legacy::amountAndColour(mod, a, c))
        return;
    const float colour[3] = {c.r, c.g, c.b};
    if (mod.version == 2) {
        legacy::forEachPixel(image, [&](T* p, int, int) {
            if constexpr (std::is_same_v<T, uint8_t>)
                colorizePixel8(image, p, colour, a);
            else
                colorizePixelF(image, p, colour, a);
        });
        return;
    }
    // Darker pixels take the colour's saturation, brighter ones fade toward white.
    float hue, saturation, value;
    c.toHSV(hue, saturation, value);
    const int n = image.colorChannels;
    legacy::forEachPixel(image, [&](T* p, int, int) {
        const float t = legacy::unitFor<T>(pixelLuma(p, image.fPixelWidth)) * value;
        ColorRGBA dye;
        dye.setHSV(hue, (1.0f - t) * saturation, t);
        const float d[3] = {dye.r, dye.g, dye.b};
        for (int k = 0; k < n; ++k)
            storeSample(p[k], static_cast<float>(p[k]) * (1.0f - a) + d[k] * a);
    });
}

} // namespace

void ImageModDye::render8(ByteImage& image, const ApplyContext*) { renderDye(*this, image); }

void ImageModDye::renderFloat(FloatImage& image, const ApplyContext*) { renderDye(*this, image); }
