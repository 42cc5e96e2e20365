/*
 * Sets up an effect for the light part of a picture, with one Amount parameter and two fixed
 * curves. The render and prepareRows methods do no pixel work themselves: they pass the object,
 * the image, both curves and the same closing true to shared legacy routines. Keep those arguments
 * alike in all four, or the 8-bit, float and row paths would drift apart.
 */
#include "mods/styles/ImageModHighlights.h"

#include "mods/styles/HighlightsShadowsRender.h"

// Both curves have their points on y = x up to 0.47; above that the first rises (0.608696 gives
// 0.802174) and the second sinks (0.834783 gives 0.650543). The unnamed second float is ignored.
ImageModHighlights::ImageModHighlights(float amount, float, int version)
    : ImageMod(GrowString("Highlights"), GrowString("Highlights")),
      liftCurve("0.000000 0.000000 0.245000 0.245000 0.503043 0.503043 0.608696 0.802174 0.813044 0.959239 "
                "1.000000 1.000000"),
      lowerCurve("0.000000 0.000000 0.245000 0.245000 0.472609 0.472609 0.630435 0.563044 0.834783 0.650543 "
                 "0.960870 0.810054 1.000000 1.000000")
{
    description = GrowString("Adjust the brightness of only the lighter portions of an image.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, ".3 1.7 .3", 3.0);
    this->version = version;
}

ImageMod* ImageModHighlights::createInstance() const { return new ImageModHighlights(1.0f, 0.0f, 2); }

void ImageModHighlights::render8(ByteImage& image, const ApplyContext* context)
{
    legacy::renderHighlightsShadows(*this, image, context, liftCurve, lowerCurve, true);
}

void ImageModHighlights::renderFloat(FloatImage& image, const ApplyContext* context)
{
    legacy::renderHighlightsShadows(*this, image, context, liftCurve, lowerCurve, true);
}

std::unique_ptr<StageRows<float>> ImageModHighlights::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return legacy::prepareHighlightsShadows(*this, image, context, liftCurve, lowerCurve, true);
}

std::unique_ptr<StageRows<uint8_t>> ImageModHighlights::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return legacy::prepareHighlightsShadows(*this, image, context, liftCurve, lowerCurve, true);
}
