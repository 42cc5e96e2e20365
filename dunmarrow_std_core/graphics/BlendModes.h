#pragma once
// The twelve blend modes that draw one colour with an opacity onto one RGBA pixel,
// in 8-bit, 16-bit and float (0..255) samples.

#include <cstdint>

struct BlendColor;

// One pixel as four unsigned 16-bit samples (full scale 65535).
struct Rgba16 {
    uint16_t r = 0;
    uint16_t g = 0;
    uint16_t b = 0;
    uint16_t a = 0;
};

// Blend mode codes; any other code blends as Standard.
enum BlendMode : int {
    BlendStandard = 0,
    BlendScreen = 1,
    BlendOverlay = 2,
    BlendHue = 3,
    BlendAdd = 4,
    BlendMultiply = 5,
    BlendSoftLight = 6,
    BlendHardLight = 7,
    BlendDarken = 8,
    BlendLighten = 9,
    BlendErase = 10,
    BlendOpacityMask = 11,
};

constexpr int blendModeCount = 12;

// The choice label of a mode code ("Standard" ... "Opacity Mask"; "Unspecified" otherwise).
const char* blendModeName(int mode);

// Blends the colour (r, g, b in 0..1, a the opacity) into the pixel in place.
void blendPixel8(uint8_t* pixel, const BlendColor& source, int mode);
void blendPixel16(Rgba16& pixel, const BlendColor& source, int mode);
void blendPixelF(float* pixel, const BlendColor& source, int mode);
