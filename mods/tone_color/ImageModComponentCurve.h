#pragma once
// Component Curve: one curve applied to a chosen colour channel or pair of channels.

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModComponentCurve : public ImageMod {
public:
    // "Amount" 0..1, "Curve", "Components" (Red, Green, Blue, Red+Green, Green+Blue, Blue+Red).
    ImageModComponentCurve(float amount = 1.0f, Curve curve = Curve(0));

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // One row of one channel through the curve, mixed by Amount x mask strength.
    static void curveRow8(float amount, ByteImage& image, int channel, int y, const ImageModSelector* mask,
                          const RenderGeometry* geometry, const Curve& curve);
    static void curveRowFloat(float amount, FloatImage& image, int channel, int y, const ImageModSelector* mask,
                              const RenderGeometry* geometry, const Curve& curve);
};
