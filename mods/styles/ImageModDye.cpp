#include "mods/styles/ImageModDye.h"

#include <algorithm>
#include <cmath>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModDye::ImageModDye(int version, float amount, const ColorRGBA& color)
    : ImageMod(GrowString("Dye"), GrowString("Dye"))
{
    description = GrowString("Dye the image with the selected color, preserving detail. Compare this result with "
                             "Color Filter and Tint.");
    legacy::addAmountAndColour(*this, amount, color);
    this->version = version;
}

ImageMod* ImageModDye::createInstance() const
{
    return new ImageModDye(version, 0.0f, ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
}

ImageModDye::HsvDye::HsvDye(const float colour[3], float amount)
    : colour{colour[0], colour[1], colour[2]}, amount(amount)
{
    const ColorRGBA c(colour[0], colour[1], colour[2], 255.0f);
    float hue, saturation;
    c.toHSV(hue, saturation, value);
    grey = saturation == 0.0f;
    // The HSV sector of the colour's hue, as the conversion back to RGB finds it: the three
    // results are the new value itself or one of (1 - s), (1 - f s), (1 - (1 - f) s) times it.
    const float h6 = hue * 0.016666668f;
    const float fl = std::floor(h6);
    const int i = (fl >= 0.0f && fl <= 6.0f) ? static_cast<int>(fl) : 5;
    const float f = i == 6 ? 0.0f : h6 - fl;
    const float p = 1.0f - saturation;
    const float q = 1.0f - f * saturation;
    const float t = 1.0f - (1.0f - f) * saturation;
    // Per sector: 0 the value itself, 1 p, 2 q, 3 t.
    static const int kRows[7][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}, {0, 3, 1}};
    const float factors[4] = {1.0f, p, q, t};
    for (int k = 0; k < 3; ++k) {
        const int which = kRows[i][k];
        plain[k] = which == 0;
        factor[k] = factors[which];
    }
    for (int level = 0; level < 256; ++level) {
        float unit[3];
        unitTint(static_cast<float>(level / 255.0) * value, unit);
        for (int k = 0; k < 3; ++k)
            tint8[level][k] = toSample8(unit[k] * 255.0f);
    }
}

// The colour at HSV value v on 0..1: v on every channel for a grey colour, else black at a
// value of 0 (of either sign).
inline void ImageModDye::HsvDye::unitTint(float v, float out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = grey ? v : (v == 0.0f ? 0.0f : (plain[k] ? v : factor[k] * v));
}

void ImageModDye::HsvDye::apply(const FloatImage& image, float* pixel) const
{
    // A grey or grey+alpha pixel lends its first sample to the value.
    const int n = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    // Only a sample that is not a finite number makes a result that is not one, and which
    // not-a-number it is depends on the order the compiled sums take their terms in: such a
    // pixel goes the whole way.
    if (!(std::isfinite(pixel[0]) && (n < 2 || std::isfinite(pixel[1])) && (n < 3 || std::isfinite(pixel[2])))) {
        colorizePixelF(image, pixel, colour, amount);
        return;
    }
    const float r = pixel[0] * 0.003921569f;
    const float g = (n == 3 ? pixel[1] : pixel[0]) * 0.003921569f;
    const float b = (n == 3 ? pixel[2] : pixel[0]) * 0.003921569f;
    float unit[3];
    unitTint(std::max(r, std::max(g, b)) * value, unit);
    for (int k = 0; k < n; ++k)
        pixel[k] = pixel[k] * (1.0f - amount) + unit[k] * 255.0f * amount;
}

void ImageModDye::HsvDye::applyRows(FloatImage& image, int first, int last) const
{
    const int channels = image.fPixelWidth;
    if (channels < 3) {
        for (int y = first; y < last; ++y) {
            float* p = image.row(y);
            for (int x = 0; x < image.width; ++x, p += channels)
                apply(image, p);
        }
        return;
    }
    using lanes::Float4;
    const Float4 keep(1.0f - amount), share(amount), scale(0.003921569f), zero(0.0f);
    for (int y = first; y < last; ++y)
        tone::finiteColourInLanes(
            image.row(y), image.width, channels,
            [&](Float4& r, Float4& g, Float4& b) {
                const Float4 v = lanes::stdMax(r * scale, lanes::stdMax(g * scale, b * scale)) * Float4(value);
                const Float4 black = lanes::select(v == 0.0f, zero, v);
                const auto dyed = [&](Float4 c, int k) {
                    const Float4 unit =
                        grey ? v : (plain[k] ? black : lanes::select(v == 0.0f, zero, Float4(factor[k]) * v));
                    return c * keep + unit * Float4(255.0f) * share;
                };
                r = dyed(r, 0);
                g = dyed(g, 1);
                b = dyed(b, 2);
            },
            [&](float* p) { apply(image, p); });
}

void ImageModDye::HsvDye::apply(const ByteImage& image, uint8_t* pixel) const
{
    const int n = image.fPixelWidth < 3 ? image.fPixelWidth : 3;
    const uint8_t top = n == 3 ? std::max(pixel[0], std::max(pixel[1], pixel[2])) : pixel[0];
    const uint8_t* tint = tint8[top];
    for (int k = 0; k < n; ++k)
        pixel[k] = toSample8(static_cast<float>(pixel[k]) * (1.0f - amount) + static_cast<float>(tint[k]) * amount);
}

namespace {

using lanes::Float4;
using lanes::Mask;
using lanes::select;

// Version 1's dye of one pixel: the colour's hue, its saturation fading toward white as the
// pixel's luminance times the colour's value rises, at that value, drawn in by the Amount.
struct LumaDye {
    float hue, saturation, value, amount;
    int channels; // colour channels of the image

    template <typename T>
    void apply(const ImageBuffer<T>& image, T* p) const
    {
        const float t = legacy::unitFor<T>(pixelLuma(p, image.fPixelWidth)) * value;
        ColorRGBA dye;
        dye.setHSV(hue, (1.0f - t) * saturation, t);
        const float d[3] = {dye.r, dye.g, dye.b};
        for (int k = 0; k < channels; ++k)
            storeSample(p[k], static_cast<float>(p[k]) * (1.0f - amount) + d[k] * amount);
    }
};

// LumaDye on float rows of three colour channels, four pixels at a time. The hue is the same
// for every pixel, so the sector of the conversion back to RGB and its fraction are found once,
// as ColorRGBA::setHSV finds them for a hue in 0..360; per pixel the lanes take setHSV's
// products in its order.
class LumaDyeRows {
public:
    explicit LumaDyeRows(const LumaDye& dye) : dye(dye)
    {
        const float x = dye.hue * 0.016666668f;
        const float i = std::floor(x);
        fraction = x - i;
        const int sector = (i >= 0.0f && i <= 5.0f) ? int(i) : 5;
        // Per sector, each channel takes 0 the value, 1 t, 2 p or 3 q (ColorRGBA::setHSV).
        static const int kTakes[6][3] = {{0, 1, 2}, {3, 0, 2}, {2, 0, 1}, {2, 3, 0}, {1, 2, 0}, {0, 2, 3}};
        for (int k = 0; k < 3; ++k)
            takes[k] = kTakes[sector][k];
    }

    // Whether a hue is one setHSV takes as it stands.
    static bool handles(float hue) { return hue >= 0.0f && hue < 360.0f; }

    void run(FloatImage& image, int first, int last) const
    {
        const int channels = image.fPixelWidth;
        const Float4 keep(1.0f - dye.amount), amount(dye.amount), one(1.0f);
        for (int y = first; y < last; ++y) {
            float* row = image.row(y);
            const int done = avx2 ? eightOfSector(image, row) : 0;
            tone::finiteColourInLanes(
                row + size_t(done) * size_t(channels), image.width - done, channels,
                [&](Float4& r, Float4& g, Float4& b) {
                    const Float4 v = lanes::lumaOf<false>(r, g, b) / Float4(255.0f) * Float4(dye.value);
                    const Float4 s = (one - v) * Float4(dye.saturation);
                    const Mask grey = s == 0.0f;
                    const Float4 f(fraction);
                    const Float4 choices[4] = {v, (one - (one - f) * s) * v, (one - s) * v, (one - f * s) * v};
                    const auto mixed = [&](Float4 c, int k) {
                        const Float4 d = select(grey, v, choices[takes[k]]) * Float4(255.0f);
                        return c * keep + d * amount;
                    };
                    r = mixed(r, 0);
                    g = mixed(g, 1);
                    b = mixed(b, 2);
                },
                [&](float* p) { dye.apply(image, p); });
        }
    }

private:
    LumaDye dye;
    float fraction;
    int takes[3];
    bool avx2 = lanes8::avx2Chosen();

    // A channel's share of the value in the hue's sector: 0 the value, 1 t, 2 p, 3 q.
    __attribute__((target("avx2"), always_inline)) static inline __m256 choiceOf(int which, __m256 v, __m256 s,
                                                                              __m256 f, __m256 one)
    {
        switch (which) {
        case 0:
            return v;
        case 1:
            return _mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(one, f), s)), v);
        case 2:
            return _mm256_mul_ps(_mm256_sub_ps(one, s), v);
        default:
            return _mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(f, s)), v);
        }
    }

    // The sample drawn toward its channel of the dye (the value itself where the dye is grey).
    __attribute__((target("avx2"), always_inline)) static inline __m256 mixed(__m256 c, __m256 choice, __m256 v,
                                                                           __m256 grey, __m256 keep, __m256 amount)
    {
        const __m256 d = _mm256_mul_ps(_mm256_blendv_ps(choice, v, grey), _mm256_set1_ps(255.0f));
        return _mm256_add_ps(_mm256_mul_ps(c, keep), _mm256_mul_ps(d, amount));
    }

    // The dye of eight finite pixels held channel by channel, in the four-lane walk's steps.
    template <int Take0, int Take1, int Take2>
    __attribute__((target("avx2"), always_inline)) static inline void dyeEight(__m256& r, __m256& g, __m256& b,
                                                                            __m256 keep, __m256 amount, __m256 one,
                                                                            __m256 f, __m256 level, __m256 value,
                                                                            __m256 saturation)
    {
        const __m256 v = _mm256_mul_ps(_mm256_div_ps(lanes8::lumaOf<false>(r, g, b), level), value);
        const __m256 s = _mm256_mul_ps(_mm256_sub_ps(one, v), saturation);
        const __m256 grey = _mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_EQ_OQ);
        r = mixed(r, choiceOf(Take0, v, s, f, one), v, grey, keep, amount);
        g = mixed(g, choiceOf(Take1, v, s, f, one), v, grey, keep, amount);
        b = mixed(b, choiceOf(Take2, v, s, f, one), v, grey, keep, amount);
    }

    // eightAtATime for the hue's sector, each channel's share fixed in the code.
    int eightOfSector(const FloatImage& image, float* row) const
    {
        switch (takes[0] * 16 + takes[1] * 4 + takes[2]) {
        case 0 * 16 + 1 * 4 + 2:
            return eightAtATime<0, 1, 2>(image, row);
        case 3 * 16 + 0 * 4 + 2:
            return eightAtATime<3, 0, 2>(image, row);
        case 2 * 16 + 0 * 4 + 1:
            return eightAtATime<2, 0, 1>(image, row);
        case 2 * 16 + 3 * 4 + 0:
            return eightAtATime<2, 3, 0>(image, row);
        case 1 * 16 + 2 * 4 + 0:
            return eightAtATime<1, 2, 0>(image, row);
        default:
            return eightAtATime<0, 2, 3>(image, row);
        }
    }

    // The same steps on eight pixels at a time of a row of three or four channels: the
    // pixels done. Eight pixels with a sample that is not a finite number go through
    // LumaDye::apply, as four do in the four-lane walk.
    template <int Take0, int Take1, int Take2>
    __attribute__((target("avx2"))) int eightAtATime(const FloatImage& image, float* row) const
    {
        const int channels = image.fPixelWidth;
        if (channels != 3 && channels != 4)
            return 0;
        const __m256 keep = _mm256_set1_ps(1.0f - dye.amount), amount = _mm256_set1_ps(dye.amount);
        const __m256 one = _mm256_set1_ps(1.0f), f = _mm256_set1_ps(fraction), level = _mm256_set1_ps(255.0f);
        const __m256 value = _mm256_set1_ps(dye.value), saturation = _mm256_set1_ps(dye.saturation);
        const int width = image.width;
        const int step = 8 * channels;
        int x = 0;
        // Sixteen at a time where both eights are finite, for two chains of steps at once.
        for (float* p = row; x + 16 <= width; x += 16, p += 2 * step) {
            __m256 r0, g0, b0, a0, r1, g1, b1, a1;
            if (channels == 3) {
                lanes8::load3(p, r0, g0, b0);
                lanes8::load3(p + step, r1, g1, b1);
            } else {
                lanes8::load4(p, r0, g0, b0, a0);
                lanes8::load4(p + step, r1, g1, b1, a1);
            }
            if (!lanes8::allFinite(r0, g0, b0) || !lanes8::allFinite(r1, g1, b1))
                break;
            dyeEight<Take0, Take1, Take2>(r0, g0, b0, keep, amount, one, f, level, value, saturation);
            dyeEight<Take0, Take1, Take2>(r1, g1, b1, keep, amount, one, f, level, value, saturation);
            if (channels == 3) {
                lanes8::store3(p, r0, g0, b0);
                lanes8::store3(p + step, r1, g1, b1);
            } else {
                lanes8::store4(p, r0, g0, b0, a0);
                lanes8::store4(p + step, r1, g1, b1, a1);
            }
        }
        for (float* p = row + size_t(x) * size_t(channels); x + 8 <= width; x += 8, p += step) {
            __m256 r, g, b, alpha;
            if (channels == 3)
                lanes8::load3(p, r, g, b);
            else
                lanes8::load4(p, r, g, b, alpha);
            if (!lanes8::allFinite(r, g, b)) {
                for (int k = 0; k < 8; ++k)
                    dye.apply(image, p + k * channels);
                continue;
            }
            dyeEight<Take0, Take1, Take2>(r, g, b, keep, amount, one, f, level, value, saturation);
            if (channels == 3)
                lanes8::store3(p, r, g, b);
            else
                lanes8::store4(p, r, g, b, alpha);
        }
        return x;
    }
};

// The mask is not consulted.
template <typename T>
std::unique_ptr<StageRows<T>> prepareDye(const ImageMod& mod, const ImageBuffer<T>& image)
{
    float a;
    ColorRGBA c;
    if (!legacy::amountAndColour(mod, a, c) || !image.data)
        return nullptr;
    const float colour[3] = {c.r, c.g, c.b};
    if (mod.version == 2) {
        const ImageModDye::HsvDye dye(colour, a);
        if constexpr (std::is_same_v<T, float>)
            return tone::blockRows<T>([dye](FloatImage& im, int first, int last) { dye.applyRows(im, first, last); });
        return tone::pixelRows<T>([dye](ImageBuffer<T>& im, T* p, int, int) { dye.apply(im, p); });
    }
    // Darker pixels take the colour's saturation, brighter ones fade toward white.
    LumaDye dye;
    c.toHSV(dye.hue, dye.saturation, dye.value);
    dye.amount = a;
    dye.channels = image.colorChannels;
    if constexpr (std::is_same_v<T, float>) {
        if (image.colorChannels == 3 && image.fPixelWidth >= 3 && LumaDyeRows::handles(dye.hue))
            return tone::blockRows<T>(
                [rows = LumaDyeRows(dye)](FloatImage& im, int first, int last) { rows.run(im, first, last); });
    }
    return tone::pixelRows<T>([dye](ImageBuffer<T>& im, T* p, int, int) { dye.apply(im, p); });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModDye::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareDye(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModDye::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareDye(*this, image);
}

void ImageModDye::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModDye::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
