#include "mods/styles/ImageModLuminanceContrast.h"

#include <cmath>
#include <type_traits>

#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/LumaLanes.h"

ImageModLuminanceContrast::ImageModLuminanceContrast(float amount, float center)
    : ImageMod(GrowString("Luminance Contrast"), GrowString("Luminance Contrast"))
{
    description = GrowString("Adjust contrast based on luminance, which preserves saturation. The Contrast Origin "
                             "slider determines the brightness value from which the contrast emanates.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    ModParameter* c = addParameter(tone::contrastCenterEntry(center));
    tone::addFloatKeys(*this, a, "1.6 .7 1.6", 3.0);
    tone::addFloatKeys(*this, c, "90 165 90", 4.513);
}

ImageMod* ImageModLuminanceContrast::createInstance() const { return new ImageModLuminanceContrast(1.0f, 90.0f); }

namespace {

// Luminance beyond 0..255 (from unclamped stages before this one) would put a negative base
// under the fractional power; such bases count as 0. A Center of 0 or 255 leaves the side
// that would divide by zero alone.
inline float contrastTarget(float l, float c, float k)
{
    if (l > c) {
        const float span = 255.0f - c;
        if (!(span > 0.0f))
            return l;
        const float base = (255.0f - l) / span;
        return 255.0f - std::pow(base > 0.0f ? base : 0.0f, k) * span;
    }
    if (l < c) {
        if (!(c > 0.0f))
            return l;
        const float base = l / c;
        return std::pow(base > 0.0f ? base : 0.0f, k) * c;
    }
    return l;
}

template <typename T>
std::unique_ptr<StageRows<T>> prepareLuminanceContrast(const ImageMod& mod, const ImageBuffer<T>& image,
                                                       const ApplyContext* context)
{
    float a = 0.0f;
    if (tone::holdsFloat(mod, 0)) {
        a = tone::floatValue(mod, 0);
        if (a == 1.0f)
            return nullptr;
    }
    if (std::isnan(a) || !image.data)
        return nullptr;
    const float c = tone::floatValue(mod, 1);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const float plain = tone::contrastExponent(a);
    const int channels = image.fPixelWidth;
    if constexpr (std::is_same_v<T, float>) {
        if (!mask && image.colorChannels == 3 && channels >= 3) {
            // Four pixels at a time: their lumas and moves in lanes, the power of each lane
            // on its own, with the arithmetic of the pixel loop below.
            const auto one = [=](FloatImage& im, float* p) {
                const float l = pixelLuma(p, channels);
                if (l == c)
                    return;
                const float target = contrastTarget(l, c, plain);
                if (std::isfinite(target) && target != l)
                    im.setLuminance(p, target);
            };
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                for (int y = first; y < last; ++y)
                    tone::colourInLanes(
                        im.row(y), im.width, channels,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            const lanes::Float4 l = lanes::lumaOf<false>(r, g, b);
                            alignas(16) float lumas[4], targets[4];
                            l.store(lumas);
                            for (int k = 0; k < 4; ++k)
                                targets[k] = lumas[k] == c ? lumas[k] : contrastTarget(lumas[k], c, plain);
                            const lanes::Float4 target = lanes::Float4::load(targets);
                            const lanes::Mask moves = lanes::isFinite(target) & (target != l);
                            lanes::Float4 mr = r, mg = g, mb = b;
                            lanes::moveToLuminance(mr, mg, mb, l, target);
                            r = lanes::select(moves, mr, r);
                            g = lanes::select(moves, mg, g);
                            b = lanes::select(moves, mb, b);
                        },
                        [&](float* p) { one(im, p); });
            });
        }
    }
    // The rows may outlive the effect: the body holds its own values.
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        const int width = im.width;
        for (int y = first; y < last; ++y) {
            T* p = im.row(y);
            for (int x = 0; x < width; ++x, p += channels) {
                float k = plain;
                if (mask) {
                    // Where the mask draws the amount to exactly 1 the pixel stays: the power of
                    // exponent 1 would round, and an 8-bit store would truncate that to a level.
                    const float e = tone::maskValue(mask, im, x, y, geometry) * (a - 1.0f) + 1.0f;
                    if (e == 1.0f)
                        continue;
                    k = tone::contrastExponent(e);
                }
                const float l = pixelLuma(p, channels);
                if (l == c)
                    continue;
                const float target = contrastTarget(l, c, k);
                // Amounts far beyond 2 from a file can overflow the power; such pixels stay.
                if (std::isfinite(target) && target != l)
                    im.setLuminance(p, target);
            }
        }
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModLuminanceContrast::prepareRows(const FloatImage& image,
                                                                         const ApplyContext* context) const
{
    return prepareLuminanceContrast(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModLuminanceContrast::prepareRows(const ByteImage& image,
                                                                           const ApplyContext* context) const
{
    return prepareLuminanceContrast(*this, image, context);
}

void ImageModLuminanceContrast::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModLuminanceContrast::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
