#include "mods/styles/ImageModRGBSwap.h"

#include <cmath>
#include <type_traits>

#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ColourLanesAvx2.h"
#include "mods/tone_color/LumaLanes.h"

ImageModRGBSwap::ImageModRGBSwap(const ColorRGBA& red, const ColorRGBA& green, const ColorRGBA& blue)
    : ImageMod(GrowString("RGB Swap"), GrowString("RGB Swap"))
{
    description = GrowString("Separately replace red, green, and blue with the selected colors.");
    addParameter(colorfx::colourEntry("Red", red));
    addParameter(colorfx::colourEntry("Green", green));
    addParameter(colorfx::colourEntry("Blue", blue));
}

ImageMod* ImageModRGBSwap::createInstance() const { return new ImageModRGBSwap(); }

namespace {

// The float rows' matrix on eight pixels at a time, built for AVX2 (which enables no FMA): each
// lane's divisions, products, sums and limits those of the four-lane form. Returns how many
// pixels it did (all but the last width % 8).
template <int Channels>
__attribute__((target("avx2"))) int swapRowAvx2(float* row, int width, const float* red, const float* green,
                                                const float* blue)
{
    const __m256 white = _mm256_set1_ps(255.0f);
    int x = 0;
    for (float* p = row; x + 8 <= width; x += 8, p += 8 * Channels) {
        __m256 r, g, b, a = _mm256_setzero_ps();
        lanes8::loadPixels<Channels>(p, r, g, b, a);
        const __m256 ur = _mm256_div_ps(r, white), ug = _mm256_div_ps(g, white), ub = _mm256_div_ps(b, white);
        __m256 out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = lanes8::clampedSample(_mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(red[c]), ur), _mm256_mul_ps(_mm256_set1_ps(green[c]), ug)),
                _mm256_mul_ps(_mm256_set1_ps(blue[c]), ub)));
        lanes8::storePixels<Channels>(p, out[0], out[1], out[2], a);
    }
    return x;
}

// The mask is not consulted. The matrix is scaled so that its largest row sum is
// 255: dim colours are raised as well as bright ones lowered, and no channel can pass 255.
// Samples after the third (alpha) keep their values: clearing them would turn the pictures of
// every look built on this effect transparent.
template <typename T>
std::unique_ptr<StageRows<T>> prepareRGBSwap(const ImageMod& mod, const ImageBuffer<T>& image)
{
    ColorRGBA R = legacy::colourAt(mod, 0), G = legacy::colourAt(mod, 1), B = legacy::colourAt(mod, 2);
    if (R == ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f) && G == ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f) &&
        B == ColorRGBA(0.0f, 0.0f, 255.0f, 255.0f))
        return nullptr;
    // The matrix addresses three samples: images with fewer channels stay as they are.
    if (image.fPixelWidth < 3 || !image.data)
        return nullptr;
    // A channel that no colour feeds (a zero sum, say three black colours) takes no part in
    // the scale instead of making it infinite.
    const float sums[3] = {R.r + G.r + B.r, R.g + G.g + B.g, R.b + G.b + B.b};
    float k = 0.0f;
    bool any = false;
    for (const float sum : sums) {
        const float q = 255.0f / sum;
        if (!std::isfinite(q))
            continue;
        if (!any || q < k)
            k = q;
        any = true;
    }
    if (!any)
        k = 1.0f;
    const float red[3] = {R.r * k, R.g * k, R.b * k};
    const float green[3] = {G.r * k, G.g * k, G.b * k};
    const float blue[3] = {B.r * k, B.g * k, B.b * k};
    if constexpr (std::is_same_v<T, float>) {
        // Eight pixels at a time where the processor can, then four, with the pixel loop's
        // divisions, products and sums.
        const bool wide = lanes8::avx2Chosen();
        return tone::blockRows<T>([=](FloatImage& im, int first, int last) {
            const auto lane = [&](lanes::Float4& r, lanes::Float4& g, lanes::Float4& b) {
                const lanes::Float4 ur = r / 255.0f, ug = g / 255.0f, ub = b / 255.0f;
                r = lanes::clampedSample(lanes::Float4(red[0]) * ur + lanes::Float4(green[0]) * ug + lanes::Float4(blue[0]) * ub);
                g = lanes::clampedSample(lanes::Float4(red[1]) * ur + lanes::Float4(green[1]) * ug + lanes::Float4(blue[1]) * ub);
                b = lanes::clampedSample(lanes::Float4(red[2]) * ur + lanes::Float4(green[2]) * ug + lanes::Float4(blue[2]) * ub);
            };
            const int channels = im.fPixelWidth;
            for (int y = first; y < last; ++y) {
                float* row = im.row(y);
                int done = 0;
                if (wide && channels == 3)
                    done = swapRowAvx2<3>(row, im.width, red, green, blue);
                else if (wide && channels == 4)
                    done = swapRowAvx2<4>(row, im.width, red, green, blue);
                tone::colourInLanes(row + size_t(done) * size_t(channels), im.width - done, channels, lane);
            }
        });
    }
    return tone::pixelRows<T>([=](ImageBuffer<T>&, T* p, int, int) {
        const float r = legacy::unitOf(p[0]), g = legacy::unitOf(p[1]), b = legacy::unitOf(p[2]);
        for (int c = 0; c < 3; ++c) {
            float v;
            if constexpr (std::is_same_v<T, uint8_t>)
                v = green[c] * g + red[c] * r + blue[c] * b;
            else
                v = red[c] * r + green[c] * g + blue[c] * b;
            storeSample(p[c], clampSample(v));
        }
    });
}

} // namespace

std::unique_ptr<StageRows<float>> ImageModRGBSwap::prepareRows(const FloatImage& image, const ApplyContext*) const
{
    return prepareRGBSwap(*this, image);
}

std::unique_ptr<StageRows<uint8_t>> ImageModRGBSwap::prepareRows(const ByteImage& image, const ApplyContext*) const
{
    return prepareRGBSwap(*this, image);
}

void ImageModRGBSwap::render8(ByteImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}

void ImageModRGBSwap::renderFloat(FloatImage& image, const ApplyContext* context)
{
    tone::runRows(prepareRows(image, context).get(), image);
}
