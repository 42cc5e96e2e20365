/*
 * Renders a matte look as two passes over the same image: an exposure curve step for the shadows,
 * then a brightness step on its result. Both steps are modifiers this object owns, and each render
 * writes their Amounts from the two parameters before running them, so a render changes the
 * object's own state.
 */
#include "mods/tone_color/ImageModMatte.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ToneKernels.h"

ImageModMatte::ImageModMatte(float amount, float shadowBias)
    : ImageMod(GrowString("Matte Adjustment"), GrowString("Matte")),
      brightness(1.0f),
      shadowCurve(1.0f, Curve("0 .5 1 .5"), 2)
{
    description = GrowString("Apply a matte effect by raising the black level and increasing contrast.");
    ModParameter* a = addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    ModParameter* b = addParameter(tone::floatEntry("Shadow Bias", shadowBias, -1.0f, 1.0f, false));
    tone::addFloatKeys(*this, a, ".1 .8 .1", 3.0);
    tone::addFloatKeys(*this, b, ".2 .8 .2", 4.513);
    shadowCurve.setInternalCurve(Curve("0 0 1 .5"));
}

// The owned steps go before the base part, as members do.
ImageModMatte::~ImageModMatte() = default;

ImageMod* ImageModMatte::createInstance() const { return new ImageModMatte(0.0f, 0.0f); }

template <typename T>
void ImageModMatte::renderMatte(ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!tone::holdsFloat(*this, 0))
        return;
    const float b = tone::floatValue(*this, 0);
    if (b == 0.0f)
        return;
    // Bends the Amount by the bias, keeping it within 0..1. For an Amount of 0.25, a bias of -0.5
    // gives 0.25^0.5 = 0.5, and a bias of 0.5 gives 1 - 0.75^0.5, about 0.134. At the ends, -1
    // gives 1 and 1 gives 0. Without a float bias, s stays the Amount.
    float s = b;
    if (tone::holdsFloat(*this, 1)) {
        const float e = tone::floatValue(*this, 1);
        if (e < 0.0f)
            s = std::pow(b, e + 1.0f);
        else if (e > 0.0f)
            s = 1.0f - std::pow(1.0f - b, 1.0f - e);
    }
    tone::setFloatValue(shadowCurve, 0, s);
    // Brightness goes from 1 toward about 1.277 at full Amount; the bias has no part in it.
    tone::setFloatValue(brightness, 0, 1.0f + 0.27699995f * b);
    if constexpr (std::is_same_v<T, uint8_t>) {
        shadowCurve.render8(image, context);
        brightness.render8(image, context);
    } else {
        shadowCurve.renderFloat(image, context);
        brightness.renderFloat(image, context);
    }
}

void ImageModMatte::render8(ByteImage& image, const ApplyContext* context) { renderMatte(image, context); }

void ImageModMatte::renderFloat(FloatImage& image, const ApplyContext* context) { renderMatte(image, context); }
