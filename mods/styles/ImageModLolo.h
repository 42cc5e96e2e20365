#pragma once
// The "Lolo" look: vivid colour from luminance contrast, a saturation boost, a warm
// colouring curve and more contrast.

#include "mods/styles/ImageModStyle.h"

class ImageModLolo : public ImageModStyle {
public:
    ImageModLolo();
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
