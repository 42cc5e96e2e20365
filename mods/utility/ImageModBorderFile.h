#pragma once
// Picture borders: a frame picture (RGBA) whose transparent window shows the photo.
// ImageModBorderFile is one fixed picture; ImageModBorderFileCustom ("Image Border") takes
// the picture from a file and measures its frame from the picture's transparency.

#include <memory>

#include "mods/utility/ImageModBorder.h"

// A picture of a border: its path (a resource path for the built-in ones) and pixel size.
struct BorderImageSource {
    GrowString path;
    int width = 0;
    int height = 0;
};

// The part of the picture's width (left, right) and height (top, bottom) the frame covers.
struct BorderPictureInsets {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

class ImageModBorderFile : public ImageModBorder {
public:
    ImageModBorderFile(const GrowString& name, const GrowString& label, const BorderImageSource& main,
                       const BorderImageSource& thumbnail, const BorderPictureInsets* insets);
    // Everything but the cached picture.
    ImageModBorderFile(const ImageModBorderFile& other);
    // Measures the frame from the picture's transparency; ok tells whether it loaded.
    ImageModBorderFile(const GrowString& picturePath, bool* ok);
    ~ImageModBorderFile() override;

    ImageMod* createInstance() const override;

    float frameAspect(float photoAspect) override;
    float windowAspect(float photoAspect) override;
    void outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop, float angle, float* width,
                    float* height) override;
    PixelInsets geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop, float angle, int width,
                             int height) override;

    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // Whether a photo (or output) of that width / height shows the picture turned by 90
    // degrees clockwise: their orientations differ; a square never turns it.
    bool turnedFor(float ratio) const;

    const BorderPictureInsets& pictureInsets() const { return insets_; }
    float pictureAspect() const { return pictureAspect_; }
    const BorderImageSource& mainPicture() const { return main_; }
    const BorderImageSource& thumbnailPicture() const { return thumbnail_; }
    // How many times a picture file was decoded for a render (for tests).
    int pictureLoads() const { return pictureLoads_; }

private:
    template <typename T>
    void paint(ImageBuffer<T>& image, const ApplyContext* context);

    BorderPictureInsets insets_;
    float pictureAspect_ = -1.0f;   // main picture width / height; -1 without a size
    BorderImageSource main_;
    BorderImageSource thumbnail_;
    std::unique_ptr<ByteImage> cached_;  // the picture resized to the last output size
    int pictureLoads_ = 0;
};

class ImageModBorderFileCustom : public ImageModBorder {
public:
    ImageModBorderFileCustom();
    ~ImageModBorderFileCustom() override;

    ImageMod* createInstance() const override;
    void parameterChanged(int32_t index) override;
    // Rebuilds the inner border from "File"; none when the path is empty or unreadable.
    void reloadBorder();
    ImageModBorderFile* innerBorder() const { return inner_.get(); }

    float frameAspect(float photoAspect) override;
    float windowAspect(float photoAspect) override;
    void outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop, float angle, float* width,
                    float* height) override;
    ByteImage* cropRotateResize8(const ByteImage& source, ByteImage* target, float width, float height,
                                 const CropFractions* crop, float angle, bool exact) override;
    FloatImage* cropRotateResizeFloat(const FloatImage& source, FloatImage* target, float width, float height,
                                      const CropFractions* crop, float angle, bool exact) override;
    PixelInsets geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop, float angle, int width,
                             int height) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

private:
    ImageModBorderFile* ensureInner();

    std::unique_ptr<ImageModBorderFile> inner_;
    GrowString reportedPath_;  // the path whose load problem was last reported
};
