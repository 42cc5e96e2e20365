// The "Basic Border" effects.

#include "mods/utility/ImageModBorderPlain.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws a band of one colour and equal width on all four sides, with optional rounding of the
// inner corners. bandWidth is the single source of that width: outputSize and frameAspect work
// forward from the photo, while geometryBand and paint work back from the finished size, and both
// ways have to agree. Entries are looked up by these positions, so the constructor must add them
// in the same order.
enum { EntryThickness = 0, EntryRounding = 1, EntryColor = 2 };

// A 0..100 entry as its limits clamp it; a value that is not a number counts as 0.
float percentEntry(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const float v = p ? heldFloatParameterValue(*p) : 0.0f;
    // The negated test also catches a value that is not a number, which v <= 0 would let through.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 100.0f ? v : 100.0f;
}

ModParameter percent(const char* name, float value, bool visible)
{
    ModParameter p(name, visible);
    p.setFloat(value, 0.0f, 100.0f, true, true);
    return p;
}

} // namespace

ImageModBorderPlain::ImageModBorderPlain(bool roundedVariant, const ColorRGBA& colour, float thickness,
                                         float rounding)
    : ImageModBorder(roundedVariant ? "Custom Rounded" : "Custom Straight",
                     roundedVariant ? "Basic Border" : "Custom Straight"),
      rounded(roundedVariant)
{
    addParameter(percent("Thickness", thickness, true));
    addParameter(percent("Rounding", roundedVariant ? 0.0f : rounding, roundedVariant));
    ModParameter color("Color", true);
    color.setColor(colour);
    addParameter(color);
    description = "A basic border of any color, with adjustable width dependent on the size of the image and "
                  "optional rounding.";
}

ImageMod* ImageModBorderPlain::createInstance() const
{
    auto* copy = new ImageModBorderPlain(rounded, ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f), 5.0f, 0.0f);
    // copyFrom follows construction so that it works on entries that already exist. rounded
    // belongs to this class and not to ImageMod, and it goes to the constructor because the names
    // and the visibility of "Rounding" depend on it.
    copy->ImageMod::copyFrom(*this);
    copy->rounded = rounded;
    return copy;
}

int ImageModBorderPlain::bandWidth(int width, int height, bool fromOutput) const
{
    // The percentage formed in double precision: 5 % in single precision is a hair below
    // a twentieth, which would give a 2000-pixel side a band of 99.
    const float t = static_cast<float>(double(percentEntry(*this, EntryThickness)) * 0.01);
    const int m = std::max(0, std::min(width, height));
    int b;
    if (fromOutput) {
        // Undoes the growth made by outputSize. At 5 % a photo side of 1000 gets a band of 50 and
        // becomes 1100; from 1100, dividing by 1.1 gives back 1000, and half the difference is 50
        // again.
        const float grown = 2.0f * t + 1.0f;
        b = static_cast<int>((double(m) - double(m) / double(grown)) * 0.5);
    } else {
        b = static_cast<int>(double(m) * double(t));
    }
    // Any thickness above 0 shows at least one pixel: 5 % of a 10-pixel side is 0.5, which is cut
    // to 0 and raised to 1.
    if (t > 0.0f && b < 1)
        b = 1;
    return b;
}

float ImageModBorderPlain::frameAspect(float photoAspect)
{
    // Works on a model photo 1000 high, since only the ratio is known. An aspect of 1.5 at 5 %
    // gives a band of 50 and 1600 / 1100, about 1.45.
    const float x = photoAspect * 1000.0f;
    const int b = bandWidth(truncatedPixels(x), 1000, false);
    return (x + 2.0f * float(b)) / (1000.0f + 2.0f * float(b));
}

void ImageModBorderPlain::outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                     float angle, float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    naturalPhotoSize(sourceWidth, sourceHeight, crop, angle, &w, &h);
    // The shorter side sets the band for both directions: 3000 x 2000 at 5 % gets 100 on each side
    // and becomes 3200 x 2200.
    const float b = float(bandWidth(truncatedPixels(w), truncatedPixels(h), false));
    if (width)
        *width = w + 2.0f * b;
    if (height)
        *height = h + 2.0f * b;
}

PixelInsets ImageModBorderPlain::geometryBand(int, int, const CropFractions*, float, int width, int height)
{
    const int b = bandWidth(width, height, true);
    return PixelInsets{b, b, b, b};
}

template <typename Image>
void ImageModBorderPlain::paint(Image& image, const ApplyContext* context)
{
    const ModParameter* colorEntry = parameterAt(EntryColor);
    const ImageModVariableDataColor* colour = colorEntry ? colorEntry->asColor() : nullptr;
    if (!colour)
        return; // an entry that holds no colour paints nothing
    const OutputFrame frame = outputFrame(image, context);
    // The band follows the finished picture's size, not the image's insets.
    const int b = bandWidth(frame.fullWidth, frame.fullHeight, true);
    paintBand(image, frame, PixelInsets{b, b, b, b}, colour->color);
    const float rounding = percentEntry(*this, EntryRounding);
    if (rounding > 0.0f) {
        // The radius is a share of the opening's shorter side, and 0.005 makes 100 % equal to half
        // of it: an opening of 2000 gives a radius of 1000, the largest at which two corners still
        // meet.
        const int64_t window = int64_t(std::min(frame.fullWidth, frame.fullHeight)) - 2 * int64_t(b);
        const int radius = static_cast<int>(float(window) * rounding * 0.005f);
        // Runs after the band is painted and uses the same colour, so the corners join it. The
        // context may be null, in which case no geometry is passed.
        image.paintRoundedCorners(b, b, b, b, radius, colour->color, context ? context->geometry : nullptr);
    }
}

void ImageModBorderPlain::render8(ByteImage& image, const ApplyContext* context)
{
    paint(image, context);
}

void ImageModBorderPlain::renderFloat(FloatImage& image, const ApplyContext* context)
{
    paint(image, context);
}
