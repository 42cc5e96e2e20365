#include "mods/tone_color/ImageModSplitTone.h"

#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModSplitTone::ImageModSplitTone(float amount, ColorRGBA dark, ColorRGBA light)
    : ImageMod(GrowString("Split Tone"), GrowString(""))
{
    description = GrowString("Create a two-toned image by selecting the lightest and darkest colors.");
    ModParameter* amountEntry = addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter* darkEntry = addParameter(colorfx::colourEntry("Dark Color", dark));
    ModParameter* lightEntry = addParameter(colorfx::colourEntry("Light Color", light));
    colorMethodEntry = addParameter(colorfx::methodEntry(ColorMethodTint));
    tone::addFloatKeys(*this, amountEntry, "1", 1.0);
    colorfx::addColourKeys(*this, darkEntry, "0 1 .25 1 360 1 .25 1", 2.787);
    colorfx::addColourKeys(*this, lightEntry, "360 .2 1 1 0 .2 1 1", 3.155);
}

ImageMod* ImageModSplitTone::createInstance() const
{
    return new ImageModSplitTone(1.0f, ColorRGBA(0.0f, 24.415525f, 101.20623f, 255.0f),
                                 ColorRGBA(255.0f, 220.66708f, 107.36842f, 255.0f));
}

namespace {

using lanes::Float4;

// The tone of one pixel put in with strength s: the mix of the two colours by the pixel's
// luminance.
template <typename T>
inline void tonePixel(const ImageBuffer<T>& image, T* p, float s, const ColorRGBA& light, const ColorRGBA& dark,
                      int method)
{
    const float l = pixelLuma(p, image.fPixelWidth) * 0.003921569f;
    const float tone[3] = {l * light.r + (1.0f - l) * dark.r, l * light.g + (1.0f - l) * dark.g,
                           l * light.b + (1.0f - l) * dark.b};
    if constexpr (std::is_same_v<T, uint8_t>)
        applyColorMethod8(image, p, tone, s, method);
    else
        applyColorMethodF(image, p, tone, s, method);
}

template <typename T>
void toneRow(int y, ImageBuffer<T>& image, float amount, const ImageModSelector* mask, const RenderGeometry* geometry,
             const ColorRGBA& light, const ColorRGBA& dark, int method)
{
    const int channels = image.fPixelWidth;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels)
        tonePixel(image, p, mask ? tone::maskValue(mask, image, x, y, geometry) * amount : amount, light, dark, method);
}

// The pixels of a float row of three or more channels from `from` through the Tint method at
// strength s, four at a time with the products and sums of tonePixel in their order.
void tintFloatPixels(FloatImage& image, float* from, int width, float s, const ColorRGBA& light,
                     const ColorRGBA& dark)
{
    const Float4 strength(s), rest(1.0f - s);
    tone::finiteColourInLanes(
        from, width, image.fPixelWidth,
        [&](Float4& r, Float4& g, Float4& b) {
            const Float4 l = lanes::lumaOf<false>(r, g, b) * Float4(0.003921569f);
            const Float4 darkShare = Float4(1.0f) - l;
            const auto tinted = [&](Float4 c, float lightC, float darkC) {
                const Float4 tone = l * Float4(lightC) + darkShare * Float4(darkC);
                return strength * tone + rest * c;
            };
            r = tinted(r, light.r, dark.r);
            g = tinted(g, light.g, dark.g);
            b = tinted(b, light.b, dark.b);
        },
        [&](float* p) { tonePixel(image, p, s, light, dark, ColorMethodTint); });
}

// The same eight pixels at a time, built for AVX2 (which enables no FMA): each lane's luma,
// products and sums those of the four-lane form. Eight pixels with a sample that is not a
// finite number go through the four-lane form, which takes such pixels one by one. Returns how
// many pixels it did (all but the last width % 8).
template <int Channels>
__attribute__((target("avx2"))) int tintFloatRowAvx2(FloatImage& image, float* row, int width, float s,
                                                     const ColorRGBA& light, const ColorRGBA& dark)
{
    const __m256 strength = _mm256_set1_ps(s), rest = _mm256_set1_ps(1.0f - s);
    const float lights[3] = {light.r, light.g, light.b}, darks[3] = {dark.r, dark.g, dark.b};
    int x = 0;
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 c[3], a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, c[0], c[1], c[2], a);
        if (!lanes8::allFinite(c[0], c[1], c[2])) {
            tintFloatPixels(image, p, 8, s, light, dark);
            continue;
        }
        const __m256 l = _mm256_mul_ps(lanes8::lumaOf<false>(c[0], c[1], c[2]), _mm256_set1_ps(0.003921569f));
        const __m256 darkShare = _mm256_sub_ps(_mm256_set1_ps(1.0f), l);
        for (int k = 0; k < 3; ++k) {
            const __m256 tone = _mm256_add_ps(_mm256_mul_ps(l, _mm256_set1_ps(lights[k])),
                                              _mm256_mul_ps(darkShare, _mm256_set1_ps(darks[k])));
            c[k] = _mm256_add_ps(_mm256_mul_ps(strength, tone), _mm256_mul_ps(rest, c[k]));
        }
        lanes8::storePixels<Channels>(p, c[0], c[1], c[2], a);
    }
    return x;
}

// A float row of three or more channels through the Tint method at strength s: eight pixels at
// a time where the processor can, then four.
void tintFloatRow(FloatImage& image, int y, float s, const ColorRGBA& light, const ColorRGBA& dark)
{
    float* row = image.row(y);
    const int channels = image.fPixelWidth;
    int done = 0;
    if (lanes8::avx2Chosen() && channels == 3)
        done = tintFloatRowAvx2<3>(image, row, image.width, s, light, dark);
    else if (lanes8::avx2Chosen() && channels == 4)
        done = tintFloatRowAvx2<4>(image, row, image.width, s, light, dark);
    tintFloatPixels(image, row + size_t(done) * size_t(channels), image.width - done, s, light, dark);
}

// Null when the render leaves the image alone. With a mask, each pixel's strength is the
// Amount times the mask's there.
template <typename T>
std::unique_ptr<StageRows<T>> prepareTone(const ImageModSplitTone& mod, const ImageBuffer<T>& image,
                                          const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, 0))
        return nullptr;
    const float amount = tone::floatValue(mod, 0);
    ColorRGBA dark, light;
    if (amount == 0.0f || !colorfx::colourValue(mod, 1, dark) || !colorfx::colourValue(mod, 2, light) ||
        !image.data || image.fPixelWidth < 1)
        return nullptr;
    const ImageModVariableDataChoice* choice = mod.colorMethodEntry ? mod.colorMethodEntry->asChoice() : nullptr;
    const int method = choice ? choice->selectedIndex : 0;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    if constexpr (std::is_same_v<T, float>) {
        if (method == ColorMethodTint && !mask && image.fPixelWidth >= 3)
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                for (int y = first; y < last; ++y)
                    tintFloatRow(im, y, amount, light, dark);
            });
    }
    return tone::blockRows<T>([=](ImageBuffer<T>& im, int first, int last) {
        for (int y = first; y < last; ++y)
            toneRow(y, im, amount, mask, geometry, light, dark, method);
    });
}

} // namespace

void ImageModSplitTone::toneRow8(int y, ByteImage& image, float amount, const ImageModSelector* mask,
                                 const RenderGeometry* geometry, const ColorRGBA& light, const ColorRGBA& dark,
                                 int method)
{
    toneRow(y, image, amount, mask, geometry, light, dark, method);
}

void ImageModSplitTone::toneRowFloat(int y, FloatImage& image, float amount, const ImageModSelector* mask,
                                     const RenderGeometry* geometry, const ColorRGBA& light, const ColorRGBA& dark,
                                     int method)
{
    toneRow(y, image, amount, mask, geometry, light, dark, method);
}

std::unique_ptr<StageRows<float>> ImageModSplitTone::prepareRows(const FloatImage& image,
                                                                 const ApplyContext* context) const
{
    return prepareTone(*this, image, context);
}

std::unique_ptr<StageRows<uint8_t>> ImageModSplitTone::prepareRows(const ByteImage& image,
                                                                   const ApplyContext* context) const
{
    return prepareTone(*this, image, context);
}

void ImageModSplitTone::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModSplitTone::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
