#pragma once
// The "Wedding" look: a bright, soft SLR look from a little exposure and saturation, a
// fading curve and a light vignette.

#include "mods/styles/ImageModStyle.h"

class ImageModWedding : public ImageModStyle {
public:
    ImageModWedding();
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
