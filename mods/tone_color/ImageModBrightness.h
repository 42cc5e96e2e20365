#pragma once
// Brightness: lifts the black end (amounts above 1) or lowers the white end (below 1)
// of a straight tone line.

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModBrightness : public ImageMod, public RowStage {
public:
    // "Amount" 0..2, 1 neutral.
    explicit ImageModBrightness(float amount = 1.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
