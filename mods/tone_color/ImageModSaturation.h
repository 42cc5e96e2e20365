#pragma once
// Saturation: moves every colour toward or away from the pixel's own grey level.

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModSaturation : public ImageMod, public RowStage {
public:
    // "Amount" 0..2, 1 neutral. Version 2 measures grey as root-mean-square luminance,
    // every other version as linear luma.
    explicit ImageModSaturation(float amount = 1.0f, int version = 2);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
