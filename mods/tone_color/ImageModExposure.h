#pragma once
// Exposure: a power curve that keeps black and white, taking colour out as it darkens.

#include "mods/ImageMod.h"

class ImageModExposure : public ImageMod {
public:
    // "Amount" 0..2, 1 neutral.
    explicit ImageModExposure(float amount = 1.0f);

    ImageMod* createInstance() const override;
    ModParameter* amountParameter() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
