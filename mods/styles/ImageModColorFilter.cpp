#include "mods/styles/ImageModColorFilter.h"

#include <array>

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
std::unique_ptr<StageRows<T>> prepareColorFilter(const ImageMod& mod, const ImageBuffer<T>& image)
{
    float a;
    ColorRGBA c;
    if (!legacy::amountAndColour(mod, a, c) || !image.data)
        return nullptr;
    const std::array<float, 3> colour = {c.r, c.g, c.b};
    return tone::pixelRows<T>(
        [a, colour](ImageBuffer<T>& im, T* p, int, int) { im.overlayColor(p, colour.data(), a); });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModColorFilter::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareColorFilter(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModColorFilter::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareColorFilter(*this, image);
}

void ImageModColorFilter::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModColorFilter::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
