#include "mods/tone_color/ImageModExposure.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/ExactPowf.h"
#include "mods/tone_color/ToneKernels.h"

ImageModExposure::ImageModExposure(float amount) : ImageMod(GrowString("Exposure"), GrowString("Exposure"))
{
    description = GrowString("Adjust exposure, which affects the brightness of an image.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, "1.8 .2 1.8", 3.0);
}

ImageMod* ImageModExposure::createInstance() const { return new ImageModExposure(1.0f); }

ModParameter* ImageModExposure::amountParameter() { return parameterAt(0); }

namespace {

void exposureMaskedRows(FloatImage& image, float a, const tone::SampleCurveTable* table,
                        const ExposureFloatCurve::Exact& exact, int first, int last,
                        const std::function<void(int y, float* strengths)>& strengthsOfRow)
{
    static const exactpow::FixedPowf darkWeight(0.4f);
    const int width = image.width, channels = image.fPixelWidth, colour = image.colorChannels;
    thread_local std::vector<float> amounts, bases, powers, weights;
    thread_local std::vector<int> raised, darker;
    const size_t samples = size_t(width) * size_t(colour > 0 ? colour : 1);
    if (amounts.size() < size_t(width)) {
        amounts.resize(size_t(width));
        weights.resize(size_t(width));
        raised.resize(size_t(width));
        darker.resize(size_t(width));
    }
    if (bases.size() < samples) {
        bases.resize(samples);
        powers.resize(samples);
    }
    for (int y = first; y < last; ++y) {
        float* row = image.row(y);
        float* e = amounts.data();
        strengthsOfRow(y, e);
        for (int x = 0; x < width; ++x)
            e[x] = 1.0f + (a - 1.0f) * e[x];
        int nRaised = 0, nDarker = 0;
        float* base = bases.data();
        float* power = powers.data();
        for (int x = 0; x < width; ++x) {
            float* p = row + size_t(x) * size_t(channels);
            if (table && e[x] == a) {
                for (int c = 0; c < colour; ++c)
                    p[c] = (*table)(p[c], exact);
            } else if (e[x] < 1.0f || e[x] > 1.0f) {
                // gammaSampleF's base and power, the power taken below.
                const float g = gammaPower(e[x]);
                for (int c = 0; c < colour; ++c, ++base, ++power) {
                    *base = e[x] < 1.0f ? clampSample(p[c]) / 255.0f : (255.0f - clampSample(p[c])) / 255.0f;
                    *power = g;
                }
                raised[size_t(nRaised++)] = x;
            }
            if (e[x] < 1.0f) {
                weights[size_t(nDarker)] = 1.0f - std::fabs(e[x] - 1.0f);
                darker[size_t(nDarker++)] = x;
            }
        }
        const std::ptrdiff_t n = base - bases.data();
        exactpow::powRow(bases.data(), powers.data(), bases.data(), n, 255.0f);
        const float* q = bases.data();
        for (int k = 0; k < nRaised; ++k) {
            const int x = raised[size_t(k)];
            float* p = row + size_t(x) * size_t(channels);
            for (int c = 0; c < colour; ++c, ++q)
                p[c] = e[x] < 1.0f ? *q : 255.0f - *q;
        }
        darkWeight.row(weights.data(), weights.data(), nDarker);
        for (int k = 0; k < nDarker; ++k)
            image.saturatePixel(row + size_t(darker[size_t(k)]) * size_t(channels), weights[size_t(k)]);
    }
}

} // namespace

void renderExposureMaskedRows(FloatImage& image, float a,
                              const std::function<void(int y, float* strengths)>& strengthsOfRow)
{
    // A large float image reads the curve from a table built once for the render.
    const int64_t pixels = int64_t(image.width) * image.height;
    const std::unique_ptr<tone::SampleCurveTable> table = std::move(ExposureFloatCurve(a, pixels).table);
    const ExposureFloatCurve::Exact exact{a, gammaPower(a)};
    tone::forEachRowBlockOf(image.width, image.height, [&](int first, int last) {
        exposureMaskedRows(image, a, table.get(), exact, first, last, strengthsOfRow);
    });
}

namespace {

template <typename T>
void renderExposure(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if (mask) {
        renderExposureMasked(image, a, [&](int x, int y) { return tone::maskValue(mask, image, x, y, geometry); });
        return;
    }
    const int channels = image.fPixelWidth;
    const int64_t pixels = int64_t(image.width) * image.height;
    const float power = gammaPower(a);
    const auto exact = [a, power](T c) {
        if constexpr (std::is_same_v<T, uint8_t>)
            return gammaSample8(c, a, power);
        else
            return gammaSampleF(c, a, power);
    };
    // A large float image reads the curve from a table built once for the render; 8-bit
    // and small images keep the exact power (remembered per sample value).
    std::unique_ptr<tone::SampleCurveTable> table;
    if constexpr (std::is_same_v<T, float>)
        table = std::move(ExposureFloatCurve(a, pixels).table);
    // Every pixel has the same amount: the gamma of a sample depends on its value alone,
    // and the power of the curve is the same for all of them.
    const float weight = exposureDarkWeight(a);
    const bool darker = a < 1.0f;
    const int colour = image.colorChannels;
    tone::forEachPixelBlock(pixels, [&](int64_t first, int64_t last) {
        const auto run = [&](auto&& gamma) {
            T* p = image.data + first * channels;
            if (colour == 3) {
                // The luma of a pixel of three or more channels reads its first three
                // samples, so a fourth (alpha) sample changes nothing here.
                for (int64_t i = first; i < last; ++i, p += channels) {
                    p[0] = gamma(p[0]);
                    p[1] = gamma(p[1]);
                    p[2] = gamma(p[2]);
                    if (darker)
                        saturateSamples(p, 3, 3, weight);
                }
                return;
            }
            for (int64_t i = first; i < last; ++i, p += channels) {
                for (int c = 0; c < colour; ++c)
                    p[c] = gamma(p[c]);
                if (darker)
                    saturateSamples(p, channels, colour, weight);
            }
        };
        if constexpr (std::is_same_v<T, float>) {
            if (table) {
                run([&](float c) { return (*table)(c, exact); });
                return;
            }
        }
        run(tone::makeSampleMemo<T>(exact));
    });
}

} // namespace

void ImageModExposure::render8(ByteImage& image, const ApplyContext* context) { renderExposure(*this, image, context); }

void ImageModExposure::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderExposure(*this, image, context);
}

ExposureFloatCurve::ExposureFloatCurve(float a, int64_t pixels)
    : exact{a, gammaPower(a)}, darker(a < 1.0f), darkWeight(exposureDarkWeight(a))
{
    if (pixels >= tone::SampleCurveTable::kMinPixels)
        table = std::make_unique<tone::SampleCurveTable>(exact);
}
