#pragma once
// The "1962" look: high-contrast black and white with grain; version 4 converts through
// Colorcross and Saturation and softens with a blur, versions 2 and 3 convert through the
// Mono look, older ones through Saturation alone.

#include "mods/styles/ImageModStyle.h"

class ImageMod1962 : public ImageModStyle {
public:
    explicit ImageMod1962(int version = 4);
    // Version 4: the reach of its blur, Amount included; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
    // The phase of version 4: Remix - 333.33.
    float remixPhase() const;
};
