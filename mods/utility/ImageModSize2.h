#pragma once
// Base of the mods that set the size of the finished picture (exact size, maximum size,
// aspect ratio); they paint nothing.

#include "mods/ImageMod.h"

class ImageModSize2 : public ImageMod {
public:
    // Adds role tag 1 (output size).
    ImageModSize2(const GrowString& name, const GrowString& label);

    int32_t stage() const override { return StageOutput; }

    // ---- size operations, in slot order after those of ImageMod ----
    // The output height / width for a picture of that size (base: unchanged).
    virtual float outputHeight(float width, float height);
    virtual float outputWidth(float width, float height);
    // Whether the crop tool adopts this mod's ratio, and whether that ratio is locked.
    virtual bool fixesAspect() const = 0;
    virtual bool locksAspect() const = 0;
};
