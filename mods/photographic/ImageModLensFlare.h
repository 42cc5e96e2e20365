#pragma once
// "Lens Flare": the chain of coloured ghosts a lens makes when it points at a bright light,
// strung from the Handle through the frame's centre to its mirror point. One integer
// Variation always gives the same elements; its fraction turns the base hue.

#include "mods/ImageMod.h"

class ImageModLensFlare : public ImageMod {
public:
    // "Amount" 0..1, "Variation" (shown as "Remix"), "Handle" (version 1: full-resolution
    // pixels; later: fractions of the frame) and "Custom Coloring".
    explicit ImageModLensFlare(float amount = 0.5f, int version = 2);

    ImageMod* createInstance() const override;
    // Stores the version and gives the Handle the control of its units.
    void setVersion(int32_t version) override;
    bool dependsOnFraming() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // The axis angle of the last render, degrees (tests read it).
    float lastAngle = 0.0f;
};
