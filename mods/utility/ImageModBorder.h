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
    // The band the two operations above keep free on a width x height canvas for that
    // source, crop and angle (base: none); they store it as the target's border insets.
    virtual PixelInsets geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop,
                                     float angle, int width, int height);

    // The natural photo size: the source straightened (1 / straightenScale, called whatever
    // the angle) and cropped; at least one pixel each way for a source of at least one.
    static void naturalPhotoSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                 float angle, float* width, float* height);

protected:
    // Where the image being rendered lies in the whole output: the context's geometry, or
    // the image itself as the whole output at (0, 0).
    struct OutputFrame {
        int fullWidth = 0, fullHeight = 0;
        int x = 0, y = 0;
        PixelInsets insets; // the output's band: the geometry's, else the image's own
    };
    template <typename T>
    static OutputFrame outputFrame(const ImageBuffer<T>& image, const ApplyContext* context);
    // Sets every channel (up to four) of the pixels of the full output's band that fall in
    // the image to colour component k (8-bit: its integer part); nothing is blended.
    template <typename T>
    static void paintBand(ImageBuffer<T>& image, const OutputFrame& frame, const PixelInsets& band,
                          const ColorRGBA& colour);
    // The fit rule, then the crop-rotate-resize leaving geometryBand free.
    template <typename Image>
    Image* layOut(const Image& source, Image* target, float width, float height, const CropFractions* crop,
                  float angle, bool exact);
    // The fit rule: the size the natural output takes inside width x height (exact: that size).
    void fitSize(int sourceWidth, int sourceHeight, float width, float height,
                 const CropFractions* crop, float angle, bool exact, int* outWidth,
                 int* outHeight);
};
