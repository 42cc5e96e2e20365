#pragma once
// Tone Curve: maps brightness through a curve, channel by channel or through luma, HSV
// value or HSL lightness, mixed with the unchanged image by "Amount".

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModToneCurve : public ImageMod {
public:
    // "Amount" 0..1, "Curve", "Method" 0 RGB, 1 Luminance, 2 Value, 3 Lightness.
    ImageModToneCurve(float amount = 1.0f, Curve curve = Curve(0), int method = 0);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
