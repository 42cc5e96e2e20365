#pragma once
// The legacy luminance curve ("Curves", shown as "Luminance Curve"): each pixel's luminance
// through a curve, mixed with the original by "Amount".

#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModLuminanceCurve : public ImageMod, public RowStage {
public:
    // "Amount" 0..1 (0 neutral), "Curve" (straight by default).
    explicit ImageModLuminanceCurve(float amount = 1.0f, Curve curve = Curve(0));

    ImageMod* createInstance() const override;
    // Also called directly by the looks that build this effect on the stack.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
