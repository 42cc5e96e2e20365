#pragma once
// The "Saloon" look: old-timey warmth with a white vignette (a negative vignette Amount),
// a luminance curve, a dye and a saturation change.

#include "mods/styles/ImageModStyle.h"

class ImageModSaloon : public ImageModStyle {
public:
    ImageModSaloon();
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
