#pragma once
// The "Instant" look: an instant print's lifted exposure, curves, vignette, a faint colour
// filter and uneven stains whose pattern moves with Remix; version 2 softens with a blur.

#include "mods/styles/ImageModStyle.h"

class ImageModInstant : public ImageModStyle {
public:
    explicit ImageModInstant(int version = 2);
    // Version 2: the reach of its blur, Amount included; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
