#pragma once
// Brightness: lifts the black end (amounts above 1) or lowers the white end (below 1)
// of a straight tone line.

#include "mods/ImageMod.h"

class ImageModBrightness : public ImageMod {
public:
    // "Amount" 0..2, 1 neutral.
    explicit ImageModBrightness(float amount = 1.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
