/*
 * Blends a colour into one pixel in place by one of eight formulas. The public 8-bit and float
 * entry points both forward to one template, whose switch on the method index either computes the
 * samples itself or hands over to a pixel helper. Nothing is kept between calls, so the result
 * depends only on the image's channel count, the pixel, the colour, the strength and the method.
 */
#include "mods/tone_color/ColorMethods.h"

#include <type_traits>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"

// The position of each text must equal its ColorMethod value, since the switch in applyMethod goes
// by that index.
GrowStringArray colorMethodNames()
{
    return GrowStringArray{GrowString("Colorize"), GrowString("Tint"),          GrowString("Color Filter"),
                           GrowString("Dye"),      GrowString("Color Balance"), GrowString("Screen"),
                           GrowString("Multiply"), GrowString("Hue")};
}

namespace {

// Colour samples of a pixel: the first min(channels, 3). A grey image has one, so a method
// never writes past its pixel.
template <typename T>
int colourSamples(const ImageBuffer<T>& image)
{
    const int channels = image.fPixelWidth;
    return channels < 3 ? (channels > 0 ? channels : 0) : 3;
}

// With fewer than three samples the colour's mean is taken off, so only its deviation from grey
// shifts the sample: k = (200, 100, 0) has mean 100, and at x = 0.5 a grey 50 becomes 50 + (200 -
// 100) * 0.5 = 100.
template <typename T>
void colorCast(const ImageBuffer<T>& image, T* p, const float* k, float x)
{
    const int n = colourSamples(image);
    if (n == 3) {
        if constexpr (std::is_same_v<T, uint8_t>)
            addColorCast8(image, p, k, x);
        else
            addColorCastF(image, p, k, x);
        return;
    }
    const float m = (k[0] + k[1] + k[2]) * 0.33333334f;
    for (int c = 0; c < n; ++c)
        storeSample(p[c], clampSample(static_cast<float>(p[c]) + (k[c] - m) * x));
}

template <typename T>
void scaledColor(const ImageBuffer<T>& image, T* p, const float* k, float x)
{
    const int n = colourSamples(image);
    for (int c = 0; c < n; ++c)
        storeSample(p[c], clampSample(static_cast<float>(p[c]) + x * k[c]));
}

// The pixel as an RGB colour; a grey pixel repeats its one sample. Samples are held to
// 0..255, where saturation and value mean something (a maximum of 0 or below would divide
// the saturation by it).
template <typename T>
ColorRGBA pixelColour(const T* p, int n)
{
    const auto at = [p](int c) { return clampSample(static_cast<float>(p[c])); };
    if (n >= 3)
        return ColorRGBA(at(0), at(1), at(2), 255.0f);
    const float v = n > 0 ? at(0) : 0.0f;
    return ColorRGBA(v, v, v, 255.0f);
}

// Joins the hue of k to the pixel's own saturation and value, then mixes that with the unclamped
// old samples.
template <typename T>
void hueMethod(const ImageBuffer<T>& image, T* p, const float* k, float x)
{
    const int n = colourSamples(image);
    float hk, sk, vk;
    ColorRGBA(k[0], k[1], k[2], 255.0f).toHSV(hk, sk, vk);
    float hp, sp, vp;
    ColorRGBA pixel = pixelColour(p, n);
    pixel.toHSV(hp, sp, vp);
    ColorRGBA fresh;
    fresh.setHSV(hk, sp, vp);
    // A grey or black k has no usable hue; its zero saturation or value makes the weight 0 and the
    // pixel stays.
    const float w = x * sk * vk;
    const float out[3] = {fresh.r, fresh.g, fresh.b};
    for (int c = 0; c < n; ++c)
        storeSample(p[c], out[c] * w + static_cast<float>(p[c]) * (1.0f - w));
}

// k must hold three floats even for a grey image, as the cast and hue methods read all of them.
template <typename T>
void applyMethod(const ImageBuffer<T>& image, T* p, const float* k, float x, int32_t method)
{
    constexpr bool bytes = std::is_same_v<T, uint8_t>;
    const int n = colourSamples(image);
    switch (method) {
    case ColorMethodColorize:
        colorCast(image, p, k, x);
        break;
    case ColorMethodTint:
        // No clamp here: for x in 0..1 the mix lies between sample and colour, e.g. 100 towards
        // 200 at 0.25 gives 125.
        for (int c = 0; c < n; ++c)
            storeSample(p[c], x * k[c] + (1.0f - x) * static_cast<float>(p[c]));
        break;
    case ColorMethodColorFilter:
        image.overlayColor(p, k, x);
        break;
    case ColorMethodDye:
        if constexpr (bytes)
            colorizePixel8(image, p, k, x);
        else
            colorizePixelF(image, p, k, x);
        break;
    case ColorMethodColorBalance:
        scaledColor(image, p, k, x);
        break;
    case ColorMethodScreen:
        for (int c = 0; c < n; ++c) {
            const float pc = static_cast<float>(p[c]);
            if constexpr (bytes) {
                // 0.003921569 is 1/255. At x = 1, sample 102 and colour 127.5 give 255 * (1 - 0.6
                // * 0.5) = 178.5, stored as 178.
                const float colourFactor = 1.0f - k[c] * 0.003921569f;
                const double v = double(1.0f - x) * double(pc) +
                                 double(x * 255.0f) * (1.0 - (1.0 - double(pc) / 255.0) * double(colourFactor));
                p[c] = toSample8(v);
            } else {
                // The same product multiplied out, with 1.5378702e-5 as 1/255², in single
                // precision and unclamped; it rounds differently from the byte branch, so merging
                // the two would change results.
                p[c] = 255.0f * x * (1.0f - ((1.0f - pc / 255.0f) - (k[c] / 255.0f - pc * k[c] * 1.5378702e-5f))) +
                       (1.0f - x) * pc;
            }
        }
        break;
    case ColorMethodMultiply:
        for (int c = 0; c < n; ++c) {
            const float pc = static_cast<float>(p[c]);
            // Sample 200 with colour 51 at x = 0.5 gives 100 + 200 * 51 * 0.5 / 255, about 120.
            float v;
            if constexpr (bytes)
                v = static_cast<float>(double(pc) * double(1.0f - x) + double(pc) * double(k[c]) * double(x * 0.003921569f));
            else
                v = pc * (1.0f - x) + pc * k[c] * (x * 0.003921569f);
            storeSample(p[c], clampSample(v));
        }
        break;
    case ColorMethodHue:
        hueMethod(image, p, k, x);
        break;
    default:
        break;
    }
}

} // namespace

void applyColorMethod8(const ByteImage& image, uint8_t* pixel, const float* colour, float x, int32_t method)
{
    applyMethod(image, pixel, colour, x, method);
}

void applyColorMethodF(const FloatImage& image, float* pixel, const float* colour, float x, int32_t method)
{
    applyMethod(image, pixel, colour, x, method);
}

// Reaches the same code as ColorMethodColorBalance without going through the switch, so both give
// equal samples.
void addScaledColor8(const ByteImage& image, uint8_t* pixel, const float* colour, float x)
{
    scaledColor(image, pixel, colour, x);
}

void addScaledColorF(const FloatImage& image, float* pixel, const float* colour, float x)
{
    scaledColor(image, pixel, colour, x);
}
