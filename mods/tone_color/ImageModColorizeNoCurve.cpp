/*
 * Tints the whole image by handing the work to an embedded ImageModColorizeCurve. Both render
 * methods first call syncCurve, which copies this mod's entries into the embedded mod, and then
 * run that mod's render on the same image and context. If the sync fails, the image stays as it
 * was.
 */
#include "mods/tone_color/ImageModColorizeNoCurve.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"

// The curve is flat at 1, so the strength 2 Amount (curve(L) - 0.5) equals Amount at every
// luminance: 0.5 gives 2 x 0.5 x 0.5 = 0.5. syncCurve reads the entries by index, in the order
// they are added here.
ImageModColorizeNoCurve::ImageModColorizeNoCurve(float amount, ColorRGBA colour, int method)
    : ImageMod(GrowString("Colorize Basic"), GrowString("Coloring")),
      coloringCurve(amount, Curve("0 1 1 1"), colour, 0, 2)
{
    description = GrowString("Adjust the overall color.");
    ModParameter* colourEntry = addParameter(colorfx::colourEntry("Color", colour));
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, false));
    // Copied from the embedded mod so that an index chosen here means the same method there.
    ModParameter methodTemplate = *coloringCurve.colorMethodParameter();
    methodTemplate.ensureChoice();
    methodTemplate.asChoice()->selectedIndex = method;
    ModParameter* methodEntry = addParameter(methodTemplate);
    colorfx::addColourKeys(*this, colourEntry, "0 1 .5 1 360 1 .5 1", 3.0);
    colorfx::addMethodCycle(*this, methodEntry);
}

ImageMod* ImageModColorizeNoCurve::createInstance() const
{
    ImageMod* mod = new ImageModColorizeNoCurve(0.5f, ColorRGBA(127.0f, 63.0f, 0.0f, 255.0f), 0);
    mod->setVersion(version);
    return mod;
}

// Pushes this mod's colour, Amount and method into the embedded curve; false when the
// colour entry holds no colour (nothing to apply).
bool ImageModColorizeNoCurve::syncCurve()
{
    ColorRGBA colour;
    if (!colorfx::colourValue(*this, 0, colour))
        return false;
    coloringCurve.colorParameter()->setColor(colour);
    ModParameter* amount = coloringCurve.amountParameter();
    amount->ensureFloat();
    amount->asFloat()->value = tone::floatValue(*this, 1);
    ModParameter* method = coloringCurve.colorMethodParameter();
    method->ensureChoice();
    method->asChoice()->selectedIndex = tone::choiceIndex(*this, 2);
    return true;
}

void ImageModColorizeNoCurve::render8(ByteImage& image, const ApplyContext* context)
{
    if (syncCurve())
        coloringCurve.render8(image, context);
}

void ImageModColorizeNoCurve::renderFloat(FloatImage& image, const ApplyContext* context)
{
    if (syncCurve())
        coloringCurve.renderFloat(image, context);
}
