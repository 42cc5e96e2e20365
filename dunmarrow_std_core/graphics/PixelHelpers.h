#pragma once
// Per-pixel colour-model conversions (RGB, HSL, HSV) and small colour operations shared
// by the masks and the tone and colour effects, in 8-bit and float forms on the 0..255 scale.

#include <cmath>
#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

// Stores a computed value into an 8-bit sample: truncated toward zero. Values below 0 and
// NaN give 0, values of 255 and above give 255, so a wild amount read from a filter file
// never turns into an undefined float-to-integer conversion.
// (Written as a max then a min so that the compiler needs no branch.)
inline uint8_t toSample8(float v)
{
    const float low = v > 0.0f ? v : 0.0f;
    return static_cast<uint8_t>(static_cast<int>(low < 255.0f ? low : 255.0f));
}
inline uint8_t toSample8(double v)
{
    const double low = v > 0.0 ? v : 0.0;
    return static_cast<uint8_t>(static_cast<int>(low < 255.0 ? low : 255.0));
}

// Clamp into 0..255 with NaN going to 0.
inline float clampSample(float v)
{
    const float low = v > 0.0f ? v : 0.0f;
    return low < 255.0f ? low : 255.0f;
}

// Luma of one pixel: 0.299 R + 0.587 G + 0.114 B with the weights in double precision,
// taken as a float; the first sample when the pixel has fewer than three channels.
template <typename T>
inline float pixelLuma(const T* pixel, int channels)
{
    if (channels < 3)
        return static_cast<float>(pixel[0]);
    return static_cast<float>(0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]);
}

// Writes a value into a sample of either kind: truncated (and kept in range) for bytes,
// stored as computed for floats.
inline void storeSample(uint8_t& sample, float v) { sample = toSample8(v); }
inline void storeSample(float& sample, float v) { sample = v; }

// RGB to HSL of a pixel's first three samples: hue in degrees (0 up to 360), saturation and
// lightness 0..1. The 8-bit form divides by 255 in double precision, the float form
// multiplies by 0.003921569 and does not clamp its input.
void rgbToHsl8(const uint8_t* pixel, float* hue, float* saturation, float* lightness);
void rgbToHslF(const float* pixel, float* hue, float* saturation, float* lightness);

// RGB to HSV of a pixel's first three samples; also returns the hue. A hue that is not a
// finite number gives hue 0 and saturation 0.
float rgbToHsv8(const uint8_t* pixel, float* hue, float* saturation, float* value);
float rgbToHsvF(const float* pixel, float* hue, float* saturation, float* value);

// RGB components on the 0..255 scale to HSV (chroma below 0.000001 counts as grey).
void rgbComponentsToHsv(float r, float g, float b, float* hue, float* saturation, float* value);

// HSL and HSV back to three samples (x 255; the 8-bit forms truncate).
void hslToRgb8(float hue, float saturation, float lightness, uint8_t* pixel);
void hslToRgbF(float hue, float saturation, float lightness, float* pixel);
void hsvToRgb8(float hue, float saturation, float value, uint8_t* pixel);
void hsvToRgbF(float hue, float saturation, float value, float* pixel);

// The "Dye" colour method: the pixel's HSV value times the colour's gives a tint of the
// colour's hue and saturation; the first min(channels, 3) samples mix toward it by amount.
void colorizePixel8(const ByteImage& image, uint8_t* pixel, const float* colour, float amount);
void colorizePixelF(const FloatImage& image, float* pixel, const float* colour, float amount);

// The "Colorize" colour method: each of three samples moves by the colour's departure from
// its own mean (colour component - mean) x amount, clamped to 0..255.
void addColorCast8(uint8_t* pixel, const float* colour, float amount);
void addColorCastF(float* pixel, const float* colour, float amount);
// The same, called with the image the pixel belongs to.
void addColorCast8(const ByteImage& image, uint8_t* pixel, const float* colour, float amount);
void addColorCastF(const FloatImage& image, float* pixel, const float* colour, float amount);

// The gamma of one sample, as the image members apply it to each colour sample: x < 1
// darkens by 255 (c/255)^(1/x), x > 1 lightens by 255 - 255 ((255-c)/255)^(1/(2-x)), 1 keeps.
// The float form clamps c into 0..255 first (NaN counts as 0); the 8-bit form truncates,
// the subtracted term before the subtraction.
uint8_t gammaSample8(uint8_t c, float x);
float gammaSampleF(float c, float x);

// The power of the gamma curve of x: 1/x below 1, 1/(2 - x) above (unused at 1 and NaN).
// Loops over many samples with one x compute it once and hand it to the forms below, which
// give exactly the results of gammaSample8 / gammaSampleF.
inline float gammaPower(float x) { return x < 1.0f ? 1.0f / x : 1.0f / (2.0f - x); }

inline uint8_t gammaSample8(uint8_t c, float x, float power)
{
    if (x < 1.0f)
        return toSample8(255.0f * std::pow(static_cast<float>(c) / 255.0f, power));
    if (x > 1.0f) {
        // The subtracted term is truncated before the subtraction.
        const uint8_t term = toSample8(255.0f * std::pow((255.0f - static_cast<float>(c)) / 255.0f, power));
        return static_cast<uint8_t>(255 - term);
    }
    return c;
}

// The fraction is c / 255 in floating point, as in the 8-bit form: the rounded 0.003921569
// moves half of the fractions by an ulp.
inline float gammaSampleF(float c, float x, float power)
{
    if (x < 1.0f)
        return 255.0f * std::pow(clampSample(c) / 255.0f, power);
    if (x > 1.0f)
        return 255.0f - 255.0f * std::pow((255.0f - clampSample(c)) / 255.0f, power);
    return c;
}

// The saturation step of one pixel (the body of the images' saturatePixel): with the luma Y
// of the pixel, each of the first colourChannels samples becomes clamp(c x + Y (1 - x), 0, 255).
template <typename T>
inline void saturateSamples(T* pixel, int channels, int colourChannels, float x)
{
    const float y = pixelLuma(pixel, channels);
    const float rest = y * (1.0f - x);
    for (int k = 0; k < colourChannels; ++k)
        storeSample(pixel[k], clampSample(static_cast<float>(pixel[k]) * x + rest));
}
