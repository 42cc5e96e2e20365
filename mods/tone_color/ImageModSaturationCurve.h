#pragma once
// Hue Saturation ("Saturation Curve" in filter files): saturates or desaturates pixels by
// their hue through a curve over the hue circle.

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModSaturationCurve : public ImageMod {
public:
    // Entries "Amount" 0..1 and "Hue Region".
    ImageModSaturationCurve(float amount = 1.0f, Curve region = Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"),
                            int version = 3);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    static void saturateRow8(int y, const Curve& region, ByteImage& image, float amount, int version,
                             const ImageModSelector* mask, const RenderGeometry* geometry);
    static void saturateRowFloat(int y, const Curve& region, FloatImage& image, float amount, int version,
                                 const ImageModSelector* mask, const RenderGeometry* geometry);
};
