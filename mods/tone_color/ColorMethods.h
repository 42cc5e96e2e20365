#pragma once
// The eight colour methods: the ways the colour effects put a colour into one pixel with a
// strength, shared by Coloring, Coloring Curve, Split Tone, Color Wheels and Temperature.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/LumaLanes.h"

// Indices of the "Color Method" options, in option order (filter files store the texts).
enum ColorMethod : int32_t {
    ColorMethodColorize = 0,
    ColorMethodTint = 1,
    ColorMethodColorFilter = 2,
    ColorMethodDye = 3,
    ColorMethodColorBalance = 4,
    ColorMethodScreen = 5,
    ColorMethodMultiply = 6,
    ColorMethodHue = 7,
    ColorMethodCount = 8,
};

// "Colorize", "Tint", "Color Filter", "Dye", "Color Balance", "Screen", "Multiply", "Hue".
GrowStringArray colorMethodNames();

// Applies method (0..7; anything else leaves the pixel) with colour r, g, b (0..255) and
// strength x to one pixel in place. The image supplies the channel count; only the first
// min(channels, 3) samples are written, alpha never. The 8-bit form truncates its results.
void applyColorMethod8(const ByteImage& image, uint8_t* pixel, const float* colour, float x, int32_t method);
void applyColorMethodF(const FloatImage& image, float* pixel, const float* colour, float x, int32_t method);

// The "Color Balance" method: each colour sample becomes clamp(c + x k, 0, 255); a negative
// strength subtracts the colour.
void addScaledColor8(const ByteImage& image, uint8_t* pixel, const float* colour, float x);
void addScaledColorF(const FloatImage& image, float* pixel, const float* colour, float x);

// Older name of the same operation, kept for the code that still calls it so.
inline void addColorClamped8(const ByteImage& image, uint8_t* pixel, const float* colour, float x)
{
    addScaledColor8(image, pixel, colour, x);
}
inline void addColorClampedF(const FloatImage& image, float* pixel, const float* colour, float x)
{
    addScaledColorF(image, pixel, colour, x);
}

namespace lanes {

// The "Color Balance" method on four pixels of three colour channels, with colour k and
// strength x: the float form's products, sums and clamps, so every lane has the bits of
// applyColorMethodF.
inline void scaledColor(Float4& r, Float4& g, Float4& b, const Float4* k, Float4 x)
{
    r = clampedSample(r + x * k[0]);
    g = clampedSample(g + x * k[1]);
    b = clampedSample(b + x * k[2]);
}

} // namespace lanes
