#pragma once
// The "Skater" look: noisy, contrasty photos with a strong vignette; version 3 blurs first
// and moves its grain with Remix.

#include "mods/styles/ImageModStyle.h"

class ImageModSkater : public ImageModStyle {
public:
    explicit ImageModSkater(int version = 3);
    // Version 3: the reach of its blur at Amount 1; other versions 0.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
    // Its phase: 0.7 Remix + 230.
    float remixPhase() const;
    // Version 3's grain amount (Amount included), grain scale and blur amount (Amount
    // included); the fourth output is 0.
    void grainSettings(float& grainAmount, float& grainScale, float& blurAmount, float& fourth) const;
};
