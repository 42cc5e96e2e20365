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

// The mask is not consulted. The rows hold their own copy of the curve.
template <typename T>
std::unique_ptr<StageRows<T>> prepareLuminanceCurve(const ImageMod& mod, const ImageBuffer<T>& image)
{
    const Curve* curve = tone::curveToApply(mod, image, 0.0f, 1.0f);
    const float a = tone::floatValue(mod, 0);
    if (!curve || std::isnan(a))
        return nullptr;
    return tone::pixelRows<T>([curve = *curve, a](ImageBuffer<T>& im, T* p, int, int) { im.applyLumaCurve(p, curve, a); });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModLuminanceCurve::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareLuminanceCurve(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModLuminanceCurve::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareLuminanceCurve(*this, image);
}

void ImageModLuminanceCurve::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModLuminanceCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
