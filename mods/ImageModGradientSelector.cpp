// The "Gradient Mask".

#include "mods/ImageModGradientSelector.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/SelectorSupport.h"

using namespace selector_support;

namespace {
// These values are positions in the parameter list, so they must follow the order of the
// addParameter calls in the constructor.
enum { EntryMin = 0, EntryMax = 1, EntryFalloff = 2, EntryPoints = 3 };
} // namespace

ImageModGradientSelector::ImageModGradientSelector() : ImageModSelector("Gradient Mask", "")
{
    addParameter(percentEntry("Min Amount", 0.0f));
    addParameter(percentEntry("Max Amount", 1.0f));
    ModParameter f("Falloff", true);
    f.setFloat(0.5f, 0.0f, 1.0f, true, true);
    f.controlStyle = 0;
    addParameter(f);
    addParameter(twoPointEntry(0.5f, 0.8f, 0.5f, 0.2f, "drawpointswithline"));
    addPreviewColorParameter();
    description = "Place to the left of a tile (or nested group of tiles) to make that tile's effects be modulated "
                  "by the specified gradient.";
}

ImageMod* ImageModGradientSelector::createInstance() const
{
    return new ImageModGradientSelector();
}

// Caches the state that maskAt reads for a pixel, so it has to run before the mask is sampled and
// again when an entry or the geometry changes.
void ImageModGradientSelector::prepareMask(const MaskTarget& image, const ApplyContext* context)
{
    minAmount = unitAt(*this, EntryMin);
    maxAmount = unitAt(*this, EntryMax);
    falloff = unitAt(*this, EntryFalloff);
    const RenderGeometry* g = context ? context->geometry : nullptr;
    if (g) {
        scale = g->scale;
        // The points are fractions of the uncropped picture, so the crop margins are added back to
        // the output size. With output width 800 and 100 cropped on both sides, the full width is
        // 1000 and x = 0.5 lies at 500.
        fullWidth = float(g->cropRight + g->outputWidth + g->cropLeft) * scale;
        fullHeight = float(g->cropBottom + g->outputHeight + g->cropTop) * scale;
    } else {
        scale = image.scale;
        fullWidth = float(image.width) * scale;
        fullHeight = float(image.height) * scale;
    }
    const ImageModVariableDataPixel* pts = pixelAt(*this, EntryPoints);
    const ImageModVariableDataPixel::Point a = pointOr(pts, 0, 0.5f, 0.8f);
    const ImageModVariableDataPixel::Point b = pointOr(pts, 1, 0.5f, 0.2f);
    // Undoes the scale multiplied into the full size, leaving the points in pixels.
    const float inv = 1.0f / scale;
    p0x = a.x * fullWidth * inv;
    p0y = a.y * fullHeight * inv;
    p1x = b.x * fullWidth * inv;
    p1y = b.y * fullHeight * inv;
    if (g) {
        // Shifts the points into the coordinates of the rendered region, where maskAt gets its x
        // and y. The 500 above becomes 400 with regionX 0 and cropLeft 100, the middle of the
        // output.
        p0x -= float(g->regionX);
        p0x -= float(g->cropLeft);
        p0y -= float(g->regionY);
        p0y -= float(g->cropTop);
        p1x -= float(g->regionX);
        p1x -= float(g->cropLeft);
        p1y -= float(g->regionY);
        p1y -= float(g->cropTop);
    }
    const float dx = p1x - p0x;
    const float dy = p1y - p0y;
    length = std::sqrt(dx * dx + dy * dy);
    const float k = float(1.0 / double(length));
    dirX = dx * k;
    dirY = dy * k;
}

// Projects the pixel onto the line from the first point to the second, giving 0 at the first and 1
// at the second. With points at y = 800 and y = 200, length is 600 and dirY is -1, so y = 500
// gives (-300 / 600) * -1 = 0.5.
float ImageModGradientSelector::maskAt(int32_t x, int32_t y) const
{
    const float k = float(1.0 / double(length));
    float t = ((float(y) - p0y) * k) * dirY + ((float(x) - p0x) * k) * dirX;
    // Pixels beyond the ends keep the end values. The negated test also turns NaN into 0.
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    // A falloff of 0.5 keeps the ramp linear. The exponent grows with the distance from 0.5: both
    // 0.25 and 0.75 give 1 / (1 - 0.5) = 2.
    if (falloff != 0.5f) {
        const float p = 1.0f / (1.0f - std::fabs(2.0f * falloff - 1.0f));
        t = selectorFalloff(t, falloff, p, p);
    }
    // A minimum above the maximum reverses the ramp: 1 and 0 with t = 0.25 give 0.75.
    return (maxAmount - minAmount) * t + minAmount;
}

float ImageModGradientSelector::maskValue8(const ByteImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}

float ImageModGradientSelector::maskValueFloat(const FloatImage&, int32_t x, int32_t y, const RenderGeometry*) const
{
    return maskAt(x, y);
}
