#include "mods/styles/ImageModLuminanceContrast.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "mods/styles/ExactPowf.h"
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
// contrastTarget's two halves around its power: whether l moves by a power, and its base.
inline bool contrastBase(float l, float c, float& base)
{
    if (l > c) {
        const float span = 255.0f - c;
        if (!(span > 0.0f))
            return false;
        base = (255.0f - l) / span;
        base = base > 0.0f ? base : 0.0f;
        return true;
    }
    if (l < c) {
        if (!(c > 0.0f))
            return false;
        base = l / c;
        base = base > 0.0f ? base : 0.0f;
        return true;
    }
    return false;
}

// The target for l > c or l < c from the power of its base.
inline float contrastFromPower(float l, float c, float power)
{
    return l > c ? 255.0f - power * (255.0f - c) : power * c;
}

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
            // A row at a time: first every pixel's luma and, where it moves, the base of its
            // power; then the powers of the whole row from the exponent's table; then the
            // moves, four pixels at a time in lanes, with the arithmetic of the pixel loop below.
            const auto power = std::make_shared<const exactpow::FixedPowf>(plain);
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                const int width = im.width;
                // A thread's rows of lumas, bases, powers and moves (all ones where the pixel
                // moves by a power), kept across blocks: the looks' blocks are a few rows.
                thread_local std::vector<float> scratch;
                thread_local std::vector<uint32_t> movingRow;
                const size_t n = static_cast<size_t>(width);
                if (scratch.size() < 3 * n) {
                    scratch.resize(3 * n);
                    movingRow.resize(n);
                }
                float* const lumas = scratch.data();
                float* const bases = lumas + n;
                float* const powers = bases + n;
                uint32_t* const moving = movingRow.data();
                const float span = 255.0f - c;
                const lanes::Float4 centre(_mm_set1_ps(c)), spanLanes(_mm_set1_ps(span));
                const lanes::Float4 white(_mm_set1_ps(255.0f)), one(_mm_set1_ps(1.0f));
                // contrastBase's tests of Center and span, which are the same for every pixel.
                const lanes::Mask spanMoves{_mm_castsi128_ps(_mm_set1_epi32(span > 0.0f ? -1 : 0))};
                const lanes::Mask centreMoves{_mm_castsi128_ps(_mm_set1_epi32(c > 0.0f ? -1 : 0))};
                // base > 0 ? base : 0, as maxps selects.
                const auto atLeastZero = [](lanes::Float4 v) { return lanes::Float4(_mm_max_ps(v.v, _mm_setzero_ps())); };
                for (int y = first; y < last; ++y) {
                    float* const row = im.row(y);
                    int x = 0;
                    tone::colourInLanes(
                        row, width, channels,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            const lanes::Float4 l = lanes::lumaOf<false>(r, g, b);
                            l.store(lumas + x);
                            const lanes::Mask above = l > centre;
                            const lanes::Mask moves = (above & spanMoves) | ((l < centre) & centreMoves);
                            const lanes::Float4 base = lanes::select(
                                above, atLeastZero((white - l) / spanLanes), atLeastZero(l / centre));
                            lanes::select(moves, base, one).store(bases + x);
                            _mm_storeu_ps(reinterpret_cast<float*>(moving + x), moves.v);
                            x += 4;
                        },
                        [&](float* p) {
                            const float l = pixelLuma(p, channels);
                            lumas[x] = l;
                            bases[x] = 1.0f;
                            moving[x] = l != c && contrastBase(l, c, bases[x]) ? ~0u : 0u;
                            ++x;
                        });
                    power->row(bases, powers, width);
                    x = 0;
                    tone::colourInLanes(
                        row, width, channels,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            const lanes::Float4 l = lanes::Float4::load(lumas + x);
                            const lanes::Float4 p = lanes::Float4::load(powers + x);
                            const lanes::Mask moved{_mm_loadu_ps(reinterpret_cast<const float*>(moving + x))};
                            x += 4;
                            // contrastFromPower in lanes.
                            const lanes::Float4 target =
                                lanes::select(moved, lanes::select(l > centre, white - p * spanLanes, p * centre), l);
                            const lanes::Mask moves = lanes::isFinite(target) & (target != l);
                            lanes::Float4 mr = r, mg = g, mb = b;
                            lanes::moveToLuminance(mr, mg, mb, l, target);
                            r = lanes::select(moves, mr, r);
                            g = lanes::select(moves, mg, g);
                            b = lanes::select(moves, mb, b);
                        },
                        [&](float* p) {
                            const float l = lumas[x];
                            const float target = moving[x] ? contrastFromPower(l, c, powers[x]) : l;
                            ++x;
                            if (std::isfinite(target) && target != l)
                                im.setLuminance(p, target);
                        });
                }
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
