/*
 * Changes saturation only for pixels whose hue lies near a chosen colour. The effect is full
 * within the tolerance and fades out up to one and a half times that distance; pixels further away
 * are left untouched. Both render methods share one template that works in place.
 */
#include "mods/styles/ImageModSelectiveColor.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"

ImageModSelectiveColor::ImageModSelectiveColor(const ColorRGBA& color, float tolerance, float saturation)
    : ImageMod(GrowString("Selective Saturation"), GrowString("Selective Saturation"))
{
    description = GrowString("Adjust the saturation of a specific hue only.");
    // The renderer reads these entries by index 0, 1 and 2, so their order must hold.
    addParameter(colorfx::colourEntry("Color", color));
    addParameter(tone::floatEntry("Tolerance", tolerance, 0.0f, 100.0f, false));
    addParameter(tone::floatEntry("Saturation", saturation, 0.0f, 2.0f, true));
}

ImageMod* ImageModSelectiveColor::createInstance() const
{
    return new ImageModSelectiveColor(ColorRGBA(229.0f, 182.0f, 171.0f, 255.0f), 20.0f, 0.3f);
}

namespace {

// The mask is not consulted. Grey pixels have hue 0 (red) but saturating them toward
// their own luma changes nothing.
template <typename T>
void renderSelectiveColor(const ImageMod& mod, ImageBuffer<T>& image)
{
    // Values up to 1 are used as they are; above that 1.5 becomes 2 and 1.9 becomes 10, while 2 is
    // held near 100000 instead of dividing by zero.
    float s = tone::floatValue(mod, 2);
    if (tone::holdsFloat(mod, 2) && s == 1.0f)
        return;
    if (std::isnan(s) || image.fPixelWidth < 3)
        return;
    // The control's 1..2 maps onto a factor of 1..(almost) infinity.
    if (s >= 1.99999f)
        s = 1.0f / (2.0f - 1.99999f);
    else if (s > 1.0f)
        s = 1.0f / (2.0f - s);
    const float target = legacy::colourAt(mod, 0).hue();
    // Turns 0..100 into 0..180 degrees: a tolerance of 20 gives d = 36 and a reach of 54.
    const float d = static_cast<float>(static_cast<double>(tone::floatValue(mod, 1)) * 1.8);
    const double reach = 1.5 * static_cast<double>(d);
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    legacy::forEachPixel(image, [&](T* p, int, int) {
        float u = std::fabs(
            ColorRGBA::hueOf(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])) -
            target);
        // Takes the shorter way round the circle: hues 350 and 10 differ by 20, not 340.
        if (u > 180.0f)
            u = 360.0f - u;
        if (static_cast<double>(u) > reach)
            return;
        // With d = 36, a distance of 45 feeds 0.5 to the S-curve. When d is 0 only u = 0 gets here
        // and takes the first branch, so 2 / d is not evaluated.
        const float w = u <= d ? 1.0f : 1.0f - powerSCurve((u - d) * (2.0f / d), 2.0f);
        // Blends the factor toward 1, which means no change: s = 0.3 at w = 0.5 gives 0.65.
        saturateSamples(p, channels, colour, w * s + (1.0f - w));
    });
}

} // namespace

void ImageModSelectiveColor::render8(ByteImage& image, const ApplyContext*) { renderSelectiveColor(*this, image); }

void ImageModSelectiveColor::renderFloat(FloatImage& image, const ApplyContext*)
{
    renderSelectiveColor(*this, image);
}
