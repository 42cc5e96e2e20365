/*
 * Sets up the effect with one Amount entry and two fixed tone curves, and leaves the pixel work to
 * the shared legacy highlights and shadows functions. The whole-image renders and the prepared
 * rows, for bytes and for floats, pass on the same curves in the same order with the same final
 * false. A change to one of these four calls belongs in the others too, or the ways of rendering
 * would give different results.
 */
#include "mods/styles/ImageModShadows.h"

#include "mods/styles/HighlightsShadowsRender.h"

ImageModShadows::ImageModShadows(float amount, int version)
    : ImageMod(GrowString("Shadows"), GrowString("Shadows")),
      liftCurve("0.000000 0.000000 0.023913 0.054348 0.071739 0.271739 0.311956 0.455435 0.566522 0.562174 "
                "0.750000 0.750000 1.000000 1.000000"),
      lowerCurve("0.000000 0.000000 0.149457 0.021739 0.342391 0.116304 0.454348 0.336956 0.575217 0.575217 "
                 "0.750000 0.750000 1.000000 1.000000")
{
    description = GrowString("Adjust the brightness of only the darker portions of an image.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, ".3 1.7 .3", 3.0);
    this->version = version;
}

// The new instance starts at Amount 1 and version 2, whatever this one holds.
ImageMod* ImageModShadows::createInstance() const { return new ImageModShadows(1.0f, 2); }

void ImageModShadows::render8(ByteImage& image, const ApplyContext* context)
{
    legacy::renderHighlightsShadows(*this, image, context, liftCurve, lowerCurve, false);
}

void ImageModShadows::renderFloat(FloatImage& image, const ApplyContext* context)
{
    legacy::renderHighlightsShadows(*this, image, context, liftCurve, lowerCurve, false);
}

std::unique_ptr<StageRows<float>> ImageModShadows::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return legacy::prepareHighlightsShadows(*this, image, context, liftCurve, lowerCurve, false);
}

std::unique_ptr<StageRows<uint8_t>> ImageModShadows::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return legacy::prepareHighlightsShadows(*this, image, context, liftCurve, lowerCurve, false);
}
