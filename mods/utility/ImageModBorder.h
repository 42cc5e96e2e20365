#pragma once
// Base of the border effects: lays the photo out on the framed canvas before any effect
// renders (the five geometry operations), then paints its band at the output stage.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageMod.h"

class ImageModBorder : public ImageMod {
public:
    // Adds role tag 4 (border).
    ImageModBorder(const GrowString& name, const GrowString& label);

    int32_t stage() const override { return StageOutput; }
    int32_t kind() const override { return KindBorder; }
    ImageMod* findBorder() override { return this; }
    bool hasHoverPreview() const override { return false; }

    // ---- geometry operations, in slot order after those of ImageMod ----
    // Width / height of the finished picture for a photo of that aspect (base: the same).
    virtual float frameAspect(float photoAspect);
    // Width / height of the window in the band where the photo shows (base: the same).
    virtual float windowAspect(float photoAspect);
    // The natural size of the framed picture for an uncropped source of that size, the
    // crop (may be null) and the straighten angle; base: the straightened, cropped photo.
    virtual void outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                            float angle, float* width, float* height);
    // Renders the cropped, straightened source into target (null: a new image) at the
    // border's layout inside width x height, exactly that size when exact is true, and
    // sets the target's border insets. Returns the image written.
    virtual ByteImage* cropRotateResize8(const ByteImage& source, ByteImage* target, float width,
                                         float height, const CropFractions* crop, float angle,
                                         bool exact);
    virtual FloatImage* cropRotateResizeFloat(const FloatImage& source, FloatImage* target,
                                              float width, float height,
                                              const CropFractions* crop, float angle, bool exact);

protected:
    // The fit rule: the size the natural output takes inside width x height (exact: that size).
    void fitSize(int sourceWidth, int sourceHeight, float width, float height,
                 const CropFractions* crop, float angle, bool exact, int* outWidth,
                 int* outHeight);
};
