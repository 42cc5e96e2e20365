#include "mods/styles/ImageModColorCorrector.h"

#include <cmath>
#include <type_traits>

#include "mods/Curve.h"
#include "mods/CurveLanes.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModColorCorrector::ImageModColorCorrector(float amount, const ColorRGBA& shadows, const ColorRGBA& midtones,
                                               const ColorRGBA& highlights)
    : ImageMod(GrowString("Color Correction"), GrowString("Color Correction"))
{
    description = GrowString("Separately adjust the color of highlights, midtones, and shadows.");
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true, false));
    addParameter(colorfx::colourEntry("Shadows", shadows));
    addParameter(colorfx::colourEntry("Midtones", midtones));
    addParameter(colorfx::colourEntry("Highlights", highlights));
}

ImageMod* ImageModColorCorrector::createInstance() const
{
    return new ImageModColorCorrector(1.0f, ColorRGBA(), ColorRGBA(), ColorRGBA());
}

namespace {

using lanes::Float4;

// The three bands' weight curves by luminance: shadows, midtones, highlights.
const Curve* bandCurves()
{
    static const Curve bands[3] = {Curve("0 1 0.25 1 0.5 0 0.75 0 1 0"), Curve("0 0 0.25 0 0.5 1 0.75 0 1 0"),
                                   Curve("0 0 0.25 0 0.5 0 0.75 1 1 1")};
    return bands;
}

// The three curves' tables side by side, an entry's three values (and a fourth unused) in one
// row of four, so that one read gives a pixel's entry of every band.
struct BandTable {
    alignas(16) float rows[Curve::kTableSize][4];
    bool whole;       // every band has a whole table (else the weights come from valueAt)
    bool nonNegative; // and no entry below 0, so no weight is

    BandTable()
    {
        const Curve* bands = bandCurves();
        whole = true;
        for (int i = 0; i < 3; ++i)
            whole = whole && bands[i].table.count == Curve::kTableSize;
        nonNegative = whole;
        for (int j = 0; j < Curve::kTableSize; ++j)
            for (int i = 0; i < 4; ++i) {
                rows[j][i] = whole && i < 3 ? bands[i].table[j] : 0.0f;
                nonNegative = nonNegative && rows[j][i] >= 0.0f;
            }
    }
};

const BandTable& bandTable()
{
    static const BandTable table;
    return table;
}

// Lane K of v in all four lanes.
template <int K>
inline __m128 lane(__m128 v)
{
    return _mm_shuffle_ps(v, v, K * 0x55);
}

// Curve::valueAt of the three bands on four luminances, band by band, in its operations and
// their order: each pixel's two table rows interpolated with the pixel's own fractions.
inline void bandValues(const BandTable& table, Float4 x, Float4 out[3])
{
    const lanes::Mask top = x >= 1.0f;
    const lanes::Mask inside = (x > 0.0f) & !top; // NaN is neither
    const Float4 p = x * 2047.0f;
    // Lanes at the ends read entry 0 here and are replaced below; x just below 1 can round p up
    // to 2047, which the last segment covers.
    const Float4 held = lanes::stdMin(lanes::select(inside, p, 0.0f), Float4(float(Curve::kTableSize - 2)));
    const lanes::Int4 i = lanes::truncated(held);
    const Float4 fi = lanes::toFloat(i);
    const Float4 above = p - fi, below = (fi + 1.0f) - p;
    alignas(16) int index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), i.v);
    const auto interpolated = [&](int k, __m128 a, __m128 b) {
        const float* row = table.rows[index[k]];
        return _mm_add_ps(_mm_mul_ps(a, _mm_load_ps(row + 4)), _mm_mul_ps(b, _mm_load_ps(row)));
    };
    __m128 value[4] = {interpolated(0, lane<0>(above.v), lane<0>(below.v)),
                       interpolated(1, lane<1>(above.v), lane<1>(below.v)),
                       interpolated(2, lane<2>(above.v), lane<2>(below.v)),
                       interpolated(3, lane<3>(above.v), lane<3>(below.v))};
    _MM_TRANSPOSE4_PS(value[0], value[1], value[2], value[3]);
    for (int band = 0; band < 3; ++band)
        out[band] = lanes::select(top, Float4(table.rows[Curve::kTableSize - 1][band]),
                                  lanes::select(inside, Float4(value[band]), Float4(table.rows[0][band])));
}

// What a render works out once: each band's shift of the three colour samples (the colour's
// departure from grey) and the strength its weight is multiplied by.
struct Shifts {
    float shift[3][3];
    float strength;
    // Every step has the sign of its shift: the shifts and strength finite, the strength and
    // every weight not below 0. Bit i of negative[k]: band i's shift of channel k is negative
    // (or -0).
    bool oneSided;
    int negative[3];
};

// The mask is not consulted. The three band shifts are applied as often as the pixel has
// colour channels (three times), each step clamped, with the weights of the luminance the
// pixel had on entry.
template <typename T>
void correctPixel(T* p, int channels, const Shifts& s, const Curve* bands)
{
    const float l = legacy::unitFor<T>(pixelLuma(p, channels));
    const float weight[3] = {s.strength * bands[0].valueAt(l), s.strength * bands[1].valueAt(l),
                             s.strength * bands[2].valueAt(l)};
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                storeSample(p[k], clampSample(static_cast<float>(p[k]) + s.shift[i][k] * weight[i]));
}

// correctPixel on four float pixels at once, channel by channel: a sample's steps depend on
// that sample alone, so each channel's nine clamped sums run in their order on its own lanes,
// and each band's product with the weight, the same at all three repeats, is taken once.
void correctFloatRowsBaseline(float* row, int width, int channels, const Shifts& s, const Curve* bands)
{
    const BandTable& table = bandTable();
    tone::colourInLanes(
        row, width, channels,
        [&](Float4& r, Float4& g, Float4& b) {
            const Float4 l = lanes::lumaOf<false>(r, g, b) / Float4(255.0f);
            Float4 value[3];
            if (table.whole) {
                bandValues(table, l, value);
            } else {
                for (int i = 0; i < 3; ++i)
                    value[i] = lanes::curveValues(bands[i], l);
            }
            // Each band's product with the weight, taken once for the three repeats, then each
            // channel's nine clamped sums in their order.
            Float4 step[3][3];
            for (int i = 0; i < 3; ++i) {
                const Float4 weight = Float4(s.strength) * value[i];
                for (int k = 0; k < 3; ++k)
                    step[i][k] = Float4(s.shift[i][k]) * weight;
            }
            for (int repeat = 0; repeat < 3; ++repeat)
                for (int i = 0; i < 3; ++i) {
                    r = lanes::clampedSample(r + step[i][0]);
                    g = lanes::clampedSample(g + step[i][1]);
                    b = lanes::clampedSample(b + step[i][2]);
                }
        },
        [&](float* p) { correctPixel(p, channels, s, bands); });
}

// Four registers of table rows (lanes 0..3 one pixel's row, 4..7 another's) as one register
// per band, the pixels in lane order 0 1 2 3 | 4 5 6 7.
__attribute__((target("avx2"), always_inline)) inline void rowsToBands(const __m256 rows[4], __m256 band[3])
{
    const __m256 t0 = _mm256_unpacklo_ps(rows[0], rows[1]), t1 = _mm256_unpacklo_ps(rows[2], rows[3]);
    const __m256 t2 = _mm256_unpackhi_ps(rows[0], rows[1]), t3 = _mm256_unpackhi_ps(rows[2], rows[3]);
    band[0] = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1)));
    band[1] = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t1)));
    band[2] = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t2), _mm256_castps_pd(t3)));
}

// bandValues on eight luminances, each lane in its operations: a pixel's two table rows (its
// entry's and the next, side by side in the table) read as two halves of a register with the
// rows of the pixel four lanes on, then turned into one register per band, so each band's
// interpolation runs on all eight lanes at once.
__attribute__((target("avx2"), always_inline)) inline void bandValues8(const BandTable& table, __m256 x, __m256 out[3])
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 top = _mm256_cmp_ps(x, one, _CMP_GE_OQ);
    const __m256 inside = _mm256_andnot_ps(top, _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ)); // NaN is neither
    const __m256 p = _mm256_mul_ps(x, _mm256_set1_ps(2047.0f));
    const __m256i i = _mm256_cvttps_epi32(
        _mm256_min_ps(_mm256_and_ps(inside, p), _mm256_set1_ps(float(Curve::kTableSize - 2))));
    const __m256 fi = _mm256_cvtepi32_ps(i);
    const __m256 above = _mm256_sub_ps(p, fi), below = _mm256_sub_ps(_mm256_add_ps(fi, one), p);
    alignas(32) int index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), i);
    // Row k of the entries (and of the next entries): pixel k's three values, pixel k + 4's above.
    __m256 at[4], next[4];
    for (int k = 0; k < 4; ++k) {
        const float* low = table.rows[index[k]];
        const float* high = table.rows[index[k + 4]];
        at[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(low)), _mm_load_ps(high), 1);
        next[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(low + 4)), _mm_load_ps(high + 4), 1);
    }
    __m256 lowBand[3], highBand[3];
    rowsToBands(at, lowBand);
    rowsToBands(next, highBand);
    for (int band = 0; band < 3; ++band) {
        const __m256 value = _mm256_add_ps(_mm256_mul_ps(above, highBand[band]), _mm256_mul_ps(below, lowBand[band]));
        const __m256 ends = _mm256_blendv_ps(_mm256_set1_ps(table.rows[0][band]),
                                             _mm256_set1_ps(table.rows[Curve::kTableSize - 1][band]), top);
        out[band] = _mm256_blendv_ps(ends, value, inside);
    }
}

// Eight pixels' samples (r, g, b and, of four channels, a) and the nine steps of their
// weights, as the AVX2 rows keep them between reading a stretch of groups and summing it.
struct SampleGroup {
    __m256 samples[4];
    __m256 step[3][3];
};
constexpr int kGroups = 8;

// Channel k's nine clamped sums of count groups where every step has the sign of its band's
// shift (band i's negative where bit i of Negative is set). The first sum is clamped at both
// ends; it leaves the sample in 0..255, and from there a step of either sign can only cross
// one end: a positive step is held to 255 alone, a negative one to 0 alone, with the bits of
// both clamps (the sum is never -0).
template <int Negative>
__attribute__((target("avx2"))) void oneSidedSums(SampleGroup* groups, int count, int k)
{
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    for (int j = 0; j < count; ++j) {
        SampleGroup& group = groups[j];
        __m256 v = lanes8::clampedSample(_mm256_add_ps(group.samples[k], group.step[0][k]));
        for (int n = 1; n < 9; ++n) {
            const int i = n % 3;
            v = _mm256_add_ps(v, group.step[i][k]);
            v = (Negative >> i) & 1 ? _mm256_max_ps(v, zero) : _mm256_min_ps(v, top);
        }
        group.samples[k] = v;
    }
}

using OneSidedSums = void (*)(SampleGroup*, int, int);
const OneSidedSums kOneSidedSums[8] = {oneSidedSums<0>, oneSidedSums<1>, oneSidedSums<2>, oneSidedSums<3>,
                                       oneSidedSums<4>, oneSidedSums<5>, oneSidedSums<6>, oneSidedSums<7>};

// Eight pixels of Channels samples at a time with the table of the three bands, the steps of
// the four-lane rows on eight lanes; the pixels left over through the four-lane rows. A
// stretch of groups of eight is read first (each group's samples and the nine steps of its
// weights), then summed group by group: each channel's nine clamped sums depend one on the
// next, and with the reads out of the way the sums of several groups overlap.
template <int Channels>
__attribute__((target("avx2"))) void correctFloatRowsAvx2(float* row, int width, const Shifts& s, const Curve* bands)
{
    const BandTable& table = bandTable();
    SampleGroup groups[kGroups];
    int x = 0;
    float* p = row;
    while (x + 8 <= width) {
        const int count = (width - x) / 8 < kGroups ? (width - x) / 8 : kGroups;
        for (int j = 0; j < count; ++j) {
            SampleGroup& group = groups[j];
            __m256 r, g, b, a = _mm256_setzero_ps();
            lanes8::loadPixels<Channels>(p + 8 * Channels * j, r, g, b, a);
            const __m256 l = _mm256_div_ps(lanes8::lumaOf<false>(r, g, b), _mm256_set1_ps(255.0f));
            __m256 value[3];
            bandValues8(table, l, value);
            for (int i = 0; i < 3; ++i) {
                const __m256 weight = _mm256_mul_ps(_mm256_set1_ps(s.strength), value[i]);
                for (int k = 0; k < 3; ++k)
                    group.step[i][k] = _mm256_mul_ps(_mm256_set1_ps(s.shift[i][k]), weight);
            }
            group.samples[0] = r;
            group.samples[1] = g;
            group.samples[2] = b;
            group.samples[3] = a;
        }
        if (s.oneSided) {
            for (int k = 0; k < 3; ++k)
                kOneSidedSums[s.negative[k]](groups, count, k);
            for (int j = 0; j < count; ++j)
                lanes8::storePixels<Channels>(p + 8 * Channels * j, groups[j].samples[0], groups[j].samples[1],
                                              groups[j].samples[2], groups[j].samples[3]);
        } else {
            for (int j = 0; j < count; ++j) {
                const SampleGroup& group = groups[j];
                __m256 r = group.samples[0], g = group.samples[1], b = group.samples[2];
                for (int repeat = 0; repeat < 3; ++repeat)
                    for (int i = 0; i < 3; ++i) {
                        r = lanes8::clampedSample(_mm256_add_ps(r, group.step[i][0]));
                        g = lanes8::clampedSample(_mm256_add_ps(g, group.step[i][1]));
                        b = lanes8::clampedSample(_mm256_add_ps(b, group.step[i][2]));
                    }
                lanes8::storePixels<Channels>(p + 8 * Channels * j, r, g, b, group.samples[3]);
            }
        }
        x += 8 * count;
        p += 8 * Channels * count;
    }
    correctFloatRowsBaseline(p, width - x, Channels, s, bands);
}

void correctFloatRows(FloatImage& image, int first, int last, const Shifts& s, const Curve* bands)
{
    const int channels = image.fPixelWidth;
    const bool eight = bandTable().whole && (channels == 3 || channels == 4) && lanes8::avx2Chosen();
    for (int y = first; y < last; ++y) {
        if (eight && channels == 3)
            correctFloatRowsAvx2<3>(image.row(y), image.width, s, bands);
        else if (eight)
            correctFloatRowsAvx2<4>(image.row(y), image.width, s, bands);
        else
            correctFloatRowsBaseline(image.row(y), image.width, channels, s, bands);
    }
}

template <typename T>
std::unique_ptr<StageRows<T>> prepareColorCorrector(const ImageMod& mod, const ImageBuffer<T>& image)
{
    float amount;
    if (!legacy::activeAmount(mod, 0, 0.0f, amount) || !image.data)
        return nullptr;
    // The shifts address three samples: images with fewer channels stay as they are.
    if (image.fPixelWidth < 3)
        return nullptr;
    Shifts s;
    bool shifts = false;
    for (int i = 0; i < 3; ++i) {
        const ColorRGBA c = legacy::colourAt(mod, 1 + i);
        const float mean = (c.r + c.g + c.b) * 0.33333334f;
        s.shift[i][0] = c.r - mean;
        s.shift[i][1] = c.g - mean;
        s.shift[i][2] = c.b - mean;
        shifts = shifts || s.shift[i][0] != 0.0f || s.shift[i][1] != 0.0f || s.shift[i][2] != 0.0f;
    }
    s.strength = static_cast<float>(static_cast<double>(amount) * 0.3);
    s.oneSided = bandTable().nonNegative && std::isfinite(s.strength) && s.strength >= 0.0f;
    for (int k = 0; k < 3; ++k) {
        s.negative[k] = 0;
        for (int i = 0; i < 3; ++i) {
            s.oneSided = s.oneSided && std::isfinite(s.shift[i][k]);
            s.negative[k] |= std::signbit(s.shift[i][k]) ? 1 << i : 0;
        }
    }
    if (!shifts && std::isfinite(s.strength)) {
        // Grey colours (black, the defaults) shift nothing: every step only holds the colour
        // samples to 0..255, which 8-bit samples already are.
        if constexpr (std::is_same_v<T, uint8_t>)
            return nullptr;
        return tone::pixelRows<T>([](ImageBuffer<T>&, T* p, int, int) {
            for (int k = 0; k < 3; ++k)
                p[k] = clampSample(p[k]);
        });
    }
    const Curve* bands = bandCurves();
    if constexpr (std::is_same_v<T, float>)
        return tone::blockRows<T>(
            [s, bands](FloatImage& im, int first, int last) { correctFloatRows(im, first, last, s, bands); });
    return tone::pixelRows<T>(
        [s, bands](ImageBuffer<T>& im, T* p, int, int) { correctPixel(p, im.fPixelWidth, s, bands); });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModColorCorrector::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareColorCorrector(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModColorCorrector::prepareRows(const ByteImage& image,
                                                                       const ApplyContext*) const
{
    return prepareColorCorrector(*this, image);
}

void ImageModColorCorrector::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModColorCorrector::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
