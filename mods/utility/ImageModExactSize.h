#pragma once
// The "Exact Size" size mod: the output is Width x Height whatever the photo's ratio
// (the crop is trimmed centrally to fit).

#include "mods/utility/ImageModSize2.h"

class ImageModExactSize : public ImageModSize2 {
public:
    ImageModExactSize();

    ImageMod* createInstance() const override;
    bool hasHoverPreview() const override { return false; }

    // "Height" (resp. "Width"), at least 1; the picture's size is not used.
    float outputHeight(float width, float height) override;
    float outputWidth(float width, float height) override;
    bool fixesAspect() const override { return true; }
    bool locksAspect() const override { return false; }
};
