#pragma once
// The legacy "Tint": mixes the colour samples toward one colour by "Amount".

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"

class ImageModTint : public ImageMod {
public:
    // "Amount" 0..1 (0 neutral) and "Color".
    explicit ImageModTint(float amount = 0.0f, const ColorRGBA& color = ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
