#pragma once
// Hue Brightness (shown as "Hue Exposure" from version 3): brightens or darkens pixels by
// their hue through a curve over the hue circle.

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModHueBrightness : public ImageMod {
public:
    // Entries "Amount" 0..1 and "Hue Region". Version 3 works as an exposure, 2 on HSL
    // lightness, others add a linear offset.
    ImageModHueBrightness(float amount = 1.0f, Curve region = Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"),
                          int version = 3);

    ImageMod* createInstance() const override;
    // Stores the version and the label that goes with it.
    void setVersion(int32_t version) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    static void brightenRow8(int y, const Curve& region, ByteImage& image, float amount, int version,
                             const ImageModSelector* mask, const RenderGeometry* geometry);
    static void brightenRowFloat(int y, const Curve& region, FloatImage& image, float amount, int version,
                                 const ImageModSelector* mask, const RenderGeometry* geometry);
};
