#include "mods/tone_color/ImageModColorizeCurve.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/CurveLanes.h"
#include "mods/tone_color/ColorEffectSupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"

ImageModColorizeCurve::ImageModColorizeCurve(float amount, Curve region, ColorRGBA colour, int method, int version)
    : ImageMod(GrowString("Colorize Curve"), GrowString("Coloring Curve"))
{
    description = GrowString("Adjust the color of a specified luminance region.");
    ModParameter regionTemplate = tone::curveEntry("Luminance Region", region);
    regionTemplate.controlStyle = 8;
    regionTemplate.setAlias(GrowString("Affected Brightness"));
    ModParameter* regionEntry = addParameter(regionTemplate);
    ModParameter* colourEntry = addParameter(colorfx::colourEntry("Color", colour));
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, false, false));
    ModParameter* method_ = addParameter(colorfx::methodEntry(method));

    GrowStringArray tracks{GrowString("0 .25 0 .75 0 .25"), GrowString(".5 .75 .5 .25 .5 .75"),
                           GrowString("1 .25 1 .5 1 .25")};
    GrowArray<float> durations;
    durations.push(2.135f);
    durations.push(2.737f);
    durations.push(2.464f);
    addCurveAnimator(regionEntry, tracks, durations);
    colorfx::addColourKeys(*this, colourEntry, "0 1 .75 1 360 1 .75 1", 3.0);
    colorfx::addMethodCycle(*this, method_);
    this->version = version;
}

ImageMod* ImageModColorizeCurve::createInstance() const
{
    ImageMod* mod = new ImageModColorizeCurve(1.0f, Curve("0 .5 .5 .6 1 .5"), ColorRGBA(127.0f, 63.0f, 0.0f, 255.0f),
                                              0, 2);
    mod->setVersion(version);
    return mod;
}

ModParameter* ImageModColorizeCurve::amountParameter() { return parameterAt(2); }
ModParameter* ImageModColorizeCurve::colorMethodParameter() { return parameterAt(3); }
ModParameter* ImageModColorizeCurve::colorParameter() { return parameterAt(1); }

namespace {

// The strength of one pixel of luma sample l: 2 Amount (curve(l / 255) - 0.5).
inline float strengthAt(float l, float twiceAmount, const Curve& region)
{
    return twiceAmount * (region.valueAt(l * 0.003921569f) - 0.5f);
}

// An unmasked float row of three or more channels under the "Colorize" (Balance false) or
// "Color Balance" (true) method, four pixels at a time, each lane with the bits of the pixel
// loop. Colorize: a lane takes the colour where its strength is above 0, the complement
// otherwise, and the colour's departures from its mean are the same for every pixel, so they
// are worked out once; the strength's magnitude stands for the pixel loop's s or -s, since
// the two differ only for a strength of 0, whose product then only adds a zero of one sign or
// the other, and the 0..255 limit turns either zero sum into +0.
template <bool Balance, typename One>
void colorizeRowInLanes(float* row, int width, int channels, const float* direct, const float* complement,
                        float twiceAmount, const Curve& region, One&& one)
{
    const auto departures = [](const float* k, lanes::Float4* d) {
        const float mean = (k[0] + k[1] + k[2]) * 0.33333334f;
        for (int c = 0; c < 3; ++c)
            d[c] = lanes::Float4(k[c] - mean);
    };
    lanes::Float4 towards[3], away[3];
    if constexpr (Balance) {
        for (int c = 0; c < 3; ++c)
            towards[c] = lanes::Float4(direct[c]);
    } else {
        departures(direct, towards);
        departures(complement, away);
    }
    tone::colourInLanes(
        row, width, channels,
        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
            const lanes::Float4 l = lanes::lumaOf<false>(r, g, b) * 0.003921569f;
            const lanes::Float4 s = lanes::Float4(twiceAmount) * (lanes::curveValues(region, l) - 0.5f);
            if constexpr (Balance) {
                lanes::scaledColor(r, g, b, towards, s);
            } else {
                const lanes::Mask use = s > 0.0f;
                const lanes::Float4 x(_mm_andnot_ps(_mm_set1_ps(-0.0f), s.v));
                r = lanes::clampedSample(r + lanes::select(use, towards[0], away[0]) * x);
                g = lanes::clampedSample(g + lanes::select(use, towards[1], away[1]) * x);
                b = lanes::clampedSample(b + lanes::select(use, towards[2], away[2]) * x);
            }
        },
        one);
}

// The "Color Filter" method's constants for one colour channel, for the pixels that take the
// colour (Direct) and those that take its complement: the lift (k - 127.5) 0.007843138 of a
// component above 127.5, the fall 127.5 - k of the others, and which of the two it is.
struct FilterChannel {
    float lift[2], fall[2];
    bool up[2];
};

inline void filterChannels(const float* direct, const float* complement, FilterChannel* out)
{
    for (int c = 0; c < 3; ++c) {
        const float k[2] = {complement[c], direct[c]};
        for (int d = 0; d < 2; ++d) {
            out[c].lift[d] = (k[d] - 127.5f) * 0.007843138f;
            out[c].fall[d] = 127.5f - k[d];
            out[c].up[d] = k[d] > 127.5f;
        }
    }
}

inline lanes::Mask laneMask(bool on) { return lanes::Mask{_mm_castsi128_ps(_mm_set1_epi32(on ? -1 : 0))}; }

// An unmasked float row of three or more channels under the "Color Filter" method, four pixels
// at a time, each lane with the bits of the pixel loop: the colour where the strength s is
// above 0 with x = s, the complement with x = -s otherwise, and then overlayColor's steps with
// the branch of each channel taken per lane, since the colour and its complement fall on the
// two sides of 127.5. A lane whose x is zero keeps its samples as they are, outside 0..255
// too, as overlayColor returns before it clamps anything.
template <typename One>
void colorFilterRowInLanes(float* row, int width, int channels, const float* direct, const float* complement,
                           float twiceAmount, const Curve& region, One&& one)
{
    FilterChannel k[3];
    filterChannels(direct, complement, k);
    lanes::Float4 lift[3][2], fall[3][2];
    lanes::Mask up[3][2];
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 2; ++d) {
            lift[c][d] = lanes::Float4(k[c].lift[d]);
            fall[c][d] = lanes::Float4(k[c].fall[d]);
            up[c][d] = laneMask(k[c].up[d]);
        }
    tone::colourInLanes(
        row, width, channels,
        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
            const lanes::Float4 l = lanes::lumaOf<false>(r, g, b) * 0.003921569f;
            const lanes::Float4 s = lanes::Float4(twiceAmount) * (lanes::curveValues(region, l) - 0.5f);
            const lanes::Mask use = s > 0.0f;
            const lanes::Float4 x(_mm_xor_ps(s.v, _mm_andnot_ps(use.v, _mm_set1_ps(-0.0f))));
            const lanes::Mask still = x == 0.0f;
            const auto channel = [&](int c, lanes::Float4 v) {
                const lanes::Float4 raised = v + select(use, lift[c][1], lift[c][0]) * x * (lanes::Float4(255.0f) - v);
                const lanes::Float4 lowered = v - v * x * select(use, fall[c][1], fall[c][0]) * 0.007843138f;
                const lanes::Mask rises{_mm_or_ps(_mm_and_ps(use.v, up[c][1].v), _mm_andnot_ps(use.v, up[c][0].v))};
                return select(still, v, lanes::clampedSample(select(rises, raised, lowered)));
            };
            r = channel(0, r);
            g = channel(1, g);
            b = channel(2, b);
        },
        one);
}

// colorFilterRowInLanes on eight pixels at a time, built for AVX2 (which enables no FMA), with
// the same steps in every lane. Returns how many pixels it did (all but the last width % 8).
template <int Channels>
__attribute__((target("avx2"))) int colorFilterRowAvx2(float* row, int width, const float* direct,
                                                       const float* complement, float twiceAmount, const float* table)
{
    FilterChannel k[3];
    filterChannels(direct, complement, k);
    __m256 lift[3][2], fall[3][2], up[3][2];
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 2; ++d) {
            lift[c][d] = _mm256_set1_ps(k[c].lift[d]);
            fall[c][d] = _mm256_set1_ps(k[c].fall[d]);
            up[c][d] = _mm256_castsi256_ps(_mm256_set1_epi32(k[c].up[d] ? -1 : 0));
        }
    const __m256 twice = _mm256_set1_ps(twiceAmount), white = _mm256_set1_ps(255.0f),
                 step = _mm256_set1_ps(0.007843138f), sign = _mm256_set1_ps(-0.0f);
    int done = 0;
    for (float* p = row; done + 8 <= width; done += 8, p += 8 * Channels) {
        __m256 rgb[3], a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, rgb[0], rgb[1], rgb[2], a);
        const __m256 l = _mm256_mul_ps(lanes8::lumaOf<false>(rgb[0], rgb[1], rgb[2]), _mm256_set1_ps(0.003921569f));
        const __m256 s = _mm256_mul_ps(twice, _mm256_sub_ps(lanes::curveValues8(table, l), _mm256_set1_ps(0.5f)));
        const __m256 use = _mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_GT_OQ);
        const __m256 x = _mm256_xor_ps(s, _mm256_andnot_ps(use, sign));
        const __m256 still = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_EQ_OQ);
        for (int c = 0; c < 3; ++c) {
            const __m256 v = rgb[c];
            const __m256 raised = _mm256_add_ps(
                v, _mm256_mul_ps(_mm256_mul_ps(_mm256_blendv_ps(lift[c][0], lift[c][1], use), x), _mm256_sub_ps(white, v)));
            const __m256 lowered = _mm256_sub_ps(
                v, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(v, x), _mm256_blendv_ps(fall[c][0], fall[c][1], use)), step));
            const __m256 rises = _mm256_blendv_ps(up[c][0], up[c][1], use);
            rgb[c] = _mm256_blendv_ps(lanes8::clampedSample(_mm256_blendv_ps(lowered, raised, rises)), v, still);
        }
        lanes8::storePixels<Channels>(p, rgb[0], rgb[1], rgb[2], a);
    }
    return done;
}

// colorizeRowInLanes on eight pixels at a time, built for AVX2 (which enables no FMA): every
// lane's luma, curve read, strength, products, sums and limits those of the four-lane form.
// Returns how many pixels it did (all but the last width % 8).
template <bool Balance, int Channels>
__attribute__((target("avx2"))) int colorizeRowAvx2(float* row, int width, const float* direct,
                                                    const float* complement, float twiceAmount, const float* table)
{
    __m256 towards[3], away[3];
    if constexpr (Balance) {
        for (int c = 0; c < 3; ++c)
            towards[c] = away[c] = _mm256_set1_ps(direct[c]);
    } else {
        const float mean = (direct[0] + direct[1] + direct[2]) * 0.33333334f;
        const float meanAway = (complement[0] + complement[1] + complement[2]) * 0.33333334f;
        for (int c = 0; c < 3; ++c) {
            towards[c] = _mm256_set1_ps(direct[c] - mean);
            away[c] = _mm256_set1_ps(complement[c] - meanAway);
        }
    }
    const __m256 twice = _mm256_set1_ps(twiceAmount);
    int x = 0;
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 r, g, b, a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, r, g, b, a);
        const __m256 l = _mm256_mul_ps(lanes8::lumaOf<false>(r, g, b), _mm256_set1_ps(0.003921569f));
        const __m256 s = _mm256_mul_ps(twice, _mm256_sub_ps(lanes::curveValues8(table, l), _mm256_set1_ps(0.5f)));
        __m256 k[3];
        __m256 x8 = s;
        if constexpr (Balance) {
            for (int i = 0; i < 3; ++i)
                k[i] = towards[i];
        } else {
            const __m256 use = _mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_GT_OQ);
            x8 = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), s);
            for (int i = 0; i < 3; ++i)
                k[i] = _mm256_blendv_ps(away[i], towards[i], use);
        }
        if constexpr (Balance) {
            r = lanes8::clampedSample(_mm256_add_ps(r, _mm256_mul_ps(x8, k[0])));
            g = lanes8::clampedSample(_mm256_add_ps(g, _mm256_mul_ps(x8, k[1])));
            b = lanes8::clampedSample(_mm256_add_ps(b, _mm256_mul_ps(x8, k[2])));
        } else {
            r = lanes8::clampedSample(_mm256_add_ps(r, _mm256_mul_ps(k[0], x8)));
            g = lanes8::clampedSample(_mm256_add_ps(g, _mm256_mul_ps(k[1], x8)));
            b = lanes8::clampedSample(_mm256_add_ps(b, _mm256_mul_ps(k[2], x8)));
        }
        lanes8::storePixels<Channels>(p, r, g, b, a);
    }
    return x;
}

// The eight-lane row of a method that has one (Colorize, Color Balance, Color Filter).
template <int Method, int Channels>
int methodRowAvx2(float* row, int width, const float* direct, const float* complement, float twiceAmount,
                  const float* table)
{
    if constexpr (Method == ColorMethodColorFilter)
        return colorFilterRowAvx2<Channels>(row, width, direct, complement, twiceAmount, table);
    else
        return colorizeRowAvx2<Method == ColorMethodColorBalance, Channels>(row, width, direct, complement,
                                                                              twiceAmount, table);
}

template <int Method>
int colorizeRowWide(float* row, int width, int channels, const float* direct, const float* complement,
                    float twiceAmount, const float* table)
{
    if (channels == 3)
        return methodRowAvx2<Method, 3>(row, width, direct, complement, twiceAmount, table);
    if (channels == 4)
        return methodRowAvx2<Method, 4>(row, width, direct, complement, twiceAmount, table);
    return 0;
}

// The lanes of a method: eight pixels at a time where the processor can, then four; the
// pixels the lanes leave over go one by one through pixel.
template <int Method, typename Pixel>
void methodRowInLanes(float* row, int width, int channels, const float* direct, const float* complement,
                      float twiceAmount, const Curve& region, bool wide, Pixel&& pixel)
{
    int done = 0;
    if (wide && region.table.count == Curve::kTableSize)
        done = colorizeRowWide<Method>(row, width, channels, direct, complement, twiceAmount, region.table.items);
    float* from = row + size_t(done) * size_t(channels);
    const auto rest = [&](float* p) { pixel(p, int((p - row) / channels)); };
    if constexpr (Method == ColorMethodColorFilter)
        colorFilterRowInLanes(from, width - done, channels, direct, complement, twiceAmount, region, rest);
    else
        colorizeRowInLanes<Method == ColorMethodColorBalance>(from, width - done, channels, direct, complement,
                                                               twiceAmount, region, rest);
}

template <typename T>
void colorizeRow(int y, const ColorRGBA& colour, ImageBuffer<T>& image, float amount, const Curve& region,
                 const ImageModSelector* mask, const RenderGeometry* geometry, int method, bool wide)
{
    const float direct[3] = {colour.r, colour.g, colour.b};
    const float complement[3] = {255.0f - colour.r, 255.0f - colour.g, 255.0f - colour.b};
    const int channels = image.fPixelWidth;
    const float twiceAmount = 2.0f * amount;
    T* row = image.row(y);
    const auto pixel = [&](T* p, int x) {
        float s = strengthAt(pixelLuma(p, channels), twiceAmount, region);
        if (mask)
            s *= tone::maskValue(mask, image, x, y, geometry);
        const bool useColour = s > 0.0f || method == ColorMethodColorBalance;
        if constexpr (std::is_same_v<T, uint8_t>)
            applyColorMethod8(image, p, useColour ? direct : complement, useColour ? s : -s, method);
        else
            applyColorMethodF(image, p, useColour ? direct : complement, useColour ? s : -s, method);
    };
    if constexpr (std::is_same_v<T, float>) {
        if (!mask && channels >= 3) {
            switch (method) {
            case ColorMethodColorize:
                methodRowInLanes<ColorMethodColorize>(row, image.width, channels, direct, complement, twiceAmount,
                                                      region, wide, pixel);
                return;
            case ColorMethodColorBalance:
                methodRowInLanes<ColorMethodColorBalance>(row, image.width, channels, direct, complement,
                                                          twiceAmount, region, wide, pixel);
                return;
            case ColorMethodColorFilter:
                // overlayColor works on the image's colour channels, which must be the three.
                if (image.colorChannels == 3) {
                    methodRowInLanes<ColorMethodColorFilter>(row, image.width, channels, direct, complement,
                                                             twiceAmount, region, wide, pixel);
                    return;
                }
                break;
            default:
                break;
            }
        }
    }
    T* p = row;
    for (int x = 0; x < image.width; ++x, p += channels)
        pixel(p, x);
}

template <typename T>
std::unique_ptr<StageRows<T>> prepareColorize(const ImageMod& mod, const ImageBuffer<T>& image,
                                              const ApplyContext* context)
{
    const Curve* region = tone::curveValue(mod, 0);
    ColorRGBA colour;
    if (!region || !colorfx::colourValue(mod, 1, colour) || !image.data || image.fPixelWidth < 1)
        return nullptr;
    const float amount = tone::floatValue(mod, 2);
    if (amount == 0.0f)
        return nullptr;
    const int method = tone::choiceIndex(mod, 3);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const bool wide = lanes8::avx2Chosen();
    // The rows hold their own copy of the curve: they may outlive the effect.
    return tone::blockRows<T>([=, curve = *region](ImageBuffer<T>& im, int first, int last) {
        for (int y = first; y < last; ++y) {
            if constexpr (std::is_same_v<T, uint8_t>)
                ImageModColorizeCurve::colorizeRow8(y, colour, im, amount, curve, mask, geometry, method);
            else
                ImageModColorizeCurve::colorizeRowFloat(y, colour, im, amount, curve, mask, geometry, method, wide);
        }
    });
}

} // namespace

void ImageModColorizeCurve::colorizeRow8(int y, const ColorRGBA& colour, ByteImage& image, float amount,
                                         const Curve& region, const ImageModSelector* mask,
                                         const RenderGeometry* geometry, int method)
{
    colorizeRow(y, colour, image, amount, region, mask, geometry, method, false);
}

void ImageModColorizeCurve::colorizeRowFloat(int y, const ColorRGBA& colour, FloatImage& image, float amount,
                                             const Curve& region, const ImageModSelector* mask,
                                             const RenderGeometry* geometry, int method, bool wide)
{
    colorizeRow(y, colour, image, amount, region, mask, geometry, method, wide);
}

std::unique_ptr<StageRows<float>> ImageModColorizeCurve::prepareRows(const FloatImage& image, const ApplyContext* context) const
{
    return prepareColorize(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModColorizeCurve::prepareRows(const ByteImage& image, const ApplyContext* context) const
{
    return prepareColorize(*this, image, context);
}

void ImageModColorizeCurve::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModColorizeCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
