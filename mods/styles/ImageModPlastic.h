#pragma once
// The "Plastic" look: a cheap camera's stains, exposure, heavy vignette, cross curves,
// split tone, contrast and grain.

#include "mods/styles/ImageModStyle.h"

class ImageModPlastic : public ImageModStyle {
public:
    ImageModPlastic();
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
