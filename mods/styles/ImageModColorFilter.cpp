/*
 * Pulls each colour sample toward white or black by how far the matching component of the chosen
 * colour lies from 127.5, scaled by the amount. Both render methods run the rows that prepareRows
 * returns, and prepareColorFilter builds those for either sample type. Float images with three
 * colour samples go through vector code, eight pixels and then four at a time; other images go
 * pixel by pixel through overlayColor. The factors are worked out once per render and copied into
 * the row closure, which does not change them.
 */
#include "mods/styles/ImageModColorFilter.h"

#include <array>
#include <type_traits>

#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModColorFilter::ImageModColorFilter(float amount, const ColorRGBA& color)
    : ImageMod(GrowString("Color Filter"), GrowString("Color Filter"))
{
    description = GrowString("Filter the image with the selected color. Compare this result with Tint and Dye.");
    // prepareColorFilter reads these two back through legacy::amountAndColour, so a change to what
    // is added here has to be matched there.
    legacy::addAmountAndColour(*this, amount, color);
}

ImageMod* ImageModColorFilter::createInstance() const
{
    // The new instance starts from amount 0 and this colour, not from the values held here. At
    // full amount red 255 lifts wholly to white, while 127 darkens green and blue by only about
    // 0.4 percent.
    return new ImageModColorFilter(0.0f, ColorRGBA(255.0f, 127.0f, 127.0f, 255.0f));
}

namespace {

// The float rows on eight pixels at a time, built for AVX2 (which enables no FMA): each
// channel's lift or fall with the four-lane form's products, sums and limits. Returns how many
// pixels it did (all but the last width % 8).
template <int Channels>
__attribute__((target("avx2"))) int filterRowAvx2(float* row, int width, const std::array<float, 3>& colour,
                                                  const std::array<float, 3>& lift,
                                                  const std::array<bool, 3>& lightens, float a)
{
    const __m256 white = _mm256_set1_ps(255.0f), amount = _mm256_set1_ps(a), step = _mm256_set1_ps(0.007843138f);
    int x = 0;
    // A pass needs eight whole pixels, so the loop stops before it would reach past the row: a
    // width of 19 does 16 and leaves 3 to the caller.
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 c[3], alpha = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, c[0], c[1], c[2], alpha);
        for (int k = 0; k < 3; ++k) {
            const __m256 v = c[k];
            // Float multiplication is not associative, so the darkening keeps the four-lane form's
            // order of sample, amount, distance, step. Regrouping it could make pixels of one row
            // differ in their last bits.
            const __m256 moved =
                lightens[k] ? _mm256_add_ps(v, _mm256_mul_ps(_mm256_set1_ps(lift[k]), _mm256_sub_ps(white, v)))
                            : _mm256_sub_ps(v, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(v, amount),
                                                                           _mm256_set1_ps(127.5f - colour[k])),
                                                             step));
            c[k] = lanes8::clampedSample(moved);
        }
        lanes8::storePixels<Channels>(p, c[0], c[1], c[2], alpha);
    }
    return x;
}

// The mask is not consulted. A colour component of exactly 127.5 leaves its channel.
template <typename T>
std::unique_ptr<StageRows<T>> prepareColorFilter(const ImageMod& mod, const ImageBuffer<T>& image)
{
    float a;
    ColorRGBA c;
    // a and c are read only after amountAndColour has returned true, so this test has to stay
    // ahead of their use.
    if (!legacy::amountAndColour(mod, a, c) || !image.data)
        return nullptr;
    const std::array<float, 3> colour = {c.r, c.g, c.b};
    if constexpr (std::is_same_v<T, float>) {
        if (image.colorChannels == 3 && image.fPixelWidth >= 3) {
            // Four pixels at a time with overlayColor's arithmetic; a channel whose colour
            // component lightens has one factor for the whole render.
            std::array<float, 3> lift{};
            std::array<bool, 3> lightens{};
            for (int k = 0; k < 3; ++k) {
                lightens[k] = colour[k] > 127.5f;
                // The constant is about 1 / 127.5 and scales the distance to at most 1: component
                // 255 at amount 0.5 gives 0.5, and a sample of 100 becomes 100 + 0.5 x 155 =
                // 177.5. For a darkening channel the value is zero or negative and is not used.
                lift[k] = (colour[k] - 127.5f) * 0.007843138f * a;
            }
            const bool wide = lanes8::avx2Chosen();
            // The closure runs after this function has returned, so it captures by value;
            // references to lift or colour would dangle.
            return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
                const auto channel = [&](int k, lanes::Float4 v) {
                    const lanes::Float4 moved =
                        lightens[k] ? v + lanes::Float4(lift[k]) * (lanes::Float4(255.0f) - v)
                                    : v - v * lanes::Float4(a) * lanes::Float4(127.5f - colour[k]) *
                                              lanes::Float4(0.007843138f);
                    return lanes::clampedSample(moved);
                };
                const int channels = im.fPixelWidth;
                for (int y = first; y < last; ++y) {
                    float* row = im.row(y);
                    // Eight pixels at a time where the processor can, then four.
                    int done = 0;
                    // Only pixels of 3 or 4 samples have an eight-lane build. A wider pixel leaves
                    // done at 0 and the whole row to the four-lane call.
                    if (wide && channels == 3)
                        done = filterRowAvx2<3>(row, im.width, colour, lift, lightens, a);
                    else if (wide && channels == 4)
                        done = filterRowAvx2<4>(row, im.width, colour, lift, lightens, a);
                    tone::colourInLanes(
                        row + size_t(done) * size_t(channels), im.width - done, channels,
                        [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                            r = channel(0, r);
                            g = channel(1, g);
                            b = channel(2, b);
                        },
                        [&](float* p) { im.overlayColor(p, colour.data(), a); });
                }
            });
        }
    }
    return tone::pixelRows<T>(
        [a, colour](ImageBuffer<T>& im, T* p, int, int) { im.overlayColor(p, colour.data(), a); });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModColorFilter::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareColorFilter(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModColorFilter::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareColorFilter(*this, image);
}

void ImageModColorFilter::render8(ByteImage& image, const ApplyContext* context)
{
    // The temporary that owns the rows lives to the end of this statement, so the raw pointer
    // stays valid throughout runRows.
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModColorFilter::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
