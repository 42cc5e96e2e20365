#include "mods/styles/ImageModDye.h"

#include <algorithm>
#include <cmath>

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

ImageModDye::HsvDye::HsvDye(const float colour[3], float amount)
    : colour{colour[0], colour[1], colour[2]}, amount(amount)
{
    const ColorRGBA c(colour[0], colour[1], colour[2], 255.0f);
    float hue, saturation;
    c.toHSV(hue, saturation, value);
    grey = saturation == 0.0f;
    // The HSV sector of the colour's hue, as the conversion back to RGB finds it: the three
    // results are the new value itself or one of (1 - s), (1 - f s), (1 - (1 - f) s) times it.
    const float h6 = hue * 0.016666668f;
    const float fl = std::floor(h6);
    const int i = (fl >= 0.0f && fl <= 6.0f) ? static_cast<int>(fl) : 5;
    const float f = i == 6 ? 0.0f : h6 - fl;
    const float p = 1.0f - saturation;
    const float q = 1.0f - f * saturation;
    const float t = 1.0f - (1.0f - f) * saturation;
    // Per sector: 0 the value itself, 1 p, 2 q, 3 t.
    static const int kRows[7][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}, {0, 3, 1}};
    const float factors[4] = {1.0f, p, q, t};
    for (int k = 0; k < 3; ++k) {
        const int which = kRows[i][k];
        plain[k] = which == 0;
        factor[k] = factors[which];
    }
    for (int level = 0; level < 256; ++level) {
        float unit[3];
        unitTint(static_cast<float>(level / 255.0) * value, unit);
        for (int k = 0; k < 3; ++k)
            tint8[level][k] = toSample8(unit[k] * 255.0f);
    }
}

// The colour at HSV value v on 0..1: v on every channel for a grey colour, else black at a
// value of 0 (of either sign).
inline void ImageModDye::HsvDye::unitTint(float v, float out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = grey ? v : (v == 0.0f ? 0.0f : (plain[k] ? v : factor[k] * v));
}

void ImageModDye::HsvDye::apply(const FloatImage& image, float* pixel) const
{
    // A grey or grey+alpha pixel lends its first sample to the value.
    const int n = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    // Only a sample that is not a finite number makes a result that is not one, and which
    // not-a-number it is depends on the order the compiled sums take their terms in: such a
    // pixel goes the whole way.
    if (!(std::isfinite(pixel[0]) && (n < 2 || std::isfinite(pixel[1])) && (n < 3 || std::isfinite(pixel[2])))) {
        colorizePixelF(image, pixel, colour, amount);
        return;
    }
    const float r = pixel[0] * 0.003921569f;
    const float g = (n == 3 ? pixel[1] : pixel[0]) * 0.003921569f;
    const float b = (n == 3 ? pixel[2] : pixel[0]) * 0.003921569f;
    float unit[3];
    unitTint(std::max(r, std::max(g, b)) * value, unit);
    for (int k = 0; k < n; ++k)
        pixel[k] = pixel[k] * (1.0f - amount) + unit[k] * 255.0f * amount;
}

void ImageModDye::HsvDye::apply(const ByteImage& image, uint8_t* pixel) const
{
    const int n = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    const uint8_t top = n == 3 ? std::max(pixel[0], std::max(pixel[1], pixel[2])) : pixel[0];
    const uint8_t* tint = tint8[top];
    for (int k = 0; k < n; ++k)
        pixel[k] = toSample8(static_cast<float>(pixel[k]) * (1.0f - amount) + static_cast<float>(tint[k]) * amount);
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
        const ImageModDye::HsvDye dye(colour, a);
        legacy::forEachPixel(image, [&](T* p, int, int) { dye.apply(image, p); });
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
