#pragma once
// Coloring: one colour applied evenly with a colour method, through an embedded Coloring Curve.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/ImageModColorizeCurve.h"

class ImageModColorizeNoCurve : public ImageMod {
public:
    // Entries "Color", "Amount" 0..1 and "Color Method".
    ImageModColorizeNoCurve(float amount = 0.5f, ColorRGBA colour = ColorRGBA(127.0f, 63.0f, 0.0f, 255.0f),
                            int method = 0);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // Derived state: refreshed from this mod's entries before every render.
    ImageModColorizeCurve coloringCurve;

private:
    bool syncCurve();
};
