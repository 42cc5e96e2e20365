#include "mods/styles/ImageModColorCorrector.h"

#include <cmath>
#include <type_traits>

#include "mods/Curve.h"
#include "mods/CurveLanes.h"
#include "mods/styles/LegacySupport.h"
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

// What a render works out once: each band's shift of the three colour samples (the colour's
// departure from grey) and the strength its weight is multiplied by.
struct Shifts {
    float shift[3][3];
    float strength;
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
void correctFloatRows(FloatImage& image, int first, int last, const Shifts& s, const Curve* bands)
{
    const int channels = image.fPixelWidth;
    for (int y = first; y < last; ++y)
        tone::colourInLanes(
            image.row(y), image.width, channels,
            [&](Float4& r, Float4& g, Float4& b) {
                const Float4 l = lanes::lumaOf<false>(r, g, b) / Float4(255.0f);
                Float4 step[3][3];
                for (int i = 0; i < 3; ++i) {
                    const Float4 weight = Float4(s.strength) * lanes::curveValues(bands[i], l);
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
