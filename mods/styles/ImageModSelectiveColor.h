#pragma once
// The legacy "Selective Saturation": changes the saturation of the pixels whose hue lies
// near the picked colour's, fading out softly beyond the tolerance.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"

class ImageModSelectiveColor : public ImageMod {
public:
    // "Color", "Tolerance" 0..100 (100 covers 180 degrees), "Saturation" 0..2 (1 neutral).
    explicit ImageModSelectiveColor(const ColorRGBA& color = ColorRGBA(229.0f, 182.0f, 171.0f, 255.0f),
                                    float tolerance = 20.0f, float saturation = 0.3f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // ColorRGBA(r, g, b, 255).hue() with the same steps, inline, leaving out the saturation the
    // hue does not need.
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
};
