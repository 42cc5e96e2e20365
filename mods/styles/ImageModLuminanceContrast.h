#pragma once
// The legacy "Luminance Contrast": a power curve on each pixel's luminance pivoting at
// "Center", so contrast changes while saturation stays.

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModLuminanceContrast : public ImageMod, public RowStage {
public:
    // "Amount" 0..2 (1 neutral; above 1 more contrast), "Center" 0..255.
    ImageModLuminanceContrast(float amount = 1.0f, float center = 90.0f);

    ImageMod* createInstance() const override;
    // Also called directly by the looks that build this effect on the stack.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
