#include "mods/tone_color/ImageModExposure.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/ExactPowf.h"
#include "mods/tone_color/ColourLanesAvx2.h"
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

// One row of a masked float render on its way through: each pixel's Amount, the bases and
// powers of the samples that take the exact gamma (laid out sample by sample), the pixels they
// belong to, and the pixels below 1 with the bases of their colour step's weights.
struct MaskedRow {
    float* row;
    const float* e;
    int width, channels, colour;
    float a;
    const tone::SampleCurveTable* table;
    const ExposureFloatCurve::Exact& exact;
    float* bases;
    float* powers;
    int* raised;
    float* weights;
    int* darker;
    std::ptrdiff_t samples = 0;
    int nRaised = 0, nDarker = 0;

    // Pixel x's gamma: the table's curve at once where its Amount is the render's, or its
    // samples' bases and power laid out for the row's powers.
    void gatherGamma(int x)
    {
        float* p = row + size_t(x) * size_t(channels);
        if (table && e[x] == a) {
            for (int c = 0; c < colour; ++c)
                p[c] = (*table)(p[c], exact);
        } else if (e[x] < 1.0f || e[x] > 1.0f) {
            // gammaSampleF's base and power, the power taken below.
            const float g = gammaPower(e[x]);
            for (int c = 0; c < colour; ++c, ++samples) {
                bases[samples] = e[x] < 1.0f ? clampSample(p[c]) / 255.0f : (255.0f - clampSample(p[c])) / 255.0f;
                powers[samples] = g;
            }
            raised[nRaised++] = x;
        }
    }

    void gatherDarker(int x)
    {
        if (e[x] < 1.0f) {
            weights[nDarker] = 1.0f - std::fabs(e[x] - 1.0f);
            darker[nDarker++] = x;
        }
    }

    // The k-th raised pixel takes its powers (q, 255 x the power of each sample).
    void writeBack(int k, const float* q) const
    {
        const int x = raised[k];
        float* p = row + size_t(x) * size_t(channels);
        for (int c = 0; c < colour; ++c)
            p[c] = e[x] < 1.0f ? q[c] : 255.0f - q[c];
    }
};

#if defined(__x86_64__) || defined(__i386__)
#define EXPOSURE_AVX2 1

// Eight pixels of three or four samples as red, green and blue lanes in the pixels' order
// (load4 gives them in the order 0 2 4 6 1 3 5 7), the fourth samples as load4 gives them.
template <int Channels>
LANES8_AVX2 void loadInOrder(const float* p, __m256& r, __m256& g, __m256& b, __m256& alpha)
{
    lanes8::loadPixels<Channels>(p, r, g, b, alpha);
    if constexpr (Channels == 4) {
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        r = _mm256_permutevar8x32_ps(r, order);
        g = _mm256_permutevar8x32_ps(g, order);
        b = _mm256_permutevar8x32_ps(b, order);
    }
}

template <int Channels>
LANES8_AVX2 void storeInOrder(float* p, __m256 r, __m256 g, __m256 b, __m256 alpha)
{
    if constexpr (Channels == 4) {
        const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        r = _mm256_permutevar8x32_ps(r, order);
        g = _mm256_permutevar8x32_ps(g, order);
        b = _mm256_permutevar8x32_ps(b, order);
    }
    lanes8::storePixels<Channels>(p, r, g, b, alpha);
}

// gammaSampleF's base of eight samples: c / 255 below 1, (255 - c) / 255 above, c clamped.
LANES8_AVX2 __m256 gammaBase(__m256 v, __m256 below)
{
    const __m256 top = _mm256_set1_ps(255.0f), c = lanes8::clampedSample(v);
    return _mm256_div_ps(_mm256_blendv_ps(_mm256_sub_ps(top, c), c, below), top);
}

// The gather of a row eight pixels at a time: where all eight take the exact gamma, their bases
// and powers in lanes; where none does, nothing; the rest pixel by pixel. The same for the
// weights of the colour step.
template <int Channels>
__attribute__((target("avx2"))) void gatherRowAvx2(MaskedRow& m)
{
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    const __m256 own = _mm256_set1_ps(m.a), sign = _mm256_set1_ps(-0.0f);
    const __m256 tabled = m.table ? _mm256_castsi256_ps(_mm256_set1_epi32(-1)) : _mm256_setzero_ps();
    // The counts in locals (the stores through the row's arrays would otherwise make them be
    // read back from m at every step), handed to m around the pixel-by-pixel steps.
    float* const bases = m.bases;
    float* const powers = m.powers;
    std::ptrdiff_t samples = m.samples;
    int nRaised = m.nRaised, nDarker = m.nDarker;
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int x = 0;
    for (; x + 8 <= m.width; x += 8) {
        const __m256 e = _mm256_loadu_ps(m.e + x);
        const __m256 below = _mm256_cmp_ps(e, one, _CMP_LT_OQ);
        const __m256 fromTable = _mm256_and_ps(tabled, _mm256_cmp_ps(e, own, _CMP_EQ_OQ));
        const __m256 raised = _mm256_andnot_ps(fromTable, _mm256_or_ps(below, _mm256_cmp_ps(e, one, _CMP_GT_OQ)));
        const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), steps);
        if (_mm256_movemask_ps(raised) == 0xFF) {
            // gammaPower: 1 / e below 1, 1 / (2 - e) above.
            const __m256 g = _mm256_div_ps(one, _mm256_blendv_ps(_mm256_sub_ps(two, e), e, below));
            const float* p = m.row + size_t(x) * Channels;
            __m256 r, gr, b, alpha = _mm256_setzero_ps();
            loadInOrder<Channels>(p, r, gr, b, alpha);
            lanes8::store3(bases + samples, gammaBase(r, below), gammaBase(gr, below), gammaBase(b, below));
            lanes8::store3(powers + samples, g, g, g);
            samples += 24;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.raised + nRaised), xs);
            nRaised += 8;
        } else if (_mm256_movemask_ps(_mm256_or_ps(raised, fromTable)) != 0) {
            m.samples = samples;
            m.nRaised = nRaised;
            for (int i = 0; i < 8; ++i)
                m.gatherGamma(x + i);
            samples = m.samples;
            nRaised = m.nRaised;
        }
        const int belowLanes = _mm256_movemask_ps(below);
        if (belowLanes == 0xFF) {
            _mm256_storeu_ps(m.weights + nDarker, _mm256_sub_ps(one, _mm256_andnot_ps(sign, _mm256_sub_ps(e, one))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.darker + nDarker), xs);
            nDarker += 8;
        } else if (belowLanes != 0) {
            m.nDarker = nDarker;
            for (int i = 0; i < 8; ++i)
                m.gatherDarker(x + i);
            nDarker = m.nDarker;
        }
    }
    m.samples = samples;
    m.nRaised = nRaised;
    m.nDarker = nDarker;
    for (; x < m.width; ++x) {
        m.gatherGamma(x);
        m.gatherDarker(x);
    }
}

// The raised pixels take their powers, eight neighbours at a time where they are neighbours.
template <int Channels>
__attribute__((target("avx2"))) void writeBackAvx2(const MaskedRow& m, const float* q)
{
    const __m256 one = _mm256_set1_ps(1.0f), top = _mm256_set1_ps(255.0f);
    int k = 0;
    while (k < m.nRaised) {
        const int x = m.raised[k];
        if (k + 8 <= m.nRaised && m.raised[k + 7] == x + 7) {
            const __m256 below = _mm256_cmp_ps(_mm256_loadu_ps(m.e + x), one, _CMP_LT_OQ);
            __m256 r, g, b, alpha = _mm256_setzero_ps();
            lanes8::load3(q, r, g, b);
            float* p = m.row + size_t(x) * Channels;
            if constexpr (Channels == 4) {
                __m256 unused;
                lanes8::load4(p, unused, unused, unused, alpha);
            }
            storeInOrder<Channels>(p, _mm256_blendv_ps(_mm256_sub_ps(top, r), r, below),
                                   _mm256_blendv_ps(_mm256_sub_ps(top, g), g, below),
                                   _mm256_blendv_ps(_mm256_sub_ps(top, b), b, below), alpha);
            k += 8;
            q += 24;
            continue;
        }
        m.writeBack(k, q);
        ++k;
        q += 3;
    }
}

// The colour step of the pixels below 1 (saturateSamples), eight neighbours at a time.
template <int Channels>
__attribute__((target("avx2"))) void saturateDarkerAvx2(const MaskedRow& m)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    int k = 0;
    while (k < m.nDarker) {
        const int x = m.darker[k];
        float* p = m.row + size_t(x) * Channels;
        if (k + 8 <= m.nDarker && m.darker[k + 7] == x + 7) {
            const __m256 w = _mm256_loadu_ps(m.weights + k);
            __m256 r, g, b, alpha = _mm256_setzero_ps();
            loadInOrder<Channels>(p, r, g, b, alpha);
            const __m256 rest = _mm256_mul_ps(lanes8::lumaOf<false>(r, g, b), _mm256_sub_ps(one, w));
            storeInOrder<Channels>(p, lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(r, w), rest)),
                                   lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(g, w), rest)),
                                   lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(b, w), rest)), alpha);
            k += 8;
            continue;
        }
        saturateSamples(p, Channels, 3, m.weights[k]);
        ++k;
    }
}

template <int Channels>
void laneSteps(MaskedRow& m, const exactpow::FixedPowf& darkWeight)
{
    gatherRowAvx2<Channels>(m);
    exactpow::powRow(m.bases, m.powers, m.bases, m.samples, 255.0f);
    writeBackAvx2<Channels>(m, m.bases);
    darkWeight.row(m.weights, m.weights, m.nDarker);
    saturateDarkerAvx2<Channels>(m);
}
#else
#define EXPOSURE_AVX2 0
#endif

void exposureMaskedRows(FloatImage& image, float a, const tone::SampleCurveTable* table,
                        const ExposureFloatCurve::Exact& exact, int first, int last,
                        const std::function<void(int y, float* strengths)>& strengthsOfRow, const int* order,
                        int mirrorRows)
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
    // Eight pixels at a time where the processor has AVX2 and the pixels are colours.
    const bool lanes = EXPOSURE_AVX2 && lanes8::avx2Chosen() && colour == 3 && (channels == 3 || channels == 4);
    int previous = -1;
    for (int k = first; k < last; ++k) {
        const int y = order ? order[k] : k;
        float* e = amounts.data();
        // The second row of a pair keeps the first's Amounts.
        if (!(order && previous >= 0 && previous + y == mirrorRows)) {
            strengthsOfRow(y, e);
            for (int x = 0; x < width; ++x)
                e[x] = 1.0f + (a - 1.0f) * e[x];
        }
        previous = y;
        MaskedRow m{image.row(y), e,           width,        channels,      colour,         a,
                    table,        exact,       bases.data(), powers.data(), raised.data(),  weights.data(),
                    darker.data()};
#if EXPOSURE_AVX2
        if (lanes) {
            if (channels == 3)
                laneSteps<3>(m, darkWeight);
            else
                laneSteps<4>(m, darkWeight);
            continue;
        }
#endif
        for (int x = 0; x < width; ++x) {
            m.gatherGamma(x);
            m.gatherDarker(x);
        }
        exactpow::powRow(m.bases, m.powers, m.bases, m.samples, 255.0f);
        const float* q = m.bases;
        for (int k = 0; k < m.nRaised; ++k, q += colour)
            m.writeBack(k, q);
        darkWeight.row(m.weights, m.weights, m.nDarker);
        for (int k = 0; k < m.nDarker; ++k)
            image.saturatePixel(m.row + size_t(m.darker[k]) * size_t(channels), m.weights[k]);
    }
}

} // namespace

void renderExposureMaskedRows(FloatImage& image, float a,
                              const std::function<void(int y, float* strengths)>& strengthsOfRow, int mirrorRows)
{
    // A large float image reads the curve from a table built once for the render.
    const int64_t pixels = int64_t(image.width) * image.height;
    const std::unique_ptr<tone::SampleCurveTable> table = std::move(ExposureFloatCurve(a, pixels).table);
    const ExposureFloatCurve::Exact exact{a, gammaPower(a)};
    // Rows whose strengths mirror each other run one after the other: each row of a pair comes
    // in at its upper row's place.
    std::vector<int> order;
    if (mirrorRows >= 0) {
        order.reserve(size_t(image.height));
        for (int y = 0; y < image.height; ++y) {
            const int64_t pair = int64_t(mirrorRows) - y;
            if (pair < y && pair >= 0)
                continue;
            order.push_back(y);
            if (pair > y && pair < image.height)
                order.push_back(int(pair));
        }
    }
    tone::forEachRowBlockOf(image.width, image.height, [&](int first, int last) {
        exposureMaskedRows(image, a, table.get(), exact, first, last, strengthsOfRow,
                           order.empty() ? nullptr : order.data(), mirrorRows);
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
