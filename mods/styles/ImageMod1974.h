#pragma once
// The "1974" look: faded, tinted colours with grain; version 3 starts with a blur and moves
// its grain with Remix, version 2 tints through a colour filter, older ones through Color
// Correction.

#include "mods/styles/ImageModStyle.h"

class ImageMod1974 : public ImageModStyle {
public:
    explicit ImageMod1974(int version = 3);
    // Version 3: the reach of its blur at Amount 1; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
    // Version 3's blur amount before Amount, and its phase (Remix + 1464).
    float blurAmount() const;
    float remixPhase() const;
};
