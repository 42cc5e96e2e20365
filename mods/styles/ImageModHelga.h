#pragma once
// The "Helga" look: a toy camera's washed-out highlights, swapped channels and old-school
// vignetting; version 2 starts with a circular blur.

#include "mods/styles/ImageModStyle.h"

class ImageModHelga : public ImageModStyle {
public:
    explicit ImageModHelga(int version = 2);
    // Version 2: the reach of its circular blur at Amount 1; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
