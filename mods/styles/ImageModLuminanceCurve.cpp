#include "mods/styles/ImageModLuminanceCurve.h"

#include <cmath>
#include <type_traits>

#include "mods/CurveLanes.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/LumaLanes.h"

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
    if constexpr (std::is_same_v<T, float>) {
        if (image.colorChannels == 3 && image.fPixelWidth >= 3) {
            // Four pixels at a time, with the products, sums and divisions of applyLumaCurve.
            const float scaled = a * 255.0f;
            const float keep = 1.0f - a;
            return tone::blockRows<T>([curve = *curve, a, scaled, keep](FloatImage& im, int first, int last) {
                for (int y = first; y < last; ++y)
                    tone::colourInLanes(
                        im.row(y), im.width, im.fPixelWidth,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            const lanes::Float4 l = lanes::lumaOf<false>(r, g, b);
                            const lanes::Float4 target = lanes::Float4(scaled) *
                                                             lanes::curveValues(curve, l * 0.003921569f) +
                                                         lanes::Float4(keep) * l;
                            lanes::moveToLuminance(r, g, b, l, target);
                        },
                        [&](float* p) { im.applyLumaCurve(p, curve, a); });
            });
        }
    }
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
