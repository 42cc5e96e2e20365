#include "mods/styles/ImageModGammaLegacy.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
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

// Serial on the calling thread, in memory order; the mask is not consulted.
template <typename T>
void renderGammaLegacy(const ImageMod& mod, ImageBuffer<T>& image)
{
    if (tone::holdsFloat(mod, 0) && tone::floatValue(mod, 0) == 1.0f)
        return;
    if (!image.data)
        return;
    const double a = tone::floatValue(mod, 0);
    if (std::isnan(a))
        return; // a damaged file's amount matches no curve
    const int channels = image.fPixelWidth;
    const int colour = image.colorChannels;
    const size_t n = size_t(image.width) * size_t(image.height);
    T* p = image.data;
    if (mod.version == 2) {
        const double e = a > 1.0 ? 1.0 / (2.0 - a) : 1.0 / a;
        for (size_t i = 0; i < n; ++i, p += channels) {
            for (int c = 0; c < colour; ++c) {
                if constexpr (std::is_same_v<T, uint8_t>) {
                    const double v = p[c];
                    if (a > 1.0)
                        p[c] = static_cast<uint8_t>(255 - toSample8(255.0 * std::pow((255.0 - v) / 255.0, e)));
                    else
                        p[c] = toSample8(255.0 * std::pow(v / 255.0, e));
                } else {
                    const double v = clampSample(p[c]);
                    if (a > 1.0)
                        p[c] = static_cast<float>(255.0 - 255.0 * std::pow((255.0 - v) / 255.0, e));
                    else
                        p[c] = static_cast<float>(255.0 * std::pow(v / 255.0, e));
                }
            }
        }
    } else {
        // Samples below 0 (from unclamped stages before this one) would put a negative base
        // under a fractional power: they count as 0. Samples above 255 stay unclamped where
        // the curve lightens (an exponent of at most 1 never lifts them past themselves);
        // where it darkens they count as 255, as its power would raise them without bound
        // (300 at Amount 0.001 is 255 x 1.18^1000).
        const double e = a >= 1.0 ? 2.0 - a : 1.0 / a;
        const double top = e > 1.0 ? 255.0 : HUGE_VAL;
        for (size_t i = 0; i < n; ++i, p += channels) {
            for (int c = 0; c < colour; ++c) {
                const double v = p[c] > 0 ? (p[c] < top ? static_cast<double>(p[c]) : top) : 0.0;
                const double out = 255.0 * std::pow(v / 255.0, e);
                if constexpr (std::is_same_v<T, uint8_t>)
                    p[c] = toSample8(out);
                else
                    p[c] = static_cast<float>(out);
            }
        }
    }
}

} // namespace

void ImageModGammaLegacy::render8(ByteImage& image, const ApplyContext*) { renderGammaLegacy(*this, image); }

void ImageModGammaLegacy::renderFloat(FloatImage& image, const ApplyContext*) { renderGammaLegacy(*this, image); }
