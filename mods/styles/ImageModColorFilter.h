#pragma once
// The legacy "Color Filter": lightens each channel toward white where the colour is above
// middle grey and darkens it toward black below.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModColorFilter : public ImageMod, public RowStage {
public:
    // "Amount" 0..1 (0 neutral) and "Color".
    explicit ImageModColorFilter(float amount = 0.0f, const ColorRGBA& color = ColorRGBA(255.0f, 127.0f, 127.0f, 255.0f));

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
