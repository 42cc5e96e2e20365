#include "mods/utility/ImageModBorder.h"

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

void ImageModBorder::outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                float angle, float* width, float* height)
{
    float w = sourceWidth, h = sourceHeight;
    if (angle != 0.0f) {
        const float s = straightenScale(sourceWidth, sourceHeight, angle);
        w *= 1.0f / s;
        h *= 1.0f / s;
    }
    if (crop) {
        w *= 1.0f - (crop->left + crop->right);
        h *= 1.0f - (crop->top + crop->bottom);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

namespace {

// Whole pixels for a size that may come out of a degenerate crop: at least 1, and never
// a float outside the int range converted.
int wholePixels(float v)
{
    if (!(v >= 1.0f))
        return 1;
    if (v >= 2147483520.0f)
        return 2147483520;
    return static_cast<int>(v);
}

} // namespace

void ImageModBorder::fitSize(int sourceWidth, int sourceHeight, float width, float height,
                             const CropFractions* crop, float angle, bool exact, int* outWidth,
                             int* outHeight)
{
    float oW = 0.0f, oH = 0.0f;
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
    *outWidth = wholePixels(w);
    *outHeight = wholePixels(h);
}

ByteImage* ImageModBorder::cropRotateResize8(const ByteImage& source, ByteImage* target, float width,
                                             float height, const CropFractions* crop, float angle,
                                             bool exact)
{
    int w = 0, h = 0;
    fitSize(source.width, source.height, width, height, crop, angle, exact, &w, &h);
    ByteImage* out = source.cropRotateResize(w, h, crop, angle, nullptr, target, false);
    out->borderInsets = ImageBorderInsets();
    return out;
}

FloatImage* ImageModBorder::cropRotateResizeFloat(const FloatImage& source, FloatImage* target,
                                                  float width, float height,
                                                  const CropFractions* crop, float angle, bool exact)
{
    int w = 0, h = 0;
    fitSize(source.width, source.height, width, height, crop, angle, exact, &w, &h);
    FloatImage* out = source.cropRotateResize(w, h, crop, angle, nullptr, target, false);
    out->borderInsets = ImageBorderInsets();
    return out;
}
