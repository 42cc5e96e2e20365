#include "mods/styles/ImageModLuminanceCurve.h"

#include <cmath>
#include <type_traits>

#include "mods/CurveLanes.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/LumaLanes.h"
#include "mods/tone_color/ColourLanesAvx2.h"

ImageModLuminanceCurve::ImageModLuminanceCurve(float amount, Curve curve)
    : ImageMod(GrowString("Curves"), GrowString("Luminance Curve"))
{
    description = GrowString("Adjust luminance using a curve editor.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    addParameter(tone::curveEntry("Curve", curve));
}

ImageMod* ImageModLuminanceCurve::createInstance() const { return new ImageModLuminanceCurve(1.0f, Curve(0)); }

namespace {

// Sets of eight pixels of three or four samples (Channels) through a luma curve whose table is
// whole, with the steps of the four-lane body below.
template <int Sets, int Channels>
LANES8_AVX2 void lumaCurveSets(float* p, const Curve& curve, float scaled, float keep)
{
    constexpr int kStep = Channels * 8;
    __m256 r[Sets], g[Sets], b[Sets], alpha[Sets], l[Sets], target[Sets];
    for (int k = 0; k < Sets; ++k) {
        if (Channels == 3)
            lanes8::load3(p + k * kStep, r[k], g[k], b[k]);
        else
            lanes8::load4(p + k * kStep, r[k], g[k], b[k], alpha[k]);
        l[k] = lanes8::lumaOf<false>(r[k], g[k], b[k]);
    }
    for (int k = 0; k < Sets; ++k) {
        const __m256 y = lanes::curveValues8(curve.table.items, _mm256_mul_ps(l[k], _mm256_set1_ps(0.003921569f)));
        target[k] = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(scaled), y), _mm256_mul_ps(_mm256_set1_ps(keep), l[k]));
    }
    for (int k = 0; k < Sets; ++k) {
        lanes8::moveToLuminance(r[k], g[k], b[k], l[k], target[k]);
        if (Channels == 3)
            lanes8::store3(p + k * kStep, r[k], g[k], b[k]);
        else
            lanes8::store4(p + k * kStep, r[k], g[k], b[k], alpha[k]);
    }
}

// 32 pixels at a time while they last, then eight at a time: the four sets' table reads and
// divisions, which wait long for their results, overlap (one set at a time takes half as long
// again). Returns the pixels it took, a multiple of eight; the rest are the caller's.
template <int Channels>
LANES8_AVX2 int lumaCurveRowOf(float* row, int width, const Curve& curve, float scaled, float keep)
{
    int x = 0;
    for (; x + 32 <= width; x += 32)
        lumaCurveSets<4, Channels>(row + size_t(x) * Channels, curve, scaled, keep);
    for (; x + 8 <= width; x += 8)
        lumaCurveSets<1, Channels>(row + size_t(x) * Channels, curve, scaled, keep);
    return x;
}

// A row of three or four samples a pixel eight pixels at a time (none for other widths).
__attribute__((target("avx2"))) int lumaCurveInEightLanes(float* row, int width, int channels, const Curve& curve,
                                                           float scaled, float keep)
{
    if (channels == 3)
        return lumaCurveRowOf<3>(row, width, curve, scaled, keep);
    if (channels == 4)
        return lumaCurveRowOf<4>(row, width, curve, scaled, keep);
    return 0;
}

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
            // Four pixels at a time, with the products, sums and divisions of applyLumaCurve;
            // eight at a time first where the processor has AVX2.
            const float scaled = a * 255.0f;
            const float keep = 1.0f - a;
            // (The eight-lane curve read wants the curve's whole table.)
            const bool eight = lanes8::avx2Chosen() && curve->table.count >= Curve::kTableSize;
            return tone::blockRows<T>([curve = *curve, a, scaled, keep, eight](FloatImage& im, int first, int last) {
                const int channels = im.fPixelWidth;
                for (int y = first; y < last; ++y) {
                    float* row = im.row(y);
                    const int done = eight ? lumaCurveInEightLanes(row, im.width, channels, curve, scaled, keep) : 0;
                    tone::colourInLanes(
                        row + size_t(done) * size_t(channels), im.width - done, channels,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            const lanes::Float4 l = lanes::lumaOf<false>(r, g, b);
                            const lanes::Float4 target = lanes::Float4(scaled) *
                                                             lanes::curveValues(curve, l * 0.003921569f) +
                                                         lanes::Float4(keep) * l;
                            lanes::moveToLuminance(r, g, b, l, target);
                        },
                        [&](float* p) { im.applyLumaCurve(p, curve, a); });
                }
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
