/*
 * Sends every sample of an image, alpha included, through one curve and blends the result with the
 * old value by Amount. Both prepareRows overloads use one template, which returns either null or a
 * row object holding all it needs; the render methods pass that result to tone::runRows. Bytes go
 * through a memo of the 256 possible results, while floats are computed directly in groups of
 * eight, four and one.
 */
#include "mods/styles/ImageModRGBCombinedCurve.h"

#include <cmath>
#include <type_traits>

#include "mods/CurveLanes.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"

ImageModRGBCombinedCurve::ImageModRGBCombinedCurve(float amount, Curve curve)
    : ImageMod(GrowString("RGB Curve"), GrowString("RGB Curve"))
{
    description = GrowString("Adjust RGB values together using a curve editor.");
    // Amount has to stay the first entry, because the row preparation reads it by index 0.
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    addParameter(tone::curveEntry("Curve", curve));
}

// A new instance starts from amount 1 and Curve(0), not from the values this one holds.
ImageMod* ImageModRGBCombinedCurve::createInstance() const { return new ImageModRGBCombinedCurve(1.0f, Curve(0)); }

namespace {

// scaled curve(s / 255) + keep s on eight samples at a time, with the division, curve read,
// products and sum of the four-lane rows; returns how many samples it did (all but the last
// samples % 8).
__attribute__((target("avx2"))) size_t combinedCurveAvx2(float* p, size_t samples, const float* table, float scaled,
                                                         float keep)
{
    const __m256 scale = _mm256_set1_ps(scaled);
    const __m256 kept = _mm256_set1_ps(keep);
    size_t i = 0;
    // The bound keeps each load and store inside the block: of 23 samples this loop does 16 and
    // leaves 7 to the caller.
    for (; i + 8 <= samples; i += 8) {
        const __m256 s = _mm256_loadu_ps(p + i);
        const __m256 v = lanes::curveValues8(table, _mm256_div_ps(s, _mm256_set1_ps(255.0f)));
        // Products and sum are separate operations, not a fused multiply-add, so they round as in
        // the four-lane loop. The unaligned load and store let p start anywhere.
        _mm256_storeu_ps(p + i, _mm256_add_ps(_mm256_mul_ps(scale, v), _mm256_mul_ps(kept, s)));
    }
    return i;
}

// Every sample; the mask is not consulted. The rows hold their own copy of the curve.
template <typename T>
std::unique_ptr<StageRows<T>> prepareRGBCombinedCurve(const ImageMod& mod, const ImageBuffer<T>& image)
{
    const Curve* curve = tone::curveToApply(mod, image, 0.0f, 1.0f);
    const float a = tone::floatValue(mod, 0);
    // A NaN amount would spread into every sample, so it counts as nothing to do, like an empty
    // image.
    if (!curve || std::isnan(a) || image.width < 1 || image.height < 1)
        return nullptr;
    // With a = 0.5, a sample of 100 whose curve value is 0.6 gives 76.5 + 50 = 126.5 before
    // storeSample fits it to T.
    const auto map = [a, curve = *curve](T v) {
        const float s = static_cast<float>(v);
        T out;
        storeSample(out, 255.0f * a * curve.valueAt(legacy::unitOf(v)) + (1.0f - a) * s);
        return out;
    };
    // Asks for each row's address separately, so gaps between byte rows would do no harm.
    const auto everySample = [](ImageBuffer<T>& im, int first, int last, const auto& f) {
        const size_t rowSamples = size_t(im.width) * size_t(im.fPixelWidth);
        for (int y = first; y < last; ++y) {
            T* p = im.row(y);
            for (size_t i = 0; i < rowSamples; ++i)
                p[i] = f(p[i]);
        }
    };
    if constexpr (std::is_same_v<T, uint8_t>) {
        // 256 possible samples: each is computed once.
        return tone::blockRows<T>([memo = tone::makeSampleMemo<uint8_t>(map), everySample](ImageBuffer<T>& im, int first,
                                                                                           int last) {
            everySample(im, first, last, memo);
        });
    } else {
        const float scaled = 255.0f * a;
        const float keep = 1.0f - a;
        // The eight-lane reader gets a bare table pointer and no length, so it is used only when
        // the table has its full size.
        const bool wide = lanes8::avx2Chosen() && curve->table.count == Curve::kTableSize;
        return tone::blockRows<T>([map, scaled, keep, wide, curve = *curve](ImageBuffer<T>& im, int first, int last) {
            // Treats the block as one run from its first row, which relies on float rows following
            // each other without padding.
            const size_t samples = size_t(last - first) * size_t(im.width) * size_t(im.fPixelWidth);
            float* p = im.row(first);
            size_t i = wide ? combinedCurveAvx2(p, samples, curve.table.items, scaled, keep) : 0;
            // Four samples at a time: the same division, curve read and sum as map's.
            for (; i + 4 <= samples; i += 4) {
                const lanes::Float4 s = lanes::Float4::load(p + i);
                (lanes::Float4(scaled) * lanes::curveValues(curve, s / 255.0f) + lanes::Float4(keep) * s).store(p + i);
            }
            // Takes the last 0 to 3 samples: of 23, the loops above do 16 and then 4, leaving 3.
            for (; i < samples; ++i)
                p[i] = map(p[i]);
        });
    }
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModRGBCombinedCurve::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareRGBCombinedCurve(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModRGBCombinedCurve::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareRGBCombinedCurve(*this, image);
}

void ImageModRGBCombinedCurve::render8(ByteImage& image, const ApplyContext* context)
{
    // The temporary unique_ptr lives until the end of this statement, so the raw pointer stays
    // valid throughout runRows.
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModRGBCombinedCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
