#include "mods/styles/ImageModGammaLegacy.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ToneKernels.h"

ImageModGammaLegacy::ImageModGammaLegacy(float amount, int version)
    : ImageMod(GrowString("Gamma"), GrowString("Exposure"))
{
    description = GrowString("Adjust exposure, which affects the brightness of an image.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    this->version = version;
}

ImageMod* ImageModGammaLegacy::createInstance() const { return new ImageModGammaLegacy(1.0f, 2); }

ModParameter* ImageModGammaLegacy::amountParameter() { return parameterAt(0); }

namespace {

// The colour samples of the image through the curve: level(v) takes a sample already held
// to the curve's range (hold, in double precision) to its new value. Rows run in blocks on
// the parallel-for, each block remembering the samples it has seen (an 8-bit photo's 256
// levels), so a repeated sample costs a look-up instead of a power.
template <typename T, typename Hold, typename Level>
std::unique_ptr<StageRows<T>> curveRows(Hold hold, Level level)
{
    const auto map = [hold, level](T s) { return level(hold(s)); };
    return tone::blockRows<T>([map](ImageBuffer<T>& image, int first, int last) {
        const int channels = image.fPixelWidth;
        const int colour = image.colorChannels;
        const int width = image.width;
        auto memo = tone::makeSampleMemo<T>(map);
        for (int y = first; y < last; ++y) {
            T* p = image.row(y);
            for (int x = 0; x < width; ++x, p += channels)
                for (int c = 0; c < colour; ++c)
                    p[c] = memo(p[c]);
        }
    });
}

// The mask is not consulted.
template <typename T>
std::unique_ptr<StageRows<T>> prepareGammaLegacy(const ImageMod& mod, const ImageBuffer<T>& image)
{
    if (tone::holdsFloat(mod, 0) && tone::floatValue(mod, 0) == 1.0f)
        return nullptr;
    if (!image.data || image.width < 1 || image.height < 1)
        return nullptr;
    const double a = tone::floatValue(mod, 0);
    if (std::isnan(a))
        return nullptr; // a damaged file's amount matches no curve
    if (mod.version == 2) {
        // 8-bit samples are taken as they are, float samples held to 0..255.
        if constexpr (std::is_same_v<T, uint8_t>) {
            const double e = a > 1.0 ? 1.0 / (2.0 - a) : 1.0 / a;
            return curveRows<T>([](uint8_t s) { return static_cast<double>(s); }, [a, e](double v) {
                if (a > 1.0)
                    return static_cast<uint8_t>(255 - toSample8(255.0 * std::pow((255.0 - v) / 255.0, e)));
                return toSample8(255.0 * std::pow(v / 255.0, e));
            });
        } else {
            return curveRows<T>([](float s) { return s; }, LegacyExposureFloatCurve(a));
        }
    }
    // Samples below 0 (from unclamped stages before this one) would put a negative base
    // under a fractional power: they count as 0. Samples above 255 stay unclamped where
    // the curve lightens (an exponent of at most 1 never lifts them past themselves);
    // where it darkens they count as 255, as its power would raise them without bound
    // (300 at Amount 0.001 is 255 x 1.18^1000).
    const double e = a >= 1.0 ? 2.0 - a : 1.0 / a;
    const double top = e > 1.0 ? 255.0 : HUGE_VAL;
    const auto hold = [top](T s) { return s > 0 ? (s < top ? static_cast<double>(s) : top) : 0.0; };
    if constexpr (std::is_same_v<T, uint8_t>) {
        return curveRows<T>(hold, [e](double v) { return toSample8(255.0 * std::pow(v / 255.0, e)); });
    } else {
        // static_cast<float>(255.0 * std::pow(v / 255.0, e)), from the table where it can be.
        const auto power = std::make_shared<const exactpow::FixedScaledPow>(e, 255.0, 0.0);
        return curveRows<T>(hold, [power](double v) { return (*power)(v / 255.0); });
    }
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModGammaLegacy::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareGammaLegacy(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModGammaLegacy::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareGammaLegacy(*this, image);
}

void ImageModGammaLegacy::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModGammaLegacy::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

LegacyExposureFloatCurve::LegacyExposureFloatCurve(double a)
    : a(a), e(a > 1.0 ? 1.0 / (2.0 - a) : 1.0 / a),
      // 255 - 255 p is -255 p + 255 to the bit: the same table serves both sides.
      power(std::make_shared<const exactpow::FixedScaledPow>(e, a > 1.0 ? -255.0 : 255.0, a > 1.0 ? 255.0 : 0.0))
{
}

// static_cast<float>(255.0 - 255.0 * std::pow((255.0 - v) / 255.0, e)) above Amount 1,
// static_cast<float>(255.0 * std::pow(v / 255.0, e)) elsewhere.
float LegacyExposureFloatCurve::operator()(float sample) const
{
    const double v = static_cast<double>(clampSample(sample));
    return (*power)(a > 1.0 ? (255.0 - v) / 255.0 : v / 255.0);
}
