#pragma once
// Watermark: a picture (a logo, a signature) placed at one of nine anchors of the output
// frame, inset by a margin, sized relative to the frame or at its own pixel size, and
// composited over the image at an opacity. Runs with the output-stage mods; no mask.

#include <memory>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/ImageMod.h"

class ImageModWatermark : public ImageMod {
public:
    // The picture of a mod and its copies.
    struct SharedImageInfo {
        IntImage picture{0, 0, IntImage::RGBA, IntImage::Depth16};  // as the file gave it
        IntImage resized{0, 0, IntImage::RGBA, IntImage::Depth16};  // at the size it is drawn
        int originalWidth = 0;
        int originalHeight = 0;
        GrowString loadedPath;  // empty: load the file again
    };

    ImageModWatermark();
    ~ImageModWatermark() override;

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    void parameterChanged(int32_t index) override;
    int32_t stage() const override { return StageOutput; }
    bool hasHoverPreview() const override { return false; }
    bool dependsOnFraming() const override { return true; }
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    const std::shared_ptr<SharedImageInfo>& sharedInfo() const { return info_; }

    // Where the picture's top-left corner goes in frame coordinates for an anchor, a frame
    // of W x H, a picture of sw x sh and a margin m (values beyond the nine anchors sit
    // m pixels beyond the lower right corner).
    static void placement(int anchor, int W, int H, int sw, int sh, int m, int* x, int* y);

private:
    template <typename T>
    void render(ImageBuffer<T>& image, const ApplyContext* context);

    std::shared_ptr<SharedImageInfo> info_;
    GrowString reportedPath_;
};
