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
};
