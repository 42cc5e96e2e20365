#pragma once
// The working image: interleaved samples on the 0..255 scale, over uint8_t or float.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "dunmarrow_std_core/data/GrowString.h"

class FlexImageMetadata;
class Curve;
class ColorRGBA;
struct PixelInsets;
template <typename T> class GrowArray;

// Colour and opacity handed to blending and filling, each 0..1.
struct BlendColor {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    BlendColor() = default;
    BlendColor(double r, double g, double b, double a) : r(r), g(g), b(b), a(a) {}

    // HSV hue in degrees [0, 360) of r, g, b in double precision; 0 for a grey (PixelHelpers.cpp).
    double hue() const;
};

// Width in pixels of the band a border effect added on each side of the picture.
struct ImageBorderInsets {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// ---- Types used by the geometry and integer-image members (RenderGeometry.h, IntImage.h) ----
struct CropFractions;
struct PixelInsets;
struct RenderGeometry;
class ImageMod;
class IntImage;
template <typename T> class GrowArray;

template <typename T>
class ImageBuffer {
public:
    // Sample k of pixel (x, y) is data[(y * width + x) * fPixelWidth + k]; null when empty.
    T* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fPixelWidth = 3;
    int32_t colorChannels = 3;
    bool ownsData = true;
    GrowString name;
    ImageBorderInsets borderInsets;
    // Full-resolution source pixels per pixel of this image (2.0 = half size).
    float scale = 1.0f;
    // Owned; deleted through its virtual destructor.
    FlexImageMetadata* metadata = nullptr;

    // Largest sample count an image will allocate; a bigger request throws std::bad_alloc.
    static constexpr size_t kMaxSamples = size_t(1) << 34;

    ImageBuffer();
    // Samples are not initialised. A zero size gives no buffer; a negative one an empty image.
    ImageBuffer(int width, int height, int channels);
    // An independent copy of size, channels, samples, insets and scale (no metadata).
    ImageBuffer(const ImageBuffer& source);
    // ByteImage only: reads a picture through the program-wide loader. Starts as 10 x 10;
    // without a loader it is opaque red and ok becomes false. The last flag changes nothing.
    ImageBuffer(const char* path, bool* ok, int channels, bool flag = false);
    ~ImageBuffer();

    // Two images must never own one buffer: copies go through the copy constructor or copyFrom.
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // width x height x fPixelWidth, in size_t (0 for an empty image).
    size_t sampleCount() const;
    // Offset of pixel (x, y)'s first sample, in size_t.
    size_t sampleIndex(int x, int y) const
    {
        return (size_t(y) * size_t(width) + size_t(x)) * size_t(fPixelWidth);
    }
    T* pixelAt(int x, int y) { return data + sampleIndex(x, y); }
    const T* pixelAt(int x, int y) const { return data + sampleIndex(x, y); }
    T* row(int y) { return data + sampleIndex(0, y); }
    const T* row(int y) const { return data + sampleIndex(0, y); }

    // Reallocates when anything differs (contents lost, 4 channels come out opaque).
    // channels -1 keeps the current count.
    void resize(int width, int height, int channels = -1);
    // Sets the colour samples, and alpha with exactly 4 channels; nothing below 3 channels.
    void fill(float r, float g, float b, float a);
    // FloatImage only: every sample into [lo, hi]; NaN becomes hi.
    void clamp(float lo, float hi);
    // FloatImage only: every sample of every pixel becomes the value.
    void setAllSamples(float value);
    // Copies size, samples (converting channels), insets and scale; never metadata or name.
    void copyFrom(const ImageBuffer& source, bool takeChannels = true);
    // FloatImage only: a new image, owned by the caller, turned by a quarter turn.
    ImageBuffer* rotated90(bool clockwise) const;
    // Deletes the current metadata and takes ownership of the new one (null clears).
    void setMetadata(FlexImageMetadata* newMetadata);

    // ---- Members built alongside other image operations are declared below, each in a
    // ---- commented block of its own (resampling, per-pixel helpers, blurs, geometry,
    // ---- integer-image conversion). Keep this class open to them.

    // ---- Blurs and convolution (ImageBufferBlur.cpp) ----
    // Blurs in place with method 0 Gaussian, 1 Box or 2 Circle (any other does nothing);
    // amount mixes the blurred result with the unblurred image. Radii up to 1 do nothing.
    void blur(int method, float radius, float amount);
    // Writes this image convolved with a kw x kh row-major kernel into destination, which
    // is resized to this size keeping its own channel count; edge pixels repeat.
    void convolve(const float* kernel, int kw, int kh, ImageBuffer& destination) const;

    // ---- Per-pixel colour and tone helpers (ImageBufferPixels.cpp) ----
    // Each acts in place on the colorChannels samples of one pixel of this image (the
    // 8-bit forms truncate what they store). Luma is 0.299 R + 0.587 G + 0.114 B, or the
    // first sample of an image with fewer than 3 channels.
    // x < 1 darkens by 255 (c/255)^(1/x), x > 1 lightens by 255 - 255 ((255-c)/255)^(1/(2-x)).
    void gamma(T* pixel, float x) const;
    // The gamma with x; below 1 also pulls the colour toward luma with weight x^0.4.
    void gammaAndSaturation(T* pixel, float x) const;
    // Each colour sample becomes clamp(c x + luma (1 - x), 0, 255).
    void saturatePixel(T* pixel, float x) const;
    // Lightens toward 255 where a colour component is above 127.5, darkens toward 0 below.
    void overlayColor(T* pixel, const float* colour, float amount) const;
    // Moves the pixel to the target luma keeping its colour (all samples = target at luma 0 or 255).
    void setLuminance(T* pixel, float target) const;
    // The Tone Curve's luminance method: luma through the curve, mixed by amount, then setLuminance.
    void applyLumaCurve(T* pixel, const Curve& curve, float amount) const;
    // Empties the array, appends 256 zero bins and counts every pixel by its truncated luma
    // (pixels whose luma falls outside 0..255 are not counted).
    void lumaHistogram(GrowArray<int>& histogram) const;
    // Writes the source (less its insets) with its top-left at (x, y), clipped to this image;
    // mode 0 copies, mode 1 adds (8-bit sums stop at 255). Insets may be null.
    void paste(const ImageBuffer<uint8_t>& source, int x, int y, const PixelInsets* insets, int mode);
    // The same with the insets as four ints left, right, top, bottom.
    void paste(const ImageBuffer<uint8_t>& source, int x, int y, const int* insets, int mode);
    void paste(const ImageBuffer<uint8_t>& source, int x, int y, std::nullptr_t, int mode);

    // ---- Disc masks of the light effects (ImageBufferDiscMask.cpp) ----
    // ByteImage only, 3 channels: a soft disc centred in the image, 190 out to the inner
    // radius and falling to 0 at the outer, written to channel 0 (channels 1 and 2 become 0);
    // pixels beyond the outer radius keep their values. Scales other than 1 squash it into an
    // ellipse turned by the angle (degrees). Rows in parallel.
    void drawDiscMask(int innerRadius, int outerRadius, float scaleX, float scaleY, float angle);

    // ---- Crop, rotate and resample (ImageBufferResample.cpp) ----
    // Cuts the crop (null: none) out of this image, turns it by angle degrees about the
    // centre (zoomed so no corner shows outside), and resamples it to width x height
    // (either below 1: the size of the crop), leaving the border insets (null: none) as
    // an opaque black band. The target (null: a new image, owned by the caller) is returned.
    ImageBuffer* cropRotateResize(int width, int height, const CropFractions* crop, float angle,
                                  const PixelInsets* insets, ImageBuffer* target,
                                  bool nearest) const;
    // Nearest-sample resample of source into this image's current size; scales the insets.
    void downsampleFrom(const ImageBuffer& source);
    // FloatImage only: copies the target-sized region at (x, y) into target.
    void copyRegionTo(ImageBuffer& target, int x, int y) const;
    // One value per channel at (x, y) for a footprint of source pixels per target pixel:
    // a pixel, bilinear below 1, a box above 1. out is left alone when no pixel weighs.
    static void sampleFiltered(const ImageBuffer& image, float x, float y, float footprint, T* out);

    // ---- Kernels at one pixel (ImageBufferKernels.cpp) ----
    // Writes into target (a pixel of another image) the colour samples (the first
    // min(channels, 3)) of this image convolved at (x, y) with the kw x kh kernel centred
    // there (offsets kw / 2, kh / 2), coordinates clamped into the image, taps of weight 0
    // skipped; sums in single precision, the 8-bit form truncated (and held to 0..255) once
    // at the end. Alpha is not touched.
    void convolveAt(int x, int y, const float* kernel, int kw, int kh, T* target) const;
    // The disc average of that radius at (x, y) into target: cells at distance q weigh 1
    // inside the radius and fall to 0 over the next pixel (radius + 1 - q), normalised;
    // the colour samples written are held to 0..255. No allocation once a thread has
    // made its first disc of that size.
    void discAverageAt(int x, int y, float radius, T* target) const;

    // ---- Rounded corners (ImageBufferCorners.cpp) ----
    // Rounds the four inner corners of the window the insets leave (left, right, top,
    // bottom) with arcs of that radius in the colour, soft over two pixels: the corner
    // squares' pixels outside the arc take the colour, those just inside blend into it.
    // With a geometry the insets are the whole output's and this image is its region.
    void paintRoundedCorners(int left, int right, int top, int bottom, int radius, const ColorRGBA& colour,
                             const RenderGeometry* geometry);

    // ---- Output geometry (RenderGeometry.cpp) ----
    // FloatImage only: crops, straightens, frames and sizes this image into target as the
    // crop, border and size mods of the list say, and fills geometry when given.
    void applyGeometryMods(ImageBuffer& target, GrowArray<ImageMod*> mods, int width, int height,
                           bool exactSize, RenderGeometry* geometry) const;

    // ---- Soft disc (ImageBufferSoftDisc.cpp) ----
    // Blends the colour (0..255, its alpha the opacity) into the disc of the radius around
    // pixel (x, y): full inside the inner radius, falling off in squared distance to none at
    // the radius. Rows in parallel; the 8-bit form truncates.
    void paintSoftDisc(int x, int y, const ColorRGBA& colour, float innerRadius, float radius);

    // ---- Integer-image conversion (IntImage.cpp) ----
    // Converts an integer image into this one (takeFormat: adopt its channel layout).
    void fromIntImage(const IntImage& source, bool takeFormat);
    // Converts this image into an integer image; samples outside 0..255 (and NaN) clamp.
    void toIntImage(IntImage& target, bool setFormat) const;

private:
    void releaseBuffer();
    void allocate(int width, int height, int channels);
};

typedef ImageBuffer<uint8_t> ByteImage;
typedef ImageBuffer<float> FloatImage;

// Members that exist for one sample type only.
template <>
void ImageBuffer<float>::clamp(float lo, float hi);
template <>
void ImageBuffer<float>::setAllSamples(float value);
template <>
void ImageBuffer<uint8_t>::drawDiscMask(int innerRadius, int outerRadius, float scaleX, float scaleY, float angle);
template <>
ImageBuffer<float>* ImageBuffer<float>::rotated90(bool clockwise) const;
template <>
ImageBuffer<uint8_t>::ImageBuffer(const char* path, bool* ok, int channels, bool flag);

// colorChannels for a channel count: the count itself below 4, else 3.
inline int32_t colorChannelsFor(int32_t channels) { return channels < 4 ? channels : 3; }

// The program-wide 8-bit load used by the ByteImage file constructor: reads the file at path
// into the image (resizing it, keeping its channel count) and answers true when it was read.
// Null until the media code installs its loader.
typedef bool (*ByteImageFileLoader)(const GrowString& path, ByteImage& target);
void setByteImageFileLoader(ByteImageFileLoader loader);
ByteImageFileLoader byteImageFileLoader();

// Large buffers that images release are held for the next image of the same byte size,
// whatever its sample type, within one budget, and given back to the system once none has
// been taken for a moment (1.5 s).
// Bytes held now.
size_t heldImageBufferBytes();
// The most held at once: a sixteenth of the machine's memory, from 64 MB up to 1 GiB.
size_t imageBufferHoldBudget();
// Gives every held buffer back to the system now (a document closed).
void releaseHeldImageBuffers();
// How long a held buffer waits for an image of its size before it goes back, and the budget
// (0: the machine's); for tests. A smaller budget applies from the next buffer released.
void setImageBufferIdleRelease(std::chrono::milliseconds idle);
void setImageBufferHoldBudget(size_t bytes);
