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
    // The hue of toHSV from three samples, inline for the effects that want it of every pixel.
    static float hueOf(float r, float g, float b)
    {
        const float rp = r * 0.003921569f;
        const float gp = g * 0.003921569f;
        const float bp = b * 0.003921569f;
        float v = rp;
        if (gp > v)
            v = gp;
        if (bp > v)
            v = bp;
        float m = rp;
        if (gp < m)
            m = gp;
        if (bp < m)
            m = bp;
        const float delta = v - m;
        if (delta == 0.0f)
            return 0.0f;
        const float w = 1.0f / delta;
        const float rc = (v - rp) * 60.0f * w + 180.0f;
        const float gc = (v - gp) * 60.0f * w + 180.0f;
        const float bc = (v - bp) * 60.0f * w + 180.0f;
        float h;
        if (rp == v)
            h = bc - gc;
        else if (gp == v)
            h = rc + 120.0f - bc;
        else
            h = gc + 240.0f - rc;
        if (!(h >= 0.0f))
            h += 360.0f;
        if (h >= 360.0f)
            h -= 360.0f;
        return h;
    }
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
