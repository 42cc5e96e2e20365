#pragma once
// The "Italiano" look: coffee tones from a grey picture tinted by curves; version 2 softens
// with a blur and a stronger grain.

#include "mods/styles/ImageModStyle.h"

class ImageModItaliano : public ImageModStyle {
public:
    explicit ImageModItaliano(int version = 2);
    // Version 2: the reach of its blur at Amount 1; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
