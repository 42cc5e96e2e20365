#pragma once
// Contrast: spreads samples away from (or pulls them toward) a centre level.

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModContrast : public ImageMod, public RowStage {
public:
    // "Amount" 0..2 (1 neutral) and "Center" 0..255 ("Contrast Origin"); from version 2 on
    // the centre is 90 whatever "Center" holds, and the entry is hidden.
    ImageModContrast(float amount = 1.0f, float center = 90.0f, int version = 2);

    ImageMod* createInstance() const override;
    void setVersion(int32_t version) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
