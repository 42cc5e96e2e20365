#pragma once
// The legacy "Contrast Saturation" (shown as "Contrast"): contrast around "Center" with a
// saturation change that offsets the colour shift of the contrast.

#include "mods/ImageMod.h"

class ImageModContrastAndSaturation : public ImageMod {
public:
    // "Amount" 0..2 (1 neutral), "Center" 0..255 ("Brightness Origin").
    ImageModContrastAndSaturation(float amount = 1.0f, float center = 90.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
