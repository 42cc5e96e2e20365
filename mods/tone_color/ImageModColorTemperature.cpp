/*
 * Warms or cools an image by deriving a strength, a colour and a luma curve from Amount and the
 * version, then running a temporary Coloring Curve with them. That effect does the pixel work,
 * mask included, as it receives the same context. It applies the colour where the curve lies above
 * 0.5 and the complement elsewhere, so curve and colour must be chosen together.
 */
#include "mods/tone_color/ImageModColorTemperature.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"
#include "mods/tone_color/ImageModColorizeCurve.h"

ImageModColorTemperature::ImageModColorTemperature(float amount, int version)
    : ImageMod(GrowString("Colorize Temperature"), GrowString("Temperature"))
{
    description = GrowString("Adjust tones to be warmer or cooler.");
    ModParameter* amountEntry = addParameter(colorfx::shownFloatEntry("Amount", amount, -1.0f, 1.0f, -100.0f, 100.0f));
    tone::addFloatKeys(*this, amountEntry, "-.5 -.5 .5 .5 -.5", 3.0);
    this->version = version;
}

ImageMod* ImageModColorTemperature::createInstance() const
{
    // The new effect starts at Amount 0, which renders nothing, but takes over this version so
    // that it renders by the same case.
    ImageMod* mod = new ImageModColorTemperature(0.0f, 4);
    mod->setVersion(version);
    return mod;
}

namespace {

const char* const kWarmCurve = "0.000000 0.500000 0.250000 0.666667 0.500000 1.000000 0.750000 0.666667 1.000000 0.500000";
const char* const kCoolCurve = "0.000000 0.500000 0.250000 0.333333 0.500000 0.000000 0.750000 0.333333 1.000000 0.500000";

template <typename T>
void renderTemperature(const ImageModColorTemperature& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(mod, 0))
        return;
    const float a = tone::floatValue(mod, 0);
    if (a == 0.0f)
        return;
    float s;
    ColorRGBA colour;
    const char* curve;
    switch (mod.version) {
    case 2:
        // Amount is carried by the colour here, so s stays 1; a = -1 gives (0, 63.75, 127.5).
        s = 1.0f;
        colour = a > 0.0f ? ColorRGBA(127.5f * a, 63.75f * a, 0.0f, 255.0f)
                          : ColorRGBA(0.0f, -63.75f * a, -127.5f * a, 255.0f);
        curve = "0 .5 .25 1 .75 1 1 .5";
        break;
    case 3:
        s = std::fabs(a);
        colour = ColorRGBA(255.0f, 170.0f, 0.0f, 255.0f);
        curve = a > 0.0f ? kWarmCurve : kCoolCurve;
        break;
    case 4:
        // Squaring softens small settings: 0.5 gives 0.25, against 0.5 in version 3.
        s = a * a;
        colour = ColorRGBA(255.0f, 170.0f, 0.0f, 255.0f);
        curve = a > 0.0f ? kWarmCurve : kCoolCurve;
        break;
    default:
        s = std::pow(std::fabs(a), 1.5f);
        // This curve dips below 0.5, so the complement is applied: a positive a picks (0, 127,
        // 255) and tints towards (255, 128, 0).
        colour = a > 0.0f ? ColorRGBA(0.0f, 127.0f, 255.0f, 255.0f) : ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f);
        curve = "0.000000 0.500000 0.500000 0.000000 1.000000 0.000000 1.000000 0.500000";
        break;
    }
    ImageModColorizeCurve step(s, Curve(curve), colour, ColorMethodColorize, 2);
    if constexpr (std::is_same_v<T, uint8_t>)
        step.render8(image, context);
    else
        step.renderFloat(image, context);
}

} // namespace

void ImageModColorTemperature::render8(ByteImage& image, const ApplyContext* context)
{
    renderTemperature(*this, image, context);
}

void ImageModColorTemperature::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderTemperature(*this, image, context);
}
