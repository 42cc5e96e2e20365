#pragma once
// The "1958" look: maroon hues from a colouring curve over a lifted luminance curve, some
// contrast, a little less saturation, and from version 2 a soft blur.

#include "mods/styles/ImageModStyle.h"

class ImageMod1958 : public ImageModStyle {
public:
    explicit ImageMod1958(int version = 2);
    // Version 2: the reach of its blur at Amount 1; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
