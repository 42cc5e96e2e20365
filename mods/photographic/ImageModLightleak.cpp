/*
 * Turns Amount and Variation into the settings of a Discolor effect and lets that effect do the
 * drawing. Both render methods pass through renderLightleak, which gets the settings from leakFor.
 * Nothing is kept between renders, so the same two values give the same settings each time.
 */
#include "mods/photographic/ImageModLightleak.h"

#include <cmath>
#include <cstdlib>

#include "dunmarrow_std_core/data/Globals.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/LegacySupport.h"

ImageModLightleak::ImageModLightleak() : ImageMod(GrowString("Lightleak"), GrowString("Light Leak"))
{
    description = GrowString("Discolors your film in oranges and purples where a poorly-made camera accidentally lets "
                             "light in.");
    addParameter(tone::floatEntry("Amount", 1.0f, 0.0f, 1.0f, true));
    // Has to stay at index 1, where randomizeVariation and renderLightleak look for it. The random
    // values go far outside 0..100, so the entry must not clamp.
    ModParameter variation = legacy::unclampedEntry("Variation", 0.0f, 0.0f, 100.0f);
    variation.setAlias(variationLabel);
    ModParameter* v = addParameter(variation);
    tone::addFloatKeys(*this, v, "0 2000", 100.0);
}

ImageMod* ImageModLightleak::createInstance() const { return new ImageModLightleak(); }

void ImageModLightleak::randomizeVariation()
{
    ModParameter* v = parameterAt(1);
    if (!v)
        return;
    // glibc's rand() spans 0..2^31-1; its low 15 bits are the platform's 0..32767 draw.
    const int r = std::rand() & 0x7FFF;
    v->ensureFloat();
    // For example, r = 12345 leaves 2345 and stores -2655.
    v->asFloat()->value = static_cast<float>(r % 10000 - 5000);
}

// Each setting swings on a cosine of its own frequency, so they drift apart as Variation moves.
// The cosines bound them: red 220..255, green 125..200, blue 80..200, stretch 0.07..0.30 and
// strength 0.5..0.9 times Amount. At Variation -248.75, e is 0 and all of them sit at their upper
// ends.
ImageModLightleak::Leak ImageModLightleak::leakFor(float amount, float variation)
{
    const float e = variation + 248.75f;
    const double d = e;
    Leak leak;
    leak.red = static_cast<float>(std::cos(d * 0.08105308810215502) * 17.5 + 237.5);
    leak.green = static_cast<float>(std::cos(d * 0.06000441866188032) * 37.5 + 162.5);
    leak.blue = static_cast<float>(std::cos(d * 0.033740705144660564) * 60.0 + 140.0);
    leak.stretch = static_cast<float>(std::cos(d * 0.044673449142009804) * 0.11500000953674316 + 0.1850000098347664);
    leak.strength =
        static_cast<float>(std::cos(d * 0.029405306921233814) * 0.19999998807907104 + 0.699999988079071) * amount;
    leak.offset = e;
    return leak;
}

namespace {

// Everything is drawn by a Discolor on the stack, with the caller's context, so its mask and
// frame geometry apply as Discolor applies them.
template <typename T>
void renderLightleak(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float a = tone::floatValue(mod, 0);
    // Leaves the picture untouched without building a Discolor.
    if (a == 0.0f)
        return;
    const ImageModLightleak::Leak leak = ImageModLightleak::leakFor(a, tone::floatValue(mod, 1));
    ImageModDiscolor discolor(leak.strength, leak.offset, ColorRGBA(leak.red, leak.green, leak.blue, 255.0f), 1.45f,
                              leak.stretch);
    tone::renderStep(discolor, image, context);
}

} // namespace

void ImageModLightleak::render8(ByteImage& image, const ApplyContext* context)
{
    renderLightleak(*this, image, context);
}

void ImageModLightleak::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderLightleak(*this, image, context);
}
