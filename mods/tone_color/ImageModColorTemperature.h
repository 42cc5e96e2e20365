#pragma once
// Temperature ("Colorize Temperature" in filter files): warms (positive Amount) or cools
// (negative) the image through a Coloring Curve built for each render.

#include "mods/ImageMod.h"

class ImageModColorTemperature : public ImageMod {
public:
    // One entry "Amount" -1..1; the version selects the colour, curve and strength.
    ImageModColorTemperature(float amount = 0.0f, int version = 4);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
