#pragma once
// The image with integer samples (8 or 16 bits, RGBA, RGB or grey): the form in which
// pictures travel to and from files, the display, the clipboard and the AI models.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/BlendModes.h"

class QImage;
struct BlendColor;
struct PixelInsets;

// A rectangle in pixels.
struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class IntImage {
public:
    enum Depth : int32_t { Depth8 = 0, Depth16 = 1 };
    enum Format : int32_t { RGBA = 0, RGB = 1, Grey = 2 };

    int32_t width = 0;
    int32_t height = 0;
    int32_t componentCount = 0;      // samples per pixel: 4, 3 or 1
    int32_t colorComponentCount = 0; // 3 for RGBA and RGB, 1 for grey
    // Owned samples: uint8_t for depth 0, uint16_t for depth 1; null without a buffer.
    void* data = nullptr;
    int32_t depth = 0;
    int32_t format = 0;
    // Notes that users attach to the image; no image operation touches them.
    std::vector<std::string> strings;

    // A 0 x 0 RGB image of depth 16-bit, without a buffer.
    IntImage();
    IntImage(int width, int height, int format, int depth);
    // A deep copy: every image owns its own buffer.
    IntImage(const IntImage& source);
    IntImage(IntImage&& source) noexcept;
    ~IntImage();

    // Sets up the layout and allocates width x height x componentCount samples (not
    // cleared) when both sizes are above 0 and the depth is 0 or 1.
    void create(int width, int height, int format, int depth);
    // Frees the buffer; width and height become 0, format and depth stay.
    void release();
    void resize(int width, int height);
    void reformat(int width, int height, int format);
    void reallocate(int width, int height, int format, int depth);
    // Takes the source's layout and copies its bytes (not the strings).
    IntImage& operator=(const IntImage& source);
    IntImage& operator=(IntImage&& source) noexcept;

    // Copies the source in, adopting its size and, when asked, its format and depth.
    void copyFrom(const IntImage& source, bool takeFormat, bool takeDepth);
    // Copies the destination-sized region at (x, y) into destination, converting.
    void copyRegionTo(IntImage& destination, int x, int y) const;
    // Writes the source's pixels at (x, y), converting, without blending; clipped.
    void pasteAt(const IntImage& source, int x, int y);
    // Draws the source over this image at (x, y) in a blend mode; clipped on all sides.
    void composite(const IntImage& source, int x, int y, int blendMode);
    // Sets every pixel (only its colour samples when colourOnly) to the colour.
    void fill(const BlendColor& colour, bool colourOnly);
    void flipHorizontal();
    void flipVertical();
    // One pixel as 16-bit samples / written from them; x and y must lie inside the image.
    void pixel16(int x, int y, Rgba16& out) const;
    void setPixel16(int x, int y, const Rgba16& value);
    // The pixel's samples in component order as r, g, b and a, each over 255 (8-bit) or
    // 65535 (16-bit); components the image lacks keep r = g = b = 0 and a = 1, so an RGB
    // pixel is opaque. Outside the image: (0, 0, 0, 1).
    BlendColor pixelColor(int x, int y) const;
    bool hasTransparency() const;
    void premultiplyAlpha();

    // Makes this image the picture's size (keeping format and depth) and copies its pixels;
    // any QImage format is read correctly, a null picture gives an empty image.
    void fromQImage(const QImage& picture);

    // ---- Box blur and glow (Blur.cpp) ----
    // Grey: one box of the radius; RGB(A): three boxes approximating a Gaussian (colours of
    // fully transparent pixels are left out of the averages).
    void boxBlur(int radius);
    // Puts a box-blurred copy of the alpha, in the colour at its opacity, under the image.
    void addGlow(int radius, const BlendColor& colour);

    // ---- Crop, rotate and resample (IntImageResample.cpp) ----
    // Crops (insets in pixels; null: none), straightens by angle degrees and resamples to
    // width x height (either below 1: the size of the crop) into target (null: new).
    IntImage* cropRotateResize(int width, int height, const PixelInsets* crop, float angle,
                               IntImage* target) const;
    // Nearest-sample resample of source into this image's size, format and depth.
    void resampleFrom(const IntImage& source);
    // One pixel as 16-bit samples at (x, y) for a footprint of source pixels per target
    // pixel, alpha-weighted. When every pixel is transparent the colour of out is kept.
    void sampleFiltered16(float x, float y, float footprint, Rgba16& out) const;
    // cropRotateResize at the largest size with this aspect ratio inside the box.
    IntImage* scaledToFit(int maxWidth, int maxHeight, IntImage* target) const;

    // Bytes per pixel: componentCount, twice that at 16 bits, 0 for other depths.
    size_t bytesPerPixel() const;
    size_t byteCount() const;
    uint8_t* data8() { return static_cast<uint8_t*>(data); }
    const uint8_t* data8() const { return static_cast<const uint8_t*>(data); }
    uint16_t* data16() { return static_cast<uint16_t*>(data); }
    const uint16_t* data16() const { return static_cast<const uint16_t*>(data); }
    size_t pixelIndex(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
    bool hasBuffer() const { return data != nullptr; }
};

// Writes the image (or the region of it) into the picture as 32-bit ARGB words; the picture
// takes the image's size (and ARGB32 when its own format is not 32 bits per pixel).
void intImageToQImage(QImage& picture, const IntImage& image, const PixelRect* region = nullptr);
