/*
 * Makes a black and white picture in one of two ways, chosen by version. Version 2 is a single
 * pass over rows: weightsFor turns Remix into channel weights, prepareMono binds them with the
 * Amount, and each pixel is mixed with its weighted grey. Other versions send a chain of three
 * effects through runStages instead. The float pass has eight-lane, four-lane and single-pixel
 * forms of the same arithmetic, so a change to one has to be made in all of them.
 */
#include "mods/styles/ImageModMono.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

using namespace style;

ImageModMono::ImageModMono(float amount, float remix, int version)
    : ImageModStyle("Mono", "Smoothly filtered black and white, for those times when less is more.", version, amount,
                    remix)
{
}

ImageMod* ImageModMono::createInstance() const
{
    // Only the version carries over; the copy starts at Amount 1 and Remix 0, not at this look's
    // values.
    ImageMod* look = new ImageModMono(1.0f, 0.0f, 2);
    look->setVersion(version);
    return look;
}

ImageModMono::Weights ImageModMono::weightsFor(float remix)
{
    // Maps a cosine from -1..1 to a weight in 0..1. The three channels turn at different rates, so
    // Remix changes their balance and not just their level.
    auto weight = [](float shifted, double k) {
        return f((std::cos(static_cast<double>(shifted) * k) + 1.0) * 0.5);
    };
    Weights w;
    w.red = weight(remix + 3.0f, 0.1884955593);
    w.green = weight(remix + 4.0f, 0.10053096645802813);
    w.blue = weight(remix + 5.0f, 0.15079645343211248);
    // Dividing by this keeps brightness steady while the weights move. At Remix 0 the weights are
    // about 0.922, 0.960 and 0.864 and the normaliser about 0.938, so white in a float image comes
    // out near 254.9. The floor of 0.01 stops the division from blowing up when all three weights
    // are near zero, and the negated test sends NaN there too.
    float n = f(0.59 * w.green + 0.3 * w.red + 0.11 * w.blue);
    if (!(n >= 0.01f))
        n = 0.01f;
    else if (n > 1.0f)
        n = 1.0f;
    w.normaliser = n;
    return w;
}

void ImageModMono::runStages(StageSink& sink, const ApplyContext* context) const
{
    float a, r;
    // Version 2 hands over no stages, because its work is done by prepareRows.
    if (!readValues(*this, a, r) || version == 2)
        return;
    const float e = r;
    // The colour shift has to come before the saturation stage: it changes how bright each hue
    // turns out as grey, and at Amount 1 the saturation factor is 0.
    ImageModColorcross cross(a, f(static_cast<double>(r) + 970.699), 2);
    sink(cross, context);
    ImageModSaturation grey(1.0f - a, 1);
    sink(grey, context);
    // At Amount 1 the contrast lies between 1 and 1.2, around a centre between 43 and 93.
    ImageModLuminanceContrast contrast((f(c(e, 0.10838494809552812, 1.725f) * 0.1f) + 0.100000024f) * a + 1.0f,
                                       f(c(e, 0.13320352138146505, 2.12f) * 25.0 + 5.0) + 63.0f);
    sink(contrast, context);
}

namespace {

// 0.587 g + 0.299 r + 0.114 b of four weighted samples in double, taken as floats.
LANES8_AVX2 __m128 greyOfFour(__m128 r, __m128 g, __m128 b)
{
    // Green and red are added first and blue last, as in the pixel loop. Rounding depends on the
    // order of additions, so another order could make the lanes differ from single pixels.
    const __m256d gr = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.587), _mm256_cvtps_pd(g)),
                                     _mm256_mul_pd(_mm256_set1_pd(0.299), _mm256_cvtps_pd(r)));
    return _mm256_cvtpd_ps(_mm256_add_pd(gr, _mm256_mul_pd(_mm256_set1_pd(0.114), _mm256_cvtps_pd(b))));
}

// The grey pass on eight pixels, with the steps of the four-lane body below.
LANES8_AVX2 void greysOfEight(__m256& r, __m256& g, __m256& b, const ImageModMono::Weights& w, float inverse, float a,
                              float keep)
{
    const __m256 wr = _mm256_mul_ps(r, _mm256_set1_ps(w.red)), wg = _mm256_mul_ps(g, _mm256_set1_ps(w.green)),
                 wb = _mm256_mul_ps(b, _mm256_set1_ps(w.blue));
    // A 256-bit register holds only four doubles, so the eight pixels are summed in two halves.
    const __m128 low =
        greyOfFour(_mm256_castps256_ps128(wr), _mm256_castps256_ps128(wg), _mm256_castps256_ps128(wb));
    const __m128 high =
        greyOfFour(_mm256_extractf128_ps(wr, 1), _mm256_extractf128_ps(wg, 1), _mm256_extractf128_ps(wb, 1));
    // The high half is the first argument; swapped, pixels 0 to 3 would get the greys of pixels 4
    // to 7.
    const __m256 grey = _mm256_set_m128(high, low);
    const __m256 t = _mm256_mul_ps(_mm256_mul_ps(grey, _mm256_set1_ps(inverse)), _mm256_set1_ps(a));
    const __m256 k = _mm256_set1_ps(keep);
    r = lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(r, k), t));
    g = lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(g, k), t));
    b = lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(b, k), t));
}

// A row of three or four samples a pixel eight pixels at a time (none for other widths);
// returns the pixels it took, a multiple of eight, the rest the caller's.
__attribute__((target("avx2"))) int greysInEightLanes(float* row, int width, int channels, const ImageModMono::Weights& w,
                                                       float inverse, float a, float keep)
{
    // Taking no pixels leaves the whole row to the caller's four-lane step.
    if (channels != 3 && channels != 4)
        return 0;
    int x = 0;
    // A row 21 pixels wide gives 16 here and leaves 5. With four samples, alpha is loaded and
    // stored back unchanged.
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * channels) {
        __m256 r, g, b, alpha;
        if (channels == 3)
            lanes8::load3(p, r, g, b);
        else
            lanes8::load4(p, r, g, b, alpha);
        greysOfEight(r, g, b, w, inverse, a, keep);
        if (channels == 3)
            lanes8::store3(p, r, g, b);
        else
            lanes8::store4(p, r, g, b, alpha);
    }
    return x;
}

// The mask is not consulted. The 8-bit pass truncates each weighted
// sample before the sum and each result after the 0..255 limit.
template <typename T>
std::unique_ptr<StageRows<T>> prepareMono(const ImageModMono& look, const ImageBuffer<T>& image)
{
    float a, r;
    // A null result means there is no pass to run, either because the values could not be used or
    // because the image has no data.
    if (!readValues(look, a, r) || !image.data)
        return nullptr;
    const ImageModMono::Weights w = ImageModMono::weightsFor(r);
    const float inverse = 1.0f / w.normaliser;
    const float keep = 1.0f - a;
    const int channels = image.fPixelWidth;
    // At most three samples are written, so a fourth one such as alpha keeps its value.
    const int colour = image.colorChannels < 3 ? image.colorChannels : 3;
    if constexpr (std::is_same_v<T, float>) {
        if (colour == 3 && channels >= 3) {
            // Four pixels at a time: the weighted samples in float, their sum in double two
            // lanes at a time in the pixel loop's order, the mix in float; eight at a time
            // first where the processor has AVX2.
            const bool eight = lanes8::avx2Chosen();
            // Everything is captured by value because the rows outlive this call; the lambda uses
            // neither the look nor the image it was prepared from.
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                const auto lane = [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                    const lanes::Float4 wr = r * w.red, wg = g * w.green, wb = b * w.blue;
                    const auto half = [](__m128 red, __m128 green, __m128 blue) {
                        const __m128d sum = _mm_add_pd(
                            _mm_add_pd(_mm_mul_pd(_mm_set1_pd(0.587), _mm_cvtps_pd(green)),
                                       _mm_mul_pd(_mm_set1_pd(0.299), _mm_cvtps_pd(red))),
                            _mm_mul_pd(_mm_set1_pd(0.114), _mm_cvtps_pd(blue)));
                        return _mm_cvtpd_ps(sum);
                    };
                    const __m128 low = half(wr.v, wg.v, wb.v);
                    // The conversion to double reads only the lower two lanes, so pixels 2 and 3
                    // are moved down first.
                    const __m128 high =
                        half(_mm_movehl_ps(wr.v, wr.v), _mm_movehl_ps(wg.v, wg.v), _mm_movehl_ps(wb.v, wb.v));
                    const lanes::Float4 t = lanes::Float4(_mm_movelh_ps(low, high)) * inverse * a;
                    r = lanes::clampedSample(r * keep + t);
                    g = lanes::clampedSample(g * keep + t);
                    b = lanes::clampedSample(b * keep + t);
                };
                for (int y = first; y < last; ++y) {
                    float* row = im.row(y);
                    // The four-lane step starts where the eight-lane one stopped: in a row of 1003
                    // pixels it gets the last 3, and without AVX2 all of them.
                    const int done = eight ? greysInEightLanes(row, im.width, channels, w, inverse, a, keep) : 0;
                    tone::colourInLanes(row + size_t(done) * size_t(channels), im.width - done, channels, lane);
                }
            });
        }
    }
    // Serves 8-bit images and the float layouts not taken above. With one byte of 200 at Remix 0
    // and Amount 1, the weighted sample 184.4 is cut to 184, and dividing by 0.938 stores 196.
    return tone::pixelRows<T>([=](ImageBuffer<T>&, T* p, int, int) {
        const auto weighted = [](T s, float weight) {
            const float q = static_cast<float>(s) * weight;
            if constexpr (std::is_same_v<T, uint8_t>)
                return static_cast<float>(toSample8(q));
            else
                return q;
        };
        float grey;
        // With fewer than three samples, the first one stands for the grey and takes the red
        // weight.
        if (channels >= 3)
            grey = f(0.587 * weighted(p[1], w.green) + 0.299 * weighted(p[0], w.red) +
                     0.114 * weighted(p[2], w.blue));
        else
            grey = weighted(p[0], w.red);
        // The grey is complete before the loop starts, because the loop overwrites the samples it
        // was made from.
        const float t = grey * inverse * a;
        for (int k = 0; k < colour; ++k)
            storeSample(p[k], clampSample(static_cast<float>(p[k]) * keep + t));
    });
}

} // namespace

// Has to agree with prepareRows, which gives rows for version 2 only.
bool ImageModMono::rendersAsRows() const { return version == 2; }

std::unique_ptr<StageRows<float>> ImageModMono::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return version == 2 ? prepareMono(*this, image) : nullptr;
}

std::unique_ptr<StageRows<uint8_t>> ImageModMono::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return version == 2 ? prepareMono(*this, image) : nullptr;
}

void ImageModMono::renderFloat(FloatImage& image, const ApplyContext* context)
{
    if (version == 2)
        tone::runRows(prepareRows(image, context).get(), image);
    else
        renderStages(*this, image, context);
}

void ImageModMono::render8(ByteImage& image, const ApplyContext* context)
{
    if (version == 2)
        tone::runRows(prepareRows(image, context).get(), image);
    else
        renderStages(*this, image, context);
}
