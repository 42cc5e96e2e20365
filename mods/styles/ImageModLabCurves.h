#pragma once
// The legacy "Lab Curves" (shown as "L,a,b Curves"): curves on the L*, a* and b* of each
// pixel, its samples taken as linear RGB.

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModLabCurves : public ImageMod {
public:
    // Curves "L", "a", "b" (straight by default) and a hidden "Amount" 0..1 that only
    // switches the effect off at 0.
    ImageModLabCurves(Curve l = Curve(0), Curve a = Curve(0), Curve b = Curve(0), float amount = 1.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
