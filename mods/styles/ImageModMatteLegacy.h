#pragma once
// The "Matte" look: not so glossy. Version 4 lifts the blacks with two curves and a grain
// that moves with Remix; older versions soften contrast around a moving centre.

#include "mods/styles/ImageModStyle.h"

class ImageModMatteLegacy : public ImageModStyle {
public:
    explicit ImageModMatteLegacy(int version = 4);
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
