#pragma once
// Matte: darkens the shadows with a gamma curve, then lifts the black level.

#include "mods/ImageMod.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModExposureCurve.h"

class ImageModMatte : public ImageMod {
public:
    // "Amount" 0..1 (0 does nothing) and "Shadow Bias" -1..1 (negative strengthens the
    // shadow step, positive weakens it).
    ImageModMatte(float amount = 0.0f, float shadowBias = 0.0f);
    ~ImageModMatte() override;

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

private:
    // Steps owned by value; their Amounts are written before each use.
    ImageModBrightness brightness;
    ImageModExposureCurve shadowCurve;

    template <typename T> void renderMatte(ImageBuffer<T>& image, const ApplyContext* context);
};
