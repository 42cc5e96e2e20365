#pragma once
// The "Crop" mod: the crop edges and straighten angle that the crop tool writes and the
// output geometry reads; it renders nothing itself.

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/utility/ImageModAspectRatio.h"

class ImageModCrop : public ImageMod {
public:
    ImageModAspectRatio aspectRatio;            // embedded; owns "Aspect" and "Custom Aspect"
    ModParameter* customAspectEntry = nullptr;  // linked from the embedded mod
    ModParameter* aspectEntry = nullptr;        // linked from the embedded mod
    ModParameter* straightenEntry = nullptr;    // entry 0, "Straighten"

    ImageModCrop();
    ~ImageModCrop() override;

    int32_t stage() const override { return StageCrop; }
    bool hasHoverPreview() const override { return false; }
    ImageMod* createInstance() const override;
    // Copies the other crop's state into this one (the crop tool's copy in and out).
    virtual void assignFrom(const ImageMod& other);

    // The "Straighten" value in degrees (0 when it holds no Float, or no finite one).
    float straightenAngle() const;
};

// The crop fractions of the crop mod ("cp0".."cp3"), widened to its aspect ratio for a
// source of width x height.
void constrainedCropMargins(const ImageModCrop& crop, int width, int height, CropFractions* out);
