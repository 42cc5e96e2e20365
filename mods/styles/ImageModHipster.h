#pragma once
// The "Hipster" look: lifted exposure, a faded tone curve, a vignette, cross-channel
// curves, less saturation, a coarse grain and a colouring curve whose hue sweeps the circle
// with Remix.

#include "mods/styles/ImageModStyle.h"

class ImageModHipster : public ImageModStyle {
public:
    ImageModHipster();
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
