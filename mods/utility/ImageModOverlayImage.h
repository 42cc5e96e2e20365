#pragma once
// Image Overlay ("Composite Image"): a picture drawn over the photo, scaled to cover or to
// fit a rectangle of the frame, or warped onto four points, in a blend mode, at an
// opacity and through the mask. The loaded picture is shared by all copies of a mod.

#include <memory>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/ImageMod.h"

class ImageModOverlayImage : public ImageMod {
public:
    // The picture of a mod and its copies.
    struct SharedImageInfo {
        IntImage picture{0, 0, IntImage::RGBA, IntImage::Depth16};   // RGBA, 16-bit
        IntImage resized{0, 0, IntImage::RGBA, IntImage::Depth16};   // for the Bounds positionings
        GrowString loadedPath;  // empty: load the file again
    };

    ImageModOverlayImage();
    ~ImageModOverlayImage() override;

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    void parameterChanged(int32_t index) override;
    bool hasHoverPreview() const override { return false; }
    bool dependsOnFraming() const override { return true; }
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    const std::shared_ptr<SharedImageInfo>& sharedInfo() const { return info_; }

private:
    template <typename T>
    void render(ImageBuffer<T>& image, const ApplyContext* context);

    std::shared_ptr<SharedImageInfo> info_;
    GrowString reportedPath_;
};
