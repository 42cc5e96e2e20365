#pragma once
// Multi Tool: exposure, contrast and saturation in one tile (each slider 0..100, 50 neutral).

#include "mods/ImageMod.h"

class ImageModMultiTool : public ImageMod {
public:
    // Version 1 exposes through the legacy exposure, version 2 and later through Exposure.
    explicit ImageModMultiTool(int version = 3);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
