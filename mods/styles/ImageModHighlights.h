#pragma once
// The legacy "Highlights" effect: brightens or darkens only the lighter part of the image,
// with "Amount" 0..2 (1 neutral).

#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModHighlights : public ImageMod, public RowStage {
public:
    // Version 2 bends the HSV value along a fixed curve; older versions move luminance.
    explicit ImageModHighlights(float amount = 1.0f, float unused = 0.0f, int version = 2);

    ImageMod* createInstance() const override;
    // Also called directly by the looks that build this effect on the stack.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;

    Curve liftCurve;  // version 2, Amount above 1
    Curve lowerCurve; // version 2, Amount below 1
};
