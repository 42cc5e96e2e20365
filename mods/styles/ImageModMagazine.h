#pragma once
// The "Magazine" look: rich tones and contrast; versions 2 and 3 colour by luminance with a
// hue that turns with Remix (version 3 at 70 % of the Amount), older ones filter, curve,
// contrast and saturate.

#include "mods/styles/ImageModStyle.h"

class ImageModMagazine : public ImageModStyle {
public:
    explicit ImageModMagazine(int version = 3);
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
