#include "mods/styles/ImageModLuminanceCurve.h"

#include <cmath>

#include "mods/styles/LegacySupport.h"

ImageModLuminanceCurve::ImageModLuminanceCurve(float amount, Curve curve)
    : ImageMod(GrowString("Curves"), GrowString("Luminance Curve"))
{
    description = GrowString("Adjust luminance using a curve editor.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    addParameter(tone::curveEntry("Curve", curve));
}

ImageMod* ImageModLuminanceCurve::createInstance() const { return new ImageModLuminanceCurve(1.0f, Curve(0)); }

namespace {

// The mask is not consulted.
template <typename T>
void renderLuminanceCurve(const ImageMod& mod, ImageBuffer<T>& image)
{
    const Curve* curve = tone::curveToApply(mod, image, 0.0f, 1.0f);
    const float a = tone::floatValue(mod, 0);
    if (!curve || std::isnan(a))
        return;
    legacy::forEachPixel(image, [&](T* p, int, int) { image.applyLumaCurve(p, *curve, a); });
}

} // namespace

void ImageModLuminanceCurve::render8(ByteImage& image, const ApplyContext*) { renderLuminanceCurve(*this, image); }

void ImageModLuminanceCurve::renderFloat(FloatImage& image, const ApplyContext*) { renderLuminanceCurve(*this, image); }
