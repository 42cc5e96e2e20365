#pragma once
// The "Silver" look: not colour, but not quite monochrome either. Version 2 converts through
// the Mono look and tints the grey with a colour whose hue follows Remix; older versions
// take the colour out and put some back through Colorcross.

#include "mods/styles/ImageModStyle.h"

class ImageModSilver : public ImageModStyle {
public:
    explicit ImageModSilver(int version = 2);
    ImageMod* createInstance() const override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // Hands the recipe's stages for the current values to the sink, in order.
    void runStages(StageSink& sink, const ApplyContext* context) const;
};
