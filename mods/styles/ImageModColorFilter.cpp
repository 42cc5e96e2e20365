#include "mods/styles/ImageModColorFilter.h"

#include <array>
#include <type_traits>

#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/LumaLanes.h"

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
    if constexpr (std::is_same_v<T, float>) {
        if (image.colorChannels == 3 && image.fPixelWidth >= 3) {
            // Four pixels at a time with overlayColor's arithmetic; a channel whose colour
            // component lightens has one factor for the whole render.
            std::array<float, 3> lift{};
            std::array<bool, 3> lightens{};
            for (int k = 0; k < 3; ++k) {
                lightens[k] = colour[k] > 127.5f;
                lift[k] = (colour[k] - 127.5f) * 0.007843138f * a;
            }
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                const auto channel = [&](int k, lanes::Float4 v) {
                    const lanes::Float4 moved =
                        lightens[k] ? v + lanes::Float4(lift[k]) * (lanes::Float4(255.0f) - v)
                                    : v - v * lanes::Float4(a) * lanes::Float4(127.5f - colour[k]) *
                                              lanes::Float4(0.007843138f);
                    return lanes::clampedSample(moved);
                };
                for (int y = first; y < last; ++y)
                    tone::colourInLanes(
                        im.row(y), im.width, im.fPixelWidth,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            r = channel(0, r);
                            g = channel(1, g);
                            b = channel(2, b);
                        },
                        [&](float* p) { im.overlayColor(p, colour.data(), a); });
            });
        }
    }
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
