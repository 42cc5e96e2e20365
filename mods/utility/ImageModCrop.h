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

// One crop edge fraction of the mod (entry index): finite and within 0..1, else 0 (below
// 0 or no number) or 1 (above 1).
float cropEdgeFraction(const ImageMod& crop, int index);

// The smallest share of a side of that many pixels a crop keeps: 1 %, and at least one
// pixel (all of a side without pixels).
float minimumCropShare(int pixels);

// Two opposite edge fractions that leave less than the minimum share between them (edges
// that met or crossed) give way: the near edge when nearGives, else the far one; an edge
// pushed below 0 hands the rest to the other.
void keepMinimumCropFrame(float& nearEdge, float& farEdge, float minimum, bool nearGives);
