#pragma once
// Crop and inset records of the geometry code, and the layout record that tells
// effects where the image being rendered lies in the whole output.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"

template <typename T> class ImageBuffer;
using FloatImage = ImageBuffer<float>;
class ImageMod;

// Fractions of the width (left, right) and height (top, bottom) cut off on each side.
struct CropFractions {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Four distances in pixels: a border band, or (for IntImage) the crop itself.
struct PixelInsets {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// Where full-resolution pixels of the uncropped source land in the whole output, as the
// geometry step laid them out (crop, straighten, resize, border band): one affine map.
struct SourcePlacement {
    bool known = false;               // false: not filled (a geometry made by hand)
    float xx = 1.0f, xy = 0.0f, x0 = 0.0f; // output x = xx * x + xy * y + x0
    float yx = 0.0f, yy = 1.0f, y0 = 0.0f; // output y = yx * x + yy * y + y0
};

// Where the rendered image lies in the output: crop, whole output size, region
// origin, border band and scale. Filled by FloatImage::applyGeometryMods.
struct RenderGeometry {
    int32_t cropLeft = 0;
    int32_t cropRight = 0;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t regionX = 0;
    int32_t regionY = 0;
    PixelInsets borderInsets;
    float scale = 1.0f;               // full-resolution pixels per output pixel
    FloatImage* analysisImage = nullptr; // not owned
    SourcePlacement placement;        // filled by the geometry step
};

// A point placed on the photo in full-resolution source pixels (the "Center" of Vignette
// and Circular Blur, a picked pixel, a flare handle) as a position in the image being
// rendered. The one place that settles the units, so a placed point stays on the same
// spot of the photo at every render scale, region, crop, straighten, size mod and border:
// - no geometry: the image is the whole frame at its own scale: (x, y) / imageScale;
// - a geometry from the geometry step: its placement map, less the region origin;
// - a geometry made by hand: (x, y) / scale less the crop (output pixels), plus the
//   left and top band, less the region origin.
void placedPointInImage(const RenderGeometry* geometry, float imageScale, float x, float y,
                        float* imageX, float* imageY);
// The same point in the whole output's pixels (the region origin not subtracted): effects
// that round a placed point round it here, then subtract the origin, so that every region
// rounds it the same way.
void placedPointInOutput(const RenderGeometry* geometry, float imageScale, float x, float y,
                         float* outputX, float* outputY);

// The placement FloatImage::cropRotateResize gives a source of that size and scale
// (full-resolution pixels per source pixel) rendered at width x height with the crop,
// the angle and the band (each may be null or 0); not known when nothing of the source shows.
SourcePlacement cropRotatePlacement(int sourceWidth, int sourceHeight, float sourceScale, int width,
                                    int height, const CropFractions* crop, float angle,
                                    const PixelInsets* band);

// The enlargement that keeps a width x height frame turned by angle degrees covering the
// frame: cos a + (long / short) sin a on the angle folded into 0..90; 1 at angle 0.
float straightenScale(float width, float height, float angle);
// The same in double precision (the integer-image geometry).
double straightenScaleDouble(double width, double height, double angle);

// Whole pixels toward zero, kept inside the int range; 0 for a size that is not a
// positive number.
int truncatedPixels(float v);

// The largest picture the output geometry makes, in pixels: 2^28 (about 268 megapixels,
// 4 GiB as four float channels). Sizes beyond it (from filter files) shrink to it.
constexpr double kMaxOutputPixels = 268435456.0;
// Shrinks a positive width x height keeping its ratio until neither side exceeds
// kMaxOutputPixels and their product (in double precision) does not either; returns the
// factor applied (1 when nothing changed). Sizes that are not positive numbers stay.
float limitOutputArea(float& width, float& height);

// The output size of a mod list for a source of that size: crop (role 0), border (role 4)
// and size mod (role 1), then the limits (0 or less: none). scale is the reduction the size
// mod and the limits apply, in source pixels per output pixel; resampled tells whether the
// pixels must be resampled. Any out pointer may be null.
void computeOutputSize(int* width, int* height, bool* resampled, float* scale, int sourceWidth,
                       int sourceHeight, const GrowArray<ImageMod*>& mods, int maxWidth,
                       int maxHeight);

// FloatImage::applyGeometryMods done on the image itself when the mods leave its pixels as
// they are (the image's own size: no crop, straighten, border or resize): fills geometry and
// gives the image the scale and band the copy would have had, and answers true. Otherwise
// (and for an image without a buffer of its own) answers false, changing nothing.
bool applyGeometryModsInPlace(FloatImage& image, const GrowArray<ImageMod*>& mods, int width, int height,
                              bool exactSize, RenderGeometry* geometry);
