#pragma once
// Exposure Curve ("Gamma Curve" from version 2): an exposure that varies with the pixel's
// luma, edited around the horizontal neutral line y = 0.5.

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModExposureCurve : public ImageMod {
public:
    // "Amount" 0..1 and "Curve"; version 2 is a pure gamma, others also desaturate when darkening.
    ImageModExposureCurve(float amount = 1.0f, Curve curve = Curve("0 .5 1 .5"), int version = 2);

    ImageMod* createInstance() const override;
    void setVersion(int32_t version) override;
    // Label and help text of the current version.
    void updateLabels();
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
