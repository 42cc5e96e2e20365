#pragma once
// Advanced Contrast: contrast around a centre level, acting on RGB, luma, HSV value or
// HSL lightness.

#include "mods/ImageMod.h"

class ImageModAdvancedContrast : public ImageMod {
public:
    // "Amount" 0..2 (1 neutral), "Center" 0..255 ("Contrast Origin"), "Method" 0 RGB,
    // 1 Luminance, 2 Value, 3 Lightness.
    ImageModAdvancedContrast(float amount = 1.0f, float center = 90.0f, int method = 0);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
