#pragma once
// An RGBA colour on the 0..255 scale with single-precision HSV conversion.

class ColorRGBA {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 255.0f;

    ColorRGBA() = default;
    ColorRGBA(float r, float g, float b, float a);
    ColorRGBA(const ColorRGBA&) = default;
    ColorRGBA& operator=(const ColorRGBA&) = default;

    bool operator==(const ColorRGBA& other) const;
    bool operator!=(const ColorRGBA& other) const;

    // Hue in degrees [0, 360), saturation and value in 0..1; nothing is stored.
    void toHSV(float& hue, float& saturation, float& value) const;
    float hue() const;
    float saturation() const;
    float value() const;

    // 0.299 r + 0.587 g + 0.114 b, summed in double precision.
    float luminance() const;

    void setRGB(float r, float g, float b);
    void setAlpha(float a);
    // Replaces r, g, b; alpha stays. Saturation and value are not clamped.
    void setHSV(float hue, float saturation, float value);
    void setHue(float hue);
    void setSaturation(float saturation);
};
