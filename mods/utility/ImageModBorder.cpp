/*
 * Works out the size of a framed photo, renders the photo onto a canvas of that size with room for
 * a band, and offers the painting of that band. Sizes run from naturalPhotoSize through the
 * virtual outputSize into fitSize; layOut then asks geometryBand for the insets and hands both to
 * the resampler. The insets travel with the image in borderInsets, where outputFrame picks them up
 * if the context brings no geometry. This base class leaves aspects unchanged and reserves no
 * band, so a derived border changes the layout by overriding the virtual steps.
 */
#include "mods/utility/ImageModBorder.h"

#include "dunmarrow_std_core/graphics/PixelHelpers.h"

#include <algorithm>
#include <cmath>

ImageModBorder::ImageModBorder(const GrowString& name, const GrowString& label)
    : ImageMod(name, label)
{
    roleTags.push(RoleBorder);
}

float ImageModBorder::frameAspect(float photoAspect)
{
    return photoAspect;
}

float ImageModBorder::windowAspect(float photoAspect)
{
    return photoAspect;
}

namespace {

// A crop fraction as the resampler takes it: finite and within 0..1.
float cropFraction(float v)
{
    // The finite test is needed for NaN, which would fail both range comparisons and come back
    // unchanged.
    if (!std::isfinite(v) || v < 0.0f)
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// Whole pixels for a size that may come out of a degenerate crop: at least 1.
int wholePixels(float v)
{
    return std::max(1, truncatedPixels(v));
}

} // namespace

// For a 4000 x 3000 source at angle 0, crops of 0.1 left, 0.15 right and 0.5 bottom give 4000 *
// 0.75 = 3000 by 3000 * 0.5 = 1500.
void ImageModBorder::naturalPhotoSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                      float angle, float* width, float* height)
{
    float w = sourceWidth, h = sourceHeight;
    // straightenScale answers 1 for 0 (and for an angle that is not a number).
    const float s = straightenScale(sourceWidth, sourceHeight, angle);
    // Straightening comes first, so the crop fractions are shares of the straightened size and not
    // of the source.
    w *= 1.0f / s;
    h *= 1.0f / s;
    if (crop) {
        w *= 1.0f - (cropFraction(crop->left) + cropFraction(crop->right));
        h *= 1.0f - (cropFraction(crop->top) + cropFraction(crop->bottom));
    }
    // Opposite edges that meet or cross (from a filter file) keep one source pixel, as
    // the resampler does, so no border lays out an empty or negative photo.
    if (sourceWidth >= 1.0f && !(w >= 1.0f))
        w = 1.0f;
    // Written as a negated comparison so that a NaN size also becomes 1.
    if (sourceHeight >= 1.0f && !(h >= 1.0f))
        h = 1.0f;
    // Either result pointer may be null when the caller wants only the other side.
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void ImageModBorder::outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                float angle, float* width, float* height)
{
    naturalPhotoSize(sourceWidth, sourceHeight, crop, angle, width, height);
}

// A natural 3000 x 2000 fitted into 1000 x 1000 has r = 1.5, wider than the box, so the width
// stays 1000 and the height is trunc(666.67 + 0.5) = 667. With exact set the box is taken without
// this fit.
void ImageModBorder::fitSize(int sourceWidth, int sourceHeight, float width, float height,
                             const CropFractions* crop, float angle, bool exact, int* outWidth,
                             int* outHeight)
{
    float oW = 0.0f, oH = 0.0f;
    // This call is virtual, so a derived border's own frame size decides the aspect fitted below.
    outputSize(static_cast<float>(sourceWidth), static_cast<float>(sourceHeight), crop, angle, &oW, &oH);
    float w = width, h = height;
    // A natural size without area (a crop that keeps nothing) has no aspect to fit:
    // the requested box is used as it stands.
    if (!exact && oW > 0.0f && oH > 0.0f && height > 0.0f) {
        const float r = oW / oH;
        if (r > width / height) {
            w = width;
            h = std::trunc(width / r + 0.5f);
        } else {
            w = std::trunc(r * height + 0.5f);
            h = height;
        }
    }
    // Runs for exact sizes too, and before the conversion to whole pixels.
    limitOutputArea(w, h);
    *outWidth = wholePixels(w);
    *outHeight = wholePixels(h);
}

// An override returns insets measured on the canvas given by the last two arguments, which layOut
// has already fitted and rounded.
PixelInsets ImageModBorder::geometryBand(int, int, const CropFractions*, float, int, int)
{
    return PixelInsets();
}

template <typename Image>
Image* ImageModBorder::layOut(const Image& source, Image* target, float width, float height,
                              const CropFractions* crop, float angle, bool exact)
{
    int w = 0, h = 0;
    fitSize(source.width, source.height, width, height, crop, angle, exact, &w, &h);
    // Has to follow fitSize, because the band is laid out for the final whole-pixel canvas.
    const PixelInsets band = geometryBand(source.width, source.height, crop, angle, w, h);
    Image* out = source.cropRotateResize(w, h, crop, angle, &band, target, false);
    // Set on the returned image and not on target, which may be null. paintBand's callers can
    // recover the band from here through outputFrame.
    out->borderInsets = {band.left, band.right, band.top, band.bottom};
    return out;
}

ByteImage* ImageModBorder::cropRotateResize8(const ByteImage& source, ByteImage* target, float width,
                                             float height, const CropFractions* crop, float angle,
                                             bool exact)
{
    return layOut(source, target, width, height, crop, angle, exact);
}

FloatImage* ImageModBorder::cropRotateResizeFloat(const FloatImage& source, FloatImage* target,
                                                  float width, float height,
                                                  const CropFractions* crop, float angle, bool exact)
{
    return layOut(source, target, width, height, crop, angle, exact);
}

template <typename T>
ImageModBorder::OutputFrame ImageModBorder::outputFrame(const ImageBuffer<T>& image, const ApplyContext* context)
{
    OutputFrame f;
    // With a geometry the image may be just a region of the output, so its offset is kept. Without
    // one, x and y stay 0 and the image counts as the whole output.
    const RenderGeometry* g = context ? context->geometry : nullptr;
    if (g) {
        f.fullWidth = g->outputWidth;
        f.fullHeight = g->outputHeight;
        f.x = g->regionX;
        f.y = g->regionY;
        f.insets = g->borderInsets;
    } else {
        f.fullWidth = image.width;
        f.fullHeight = image.height;
        f.insets = {image.borderInsets.left, image.borderInsets.right, image.borderInsets.top,
                    image.borderInsets.bottom};
    }
    return f;
}

// Example: an output 1000 wide with a band of 50 on each side, and an image 100 wide starting at x
// = 900. leftEnd is -850, so nothing is painted on the left; rightStart is 1000 - 50 - 900 = 50,
// so columns 50 to 99 are painted.
template <typename T>
void ImageModBorder::paintBand(ImageBuffer<T>& image, const OutputFrame& frame, const PixelInsets& band,
                               const ColorRGBA& colour)
{
    if (!image.data || image.width <= 0 || image.height <= 0)
        return;
    // The part of the image inside the full output, in 64 bits (a geometry may hold anything).
    const int64_t cols = std::min<int64_t>(int64_t(frame.fullWidth) - frame.x, image.width);
    // Rows and columns of the image that reach past the full output are left untouched.
    const int64_t rows = std::min<int64_t>(int64_t(frame.fullHeight) - frame.y, image.height);
    if (cols <= 0 || rows <= 0)
        return;
    // 8-bit bands take the integer part; a colour from a filter file may lie outside 0..255.
    T sample[4];
    storeSample(sample[0], colour.r);
    storeSample(sample[1], colour.g);
    storeSample(sample[2], colour.b);
    storeSample(sample[3], colour.a);
    // Images with fewer than four components take only the leading ones, and components beyond the
    // fourth keep their values.
    const int n = std::min(image.fPixelWidth, 4);
    // Band edges in image columns and rows.
    const int64_t leftEnd = int64_t(band.left) - frame.x;
    const int64_t rightStart = int64_t(frame.fullWidth) - band.right - frame.x;
    const int64_t topEnd = int64_t(band.top) - frame.y;
    const int64_t bottomStart = int64_t(frame.fullHeight) - band.bottom - frame.y;
    auto paint = [&](int64_t y, int64_t from, int64_t to) {
        // Clipping happens before the pixel address is formed, so edges that lie outside this
        // image never reach pixelAt.
        from = std::max<int64_t>(from, 0);
        to = std::min(to, cols);
        if (from >= to)
            return;
        T* p = image.pixelAt(int(from), int(y));
        for (int64_t x = from; x < to; ++x, p += image.fPixelWidth)
            for (int k = 0; k < n; ++k)
                p[k] = sample[k];
    };
    for (int64_t y = 0; y < rows; ++y) {
        // Rows in the top or bottom band are filled across their whole width, corners included, so
        // the other branch handles just the two side strips.
        if (y < topEnd || y >= bottomStart) {
            paint(y, 0, cols);
        } else {
            paint(y, 0, leftEnd);
            // When the side bands overlap, the right strip starts where the left one ended: left
            // 70 and right 60 on a width of 100 give 40 and 70, and painting resumes at 70.
            paint(y, std::max(rightStart, leftEnd), cols);
        }
    }
}

// The template bodies live in this source file, so derived borders compiled elsewhere link against
// these instantiations. Another sample type would need its own pair.
template ImageModBorder::OutputFrame ImageModBorder::outputFrame(const ByteImage&, const ApplyContext*);
template ImageModBorder::OutputFrame ImageModBorder::outputFrame(const FloatImage&, const ApplyContext*);
template void ImageModBorder::paintBand(ByteImage&, const OutputFrame&, const PixelInsets&, const ColorRGBA&);
template void ImageModBorder::paintBand(FloatImage&, const OutputFrame&, const PixelInsets&, const ColorRGBA&);
