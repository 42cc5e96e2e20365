#pragma once
// The legacy "Color Correction": tints shadows, midtones and highlights separately, each
// toward its colour's departure from grey.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModColorCorrector : public ImageMod, public RowStage {
public:
    // A hidden "Amount" 0..1 and the colours "Shadows", "Midtones", "Highlights".
    explicit ImageModColorCorrector(float amount = 1.0f, const ColorRGBA& shadows = ColorRGBA(),
                                    const ColorRGBA& midtones = ColorRGBA(), const ColorRGBA& highlights = ColorRGBA());

    ImageMod* createInstance() const override;
    // Also called directly by the 1974 look.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
