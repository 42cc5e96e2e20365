#pragma once
// The legacy "Dye": gives the image the picked colour's hue while keeping its detail.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"

class ImageModDye : public ImageMod {
public:
    // The version comes first: 2 dyes through HSV (the pixel's value times the colour's),
    // any other through luminance. "Amount" 0..1 (0 neutral) and "Color".
    explicit ImageModDye(int version = 2, float amount = 0.0f,
                         const ColorRGBA& color = ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));

    ImageMod* createInstance() const override;
    // Also called directly by the Saloon look.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
