#pragma once
// Hue Shift: turns hues, evenly (Simple mode) or as a curve over the hue circle (Advanced).

#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModHueShift : public ImageMod {
public:
    // Entries "Mode", "Simple Amount" -1..1, hidden "Amount" 0..1 and hidden "Hue Region".
    // Versions below 3 start in Advanced mode.
    ImageModHueShift(float amount = 1.0f, Curve region = Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), int version = 3);

    ImageMod* createInstance() const override;
    void setVersion(int32_t version) override;
    // Mode (0) shows the entries of the chosen mode.
    void parameterChanged(int32_t index) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    static void shiftRow8(int y, ByteImage& image, const Curve& region, float amount, int version,
                          const ImageModSelector* mask, const RenderGeometry* geometry, bool simple,
                          float simpleAmount);
    static void shiftRowFloat(int y, FloatImage& image, const Curve& region, float amount, int version,
                              const ImageModSelector* mask, const RenderGeometry* geometry, bool simple,
                              float simpleAmount);

    ModParameter* modeEntry = nullptr;
    ModParameter* simpleAmountEntry = nullptr;
    ModParameter* amountEntry = nullptr;
    ModParameter* hueRegionEntry = nullptr;
};
