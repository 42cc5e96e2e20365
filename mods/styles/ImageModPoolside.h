#pragma once
// The "Poolside" look: hazy summer colour from exposure, less saturation and curves that
// lift the red and green shadows; older versions add a vignette.

#include "mods/styles/ImageModStyle.h"

class ImageModPoolside : public ImageModStyle {
public:
    explicit ImageModPoolside(int version = 2);
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
