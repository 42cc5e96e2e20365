#include "mods/tone_color/ImageModSaturation.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/FloatLanes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"
#include "mods/tone_color/StageRows.h"
#include "mods/tone_color/ToneKernels.h"

ImageModSaturation::ImageModSaturation(float amount, int version)
    : ImageMod(GrowString("Saturation"), GrowString(""))
{
    description = GrowString("Adjust color intensity.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    tone::addFloatKeys(*this, a, "0 0 1.5 1.5 0", 3.0);
    this->version = version;
}

ImageMod* ImageModSaturation::createInstance() const { return new ImageModSaturation(1.0f, 2); }

namespace {

// The saturation factor of a strength: capped just below 2, and above 1 turned into
// 1 / (2 - s), so the steps above neutral grow without end toward the cap.
inline float factorOf(float s)
{
    s = std::min(s, 1.99999f);
    if (s > 1.0f)
        s = 1.0f / (2.0f - s);
    return s;
}

template <typename T>
std::unique_ptr<StageRows<T>> prepareSaturation(const ImageMod& mod, const ImageBuffer<T>& image,
                                                const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    if (a == 1.0f || !image.data)
        return nullptr;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    // Root-mean-square luminance needs three colour samples; a grey image keeps the
    // linear form, whose luma is its single sample.
    const bool rms = mod.version == 2 && image.colorChannels >= 3;
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        const int channels = im.fPixelWidth;
        const int colour = im.colorChannels;
        for (int y = first; y < last; ++y) {
            T* p = im.row(y);
            for (int x = 0; x < im.width; ++x, p += channels) {
                const float s = factorOf(mask ? 1.0f + (a - 1.0f) * tone::maskValue(mask, im, x, y, geometry) : a);
                if (rms) {
                    // The squares would count a sample below 0 as bright: the luma reads the
                    // samples held to 0..255, the range its results are clamped to anyway.
                    const double r = clampSample(p[0]), g = clampSample(p[1]), b = clampSample(p[2]);
                    const float l = static_cast<float>(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
                    for (int c = 0; c < 3; ++c)
                        storeSample(p[c], clampSample(l + (static_cast<float>(p[c]) - l) * s));
                } else {
                    const float l = pixelLuma(p, channels);
                    for (int c = 0; c < colour; ++c)
                        storeSample(p[c], clampSample(static_cast<float>(p[c]) * s + l * (1.0f - s)));
                }
            }
        }
    });
}

// Float rows of three or four channels run in short runs of pixels held channel by channel,
// four pixels at a time: the luma in double two lanes at a time (the same products and sums
// in the same order, a square root correctly rounded as the scalar one is), the mix in
// float. No fused multiply-add and no reordering, so the bits are those of the pixel loop
// above; a row runs at memory speed instead of waiting on one square root after another.
constexpr int kRun = 64;

using lanes::Float4;


// The saturation step on four pixels held channel by channel, each lane with its factor.
template <bool Rms>
inline void saturateLanes(Float4& red, Float4& green, Float4& blue, Float4 f)
{
    if constexpr (Rms) {
        const Float4 l = lanes::lumaOf<true>(lanes::clampedSample(red), lanes::clampedSample(green), lanes::clampedSample(blue));
        red = lanes::clampedSample(l + (red - l) * f);
        green = lanes::clampedSample(l + (green - l) * f);
        blue = lanes::clampedSample(l + (blue - l) * f);
    } else {
        const Float4 l = lanes::lumaOf<false>(red, green, blue);
        const Float4 rest = l * (Float4(1.0f) - f);
        red = lanes::clampedSample(red * f + rest);
        green = lanes::clampedSample(green * f + rest);
        blue = lanes::clampedSample(blue * f + rest);
    }
}

// saturateLanes on eight pixels.
template <bool Rms>
__attribute__((target("avx2"), always_inline)) inline void saturateLanes8(__m256& red, __m256& green, __m256& blue,
                                                                         __m256 f)
{
    if constexpr (Rms) {
        const __m256 l = lanes8::lumaOf<true>(lanes8::clampedSample(red), lanes8::clampedSample(green),
                                              lanes8::clampedSample(blue));
        red = lanes8::clampedSample(_mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(red, l), f)));
        green = lanes8::clampedSample(_mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(green, l), f)));
        blue = lanes8::clampedSample(_mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(blue, l), f)));
    } else {
        const __m256 l = lanes8::lumaOf<false>(red, green, blue);
        const __m256 rest = _mm256_mul_ps(l, _mm256_sub_ps(_mm256_set1_ps(1.0f), f));
        red = lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(red, f), rest));
        green = lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(green, f), rest));
        blue = lanes8::clampedSample(_mm256_add_ps(_mm256_mul_ps(blue, f), rest));
    }
}

// The unmasked rows of three or four channels, eight pixels at a time; returns the pixels
// done (the rest go through the four-lane walk).
template <bool Rms>
__attribute__((target("avx2"))) int saturateRowAvx2(float* row, int width, int channels, float factor)
{
    const __m256 f = _mm256_set1_ps(factor);
    int x = 0;
    if (channels == 3) {
        for (; x + 8 <= width; x += 8, row += 24) {
            __m256 r, g, b;
            lanes8::load3(row, r, g, b);
            saturateLanes8<Rms>(r, g, b, f);
            lanes8::store3(row, r, g, b);
        }
    } else if (channels == 4) {
        for (; x + 8 <= width; x += 8, row += 32) {
            __m256 r, g, b, alpha;
            lanes8::load4(row, r, g, b, alpha);
            saturateLanes8<Rms>(r, g, b, f);
            lanes8::store4(row, r, g, b, alpha);
        }
    }
    return x;
}

template <bool Rms>
void saturateFloatRow(FloatImage& image, int y, float a, const ImageModSelector* mask, const RenderGeometry* geometry,
                      bool avx2)
{
    const int channels = image.fPixelWidth;
    const float unmasked = factorOf(a);
    float* row = image.row(y);
    if (!mask && avx2) {
        const Float4 f(unmasked);
        const int done = saturateRowAvx2<Rms>(row, image.width, channels, unmasked);
        tone::colourInLanes(row + size_t(done) * size_t(channels), image.width - done, channels,
                            [&](Float4& r, Float4& g, Float4& b) { saturateLanes<Rms>(r, g, b, f); });
        return;
    }
    if (!mask) {
        // One factor for every pixel: four whole pixels at a time, the one to three left over
        // through the same lanes.
        const Float4 f(unmasked);
        tone::colourInLanes(row, image.width, channels,
                            [&](Float4& r, Float4& g, Float4& b) { saturateLanes<Rms>(r, g, b, f); });
        return;
    }
    alignas(16) float r[kRun], g[kRun], b[kRun], s[kRun];
    for (int x0 = 0; x0 < image.width; x0 += kRun) {
        const int count = std::min(kRun, image.width - x0);
        float* px = row + size_t(x0) * size_t(channels);
        const float* in = px;
        for (int i = 0; i < count; ++i, in += channels) {
            r[i] = in[0];
            g[i] = in[1];
            b[i] = in[2];
        }
        for (int i = 0; i < count; ++i)
            s[i] = factorOf(1.0f + (a - 1.0f) * tone::maskValue(mask, image, x0 + i, y, geometry));
        // The lanes past the last pixel of a short run hold zeros and are not written back.
        for (int i = count; i < kRun; ++i)
            r[i] = g[i] = b[i] = s[i] = 0.0f;
        for (int i = 0; i < count; i += 4) {
            Float4 red = Float4::load(r + i), green = Float4::load(g + i), blue = Float4::load(b + i);
            saturateLanes<Rms>(red, green, blue, Float4::load(s + i));
            red.store(r + i);
            green.store(g + i);
            blue.store(b + i);
        }
        for (int i = 0; i < count; ++i, px += channels) {
            px[0] = r[i];
            px[1] = g[i];
            px[2] = b[i];
        }
    }
}

} // namespace

std::unique_ptr<StageRows<uint8_t>> ImageModSaturation::prepareRows(const ByteImage& image,
                                                                    const ApplyContext* context) const
{
    return prepareSaturation(*this, image, context);
}

std::unique_ptr<StageRows<float>> ImageModSaturation::prepareRows(const FloatImage& image,
                                                                  const ApplyContext* context) const
{
    const float a = tone::floatValue(*this, 0);
    if (image.colorChannels < 3 || a == 1.0f || !image.data)
        return prepareSaturation(*this, image, context);
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const bool avx2 = lanes8::avx2Chosen();
    const auto rows = [=](auto rms) {
        return tone::blockRows<float>([=](FloatImage& im, int first, int last) {
            for (int y = first; y < last; ++y)
                saturateFloatRow<decltype(rms)::value>(im, y, a, mask, geometry, avx2);
        });
    };
    return version == 2 ? rows(std::true_type()) : rows(std::false_type());
}

void ImageModSaturation::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModSaturation::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
