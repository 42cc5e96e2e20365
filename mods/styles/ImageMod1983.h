#pragma once
// The "1983" look: lifted shadows, cross curves, split tone, contrast and grain; version 3
// adds a blur, versions before 2 a vignette and fixed split-tone colours.

#include "mods/styles/ImageModStyle.h"

class ImageMod1983 : public ImageModStyle {
public:
    explicit ImageMod1983(int version = 3);
    // Version 3: the reach of its blur at Amount 1; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
