#include "mods/styles/ImageModGammaLegacy.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/ToneKernels.h"

#include <emmintrin.h>
#include <immintrin.h>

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

// Whether every sample of the row is a whole level 0, 1 ... 255 (a photo from an 8-bit file
// before any stage has changed it). The bits of +0 up to those of 255 are exactly the
// non-negative numbers up to 255; -0 and every negative sample have the sign bit set.
bool wholeLevels(const float* s, std::ptrdiff_t n)
{
    const __m128i top = _mm_set1_epi32(0x437F0000);
    std::ptrdiff_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(s + i);
        const __m128i bits = _mm_castps_si128(v);
        const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(bits, top), _mm_cmplt_epi32(bits, _mm_setzero_si128()));
        const __m128 whole = _mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(v)), v);
        if (_mm_movemask_epi8(outside) != 0 || _mm_movemask_ps(whole) != 0xF)
            return false;
    }
    for (; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, s + i, sizeof bits);
        if (bits > 0x437F0000u || static_cast<float>(static_cast<int>(s[i])) != s[i])
            return false;
    }
    return true;
}

// A float image's colour samples through the curve f, whose row form row(in, out, n) has its
// bits: a row of whole levels reads f's table of the 256 levels, any other goes through the
// row form. Whole rows where every sample is a colour, else through a row of scratch so that
// alpha stays as it is.
template <typename F, typename Row>
std::unique_ptr<StageRows<float>> sampleRows(F f, Row row)
{
    const auto levels = std::make_shared<const tone::LevelTable<F>>(f);
    const bool wide = lanes8::avx2Chosen();
    const auto curve = [f, levels, row, wide](const float* s, float* out, std::ptrdiff_t n) {
        // Eight whole levels at a time in one walk where the processor can; the samples from
        // the first eight that are not go on as a row of their own.
        if (wide) {
            const std::ptrdiff_t done = levels->template leadingLevelsAvx2<1>(s, out, n);
            s += done;
            out += done;
            n -= done;
        }
        if (wholeLevels(s, n)) {
            if (out != s)
                std::memcpy(out, s, sizeof(float) * size_t(n));
            levels->apply(out, n, f);
        } else {
            row(s, out, n);
        }
    };
    return tone::blockRows<float>([curve](FloatImage& image, int first, int last) {
        const int channels = image.fPixelWidth;
        const int colour = image.colorChannels;
        const std::ptrdiff_t samples = std::ptrdiff_t(image.width) * channels;
        if (colour >= channels) {
            for (int y = first; y < last; ++y)
                curve(image.row(y), image.row(y), samples);
            return;
        }
        thread_local std::vector<float> scratch;
        if (scratch.size() < size_t(samples))
            scratch.resize(size_t(samples));
        for (int y = first; y < last; ++y) {
            float* p = image.row(y);
            curve(p, scratch.data(), samples);
            for (std::ptrdiff_t i = 0; i < samples; i += channels)
                for (int c = 0; c < colour; ++c)
                    p[i + c] = scratch[size_t(i + c)];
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
            const LegacyExposureFloatCurve curve(a);
            return sampleRows(curve, [curve](const float* s, float* out, std::ptrdiff_t n) { curve.row(s, out, n); });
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
        // static_cast<float>(255.0 * std::pow(hold(s) / 255.0, e)), from the table where it can be.
        const auto power = std::make_shared<const exactpow::FixedScaledPow>(e, 255.0, 0.0);
        return sampleRows([hold, power](float s) { return (*power)(hold(s) / 255.0); },
                          [power, top](const float* s, float* out, std::ptrdiff_t n) { power->sampleRow(s, out, n, top, false); });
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

// The same on n samples, clampSample's hold being the row's hold to 0..255.
void LegacyExposureFloatCurve::row(const float* samples, float* out, std::ptrdiff_t n) const
{
    power->sampleRow(samples, out, n, 255.0, a > 1.0);
}
