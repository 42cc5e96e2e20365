#include "mods/styles/ImageModColorCorrector.h"

#include <cmath>
#include <type_traits>

#include "mods/Curve.h"
#include "mods/styles/LegacySupport.h"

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

// The mask is not consulted. The three band shifts are applied as often as the
// pixel has colour channels (three times), each step clamped, with the weights of the
// luminance the pixel had on entry.
template <typename T>
void renderColorCorrector(const ImageMod& mod, ImageBuffer<T>& image)
{
    float amount;
    if (!legacy::activeAmount(mod, 0, 0.0f, amount))
        return;
    // The shifts address three samples: images with fewer channels stay as they are.
    if (image.fPixelWidth < 3)
        return;
    static const Curve bands[3] = {Curve("0 1 0.25 1 0.5 0 0.75 0 1 0"), Curve("0 0 0.25 0 0.5 1 0.75 0 1 0"),
                                   Curve("0 0 0.25 0 0.5 0 0.75 1 1 1")};
    float shift[3][3];
    bool shifts = false;
    for (int i = 0; i < 3; ++i) {
        const ColorRGBA c = legacy::colourAt(mod, 1 + i);
        const float mean = (c.r + c.g + c.b) * 0.33333334f;
        shift[i][0] = c.r - mean;
        shift[i][1] = c.g - mean;
        shift[i][2] = c.b - mean;
        shifts = shifts || shift[i][0] != 0.0f || shift[i][1] != 0.0f || shift[i][2] != 0.0f;
    }
    const float strength = static_cast<float>(static_cast<double>(amount) * 0.3);
    if (!shifts && std::isfinite(strength)) {
        // Grey colours (black, the defaults) shift nothing: every step only holds the colour
        // samples to 0..255, which 8-bit samples already are.
        if constexpr (!std::is_same_v<T, uint8_t>)
            legacy::forEachPixel(image, [](T* p, int, int) {
                for (int k = 0; k < 3; ++k)
                    p[k] = clampSample(p[k]);
            });
        return;
    }
    legacy::forEachPixel(image, [&](T* p, int, int) {
        const float l = legacy::unitFor<T>(pixelLuma(p, image.fPixelWidth));
        const float weight[3] = {strength * bands[0].valueAt(l), strength * bands[1].valueAt(l),
                                 strength * bands[2].valueAt(l)};
        for (int repeat = 0; repeat < 3; ++repeat)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    storeSample(p[k], clampSample(static_cast<float>(p[k]) + shift[i][k] * weight[i]));
    });
}

} // namespace

void ImageModColorCorrector::render8(ByteImage& image, const ApplyContext*) { renderColorCorrector(*this, image); }

void ImageModColorCorrector::renderFloat(FloatImage& image, const ApplyContext*)
{
    renderColorCorrector(*this, image);
}
