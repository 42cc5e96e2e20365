#pragma once
// The legacy "White Balance": shifts every pixel by the picked colour's departure from grey.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"

class ImageModWhiteBalance : public ImageMod {
public:
    // "Amount" 0..1 (0 neutral) and "Color".
    explicit ImageModWhiteBalance(float amount = 0.1f, const ColorRGBA& color = ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
