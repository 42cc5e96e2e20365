#include "mods/styles/ImageModRGBSwap.h"

#include <cmath>
#include <type_traits>

#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/LumaLanes.h"

ImageModRGBSwap::ImageModRGBSwap(const ColorRGBA& red, const ColorRGBA& green, const ColorRGBA& blue)
    : ImageMod(GrowString("RGB Swap"), GrowString("RGB Swap"))
{
    description = GrowString("Separately replace red, green, and blue with the selected colors.");
    addParameter(colorfx::colourEntry("Red", red));
    addParameter(colorfx::colourEntry("Green", green));
    addParameter(colorfx::colourEntry("Blue", blue));
}

ImageMod* ImageModRGBSwap::createInstance() const { return new ImageModRGBSwap(); }

namespace {

// The mask is not consulted. The matrix is scaled so that its largest row sum is
// 255: dim colours are raised as well as bright ones lowered, and no channel can pass 255.
// Samples after the third (alpha) keep their values: clearing them would turn the pictures of
// every look built on this effect transparent.
template <typename T>
std::unique_ptr<StageRows<T>> prepareRGBSwap(const ImageMod& mod, const ImageBuffer<T>& image)
{
    ColorRGBA R = legacy::colourAt(mod, 0), G = legacy::colourAt(mod, 1), B = legacy::colourAt(mod, 2);
    if (R == ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f) && G == ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f) &&
        B == ColorRGBA(0.0f, 0.0f, 255.0f, 255.0f))
        return nullptr;
    // The matrix addresses three samples: images with fewer channels stay as they are.
    if (image.fPixelWidth < 3 || !image.data)
        return nullptr;
    // A channel that no colour feeds (a zero sum, say three black colours) takes no part in
    // the scale instead of making it infinite.
    const float sums[3] = {R.r + G.r + B.r, R.g + G.g + B.g, R.b + G.b + B.b};
    float k = 0.0f;
    bool any = false;
    for (const float sum : sums) {
        const float q = 255.0f / sum;
        if (!std::isfinite(q))
            continue;
        if (!any || q < k)
            k = q;
        any = true;
    }
    if (!any)
        k = 1.0f;
    const float red[3] = {R.r * k, R.g * k, R.b * k};
    const float green[3] = {G.r * k, G.g * k, G.b * k};
    const float blue[3] = {B.r * k, B.g * k, B.b * k};
    if constexpr (std::is_same_v<T, float>) {
        // Four pixels at a time, with the pixel loop's divisions, products and sums.
        return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
            const auto lane = [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                const lanes::Float4 ur = r / 255.0f, ug = g / 255.0f, ub = b / 255.0f;
                r = lanes::clampedSample(lanes::Float4(red[0]) * ur + lanes::Float4(green[0]) * ug + lanes::Float4(blue[0]) * ub);
                g = lanes::clampedSample(lanes::Float4(red[1]) * ur + lanes::Float4(green[1]) * ug + lanes::Float4(blue[1]) * ub);
                b = lanes::clampedSample(lanes::Float4(red[2]) * ur + lanes::Float4(green[2]) * ug + lanes::Float4(blue[2]) * ub);
            };
            for (int y = first; y < last; ++y)
                tone::colourInLanes(im.row(y), im.width, im.fPixelWidth, lane);
        });
    }
    return tone::pixelRows<T>([=](ImageBuffer<T>&, T* p, int, int) {
        const float r = legacy::unitOf(p[0]), g = legacy::unitOf(p[1]), b = legacy::unitOf(p[2]);
        for (int c = 0; c < 3; ++c) {
            float v;
            if constexpr (std::is_same_v<T, uint8_t>)
                v = green[c] * g + red[c] * r + blue[c] * b;
            else
                v = red[c] * r + green[c] * g + blue[c] * b;
            storeSample(p[c], clampSample(v));
        }
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModRGBSwap::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareRGBSwap(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModRGBSwap::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareRGBSwap(*this, image);
}

void ImageModRGBSwap::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModRGBSwap::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
