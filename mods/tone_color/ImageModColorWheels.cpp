/*
 * Colours an image through four Coloring Curves run one after another, one for the whole tonal
 * range and three for parts of it. The entries hold what the user sets, and parameterChanged
 * carries each change into the matching curve, turning a wheel's alpha into that curve's amount.
 * Rendering reads only the curves, so an entry changed without that call has no effect on the
 * result.
 */
#include "mods/tone_color/ImageModColorWheels.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"

namespace {

// Listed in Wheel order. A value of 1 gives full strength and 0.5 none, so the shadows curve acts
// fully up to luma 0.25 and fades out by 0.375.
const char* const kWheelRegions[ImageModColorWheels::WheelCount] = {
    "0 1 1 1",
    "0 1 .25 1 .375 .5 .625 .5 1 .5",
    "0 .5 .25 .5 .375 1 .5 1 .625 1 .75 .5 1 .5",
    "0 .5 .375 .5 .625 .5 .75 1 1 1",
};

} // namespace

ImageModColorWheels::ImageModColorWheels(ColorRGBA shadows, ColorRGBA midtones, ColorRGBA highlights, ColorRGBA all)
    : ImageMod(GrowString("Color Wheels"), GrowString(""))
{
    description = GrowString("Use color wheels to adjust the coloring of shadows, midtones, and highlights.");
    // The curves must exist before the entries are set up, since the method entry is taken from
    // the first one and parameterChanged writes into them.
    for (int w = 0; w < WheelCount; ++w)
        wheelCurves[w] = new ImageModColorizeCurve(0.0f, Curve(kWheelRegions[w]), ColorRGBA(0.0f, 0.0f, 0.0f, 255.0f),
                                                   0, 2);
    // Entries 0 to 3 must match the Wheel values, as parameterChanged uses one index for both; the
    // method follows as 4.
    addParameter(colorfx::colourEntry("All", all, 6));
    ModParameter* shadowsEntry = addParameter(colorfx::colourEntry("Shadows", shadows, 6));
    ModParameter* midtonesEntry = addParameter(colorfx::colourEntry("Midtones", midtones, 6));
    ModParameter* highlightsEntry = addParameter(colorfx::colourEntry("Highlights", highlights, 6));
    ModParameter* methodEntry = addParameter(*wheelCurves[WheelAll]->colorMethodParameter());
    colorfx::addMethodCycle(*this, methodEntry);
    colorfx::addColourKeys(*this, shadowsEntry, "0 1 1 .2 360 1 1 .2", 3.0);
    colorfx::addColourKeys(*this, midtonesEntry, "0 1 1 .2 360 1 1 .2", 2.73);
    colorfx::addColourKeys(*this, highlightsEntry, "0 1 1 .2 360 1 1 .2", 2.34);
    // The wheel curves follow the wheels given here, as they will follow every later change.
    for (int w = 0; w < WheelCount; ++w)
        parameterChanged(w);
}

ImageModColorWheels::~ImageModColorWheels()
{
    for (int w = WheelCount - 1; w >= 0; --w) {
        delete wheelCurves[w];
        wheelCurves[w] = nullptr;
    }
}

ImageMod* ImageModColorWheels::createInstance() const
{
    const ColorRGBA off(0.0f, 0.0f, 0.0f, 0.0f);
    return new ImageModColorWheels(off, off, off, off);
}

void ImageModColorWheels::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    // The curves are copied by content, so each effect keeps owning its own four. Another type of
    // effect, or this one itself, stops after the base copy.
    const ImageModColorWheels* source = dynamic_cast<const ImageModColorWheels*>(&other);
    if (!source || source == this)
        return;
    for (int w = 0; w < WheelCount; ++w)
        wheelCurves[w]->copyFrom(*source->wheelCurves[w]);
}

void ImageModColorWheels::parameterChanged(int32_t index)
{
    // One method is shared by the four curves, so a change is written to each.
    if (index == 4) {
        const int method = tone::choiceIndex(*this, 4);
        for (ImageModColorizeCurve* curve : wheelCurves) {
            ModParameter* entry = curve->colorMethodParameter();
            entry->ensureChoice();
            entry->asChoice()->selectedIndex = method;
        }
        return;
    }
    if (index < 0 || index >= WheelCount)
        return;
    ColorRGBA colour;
    if (!colorfx::colourValue(*this, index, colour))
        return;
    const float alpha = colour.a;
    // The alpha moves into the amount below, and the curve gets an opaque colour.
    colour.a = 255.0f;
    ImageModColorizeCurve* curve = wheelCurves[index];
    curve->colorParameter()->setColor(colour);
    ModParameter* amount = curve->amountParameter();
    amount->ensureFloat();
    // A wheel alpha that is not a number gives no strength rather than an undefined one.
    const float strength = std::pow(alpha * 0.003921569f, 1.7f);
    // An alpha of 255 gives about 1 and 127.5 about 0.31, so faint settings stay subtle. A
    // negative alpha also makes pow return NaN and ends as 0.
    amount->asFloat()->value = std::isnan(strength) ? 0.0f : strength;
}

void ImageModColorWheels::render8(ByteImage& image, const ApplyContext* context)
{
    // Order matters: each curve measures luma on the output of the one before it, starting with
    // All. A curve whose amount is 0 leaves the image alone.
    for (ImageModColorizeCurve* curve : wheelCurves)
        curve->render8(image, context);
}

void ImageModColorWheels::renderFloat(FloatImage& image, const ApplyContext* context)
{
    for (ImageModColorizeCurve* curve : wheelCurves)
        curve->renderFloat(image, context);
}
