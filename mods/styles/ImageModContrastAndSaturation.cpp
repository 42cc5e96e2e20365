/*
 * Changes contrast around a chosen brightness and then adjusts saturation the opposite way, by
 * running two other mods in turn on the same image. Both render methods share one template, which
 * reads Amount and Center by their position in the parameter list.
 */
#include "mods/styles/ImageModContrastAndSaturation.h"

#include "mods/styles/LegacySupport.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModSaturation.h"

ImageModContrastAndSaturation::ImageModContrastAndSaturation(float amount, float center)
    : ImageMod(GrowString("Contrast Saturation"), GrowString("Contrast"))
{
    description = GrowString("Adjust contrast. The Center slider determines the brightness value from which the "
                             "contrast emanates.");
    // Amount has to stay first and Center second, since the render reads them as 0 and 1.
    addParameter(tone::floatEntry("Amount", amount, 0.0f, 2.0f, true));
    ModParameter* c = addParameter(tone::floatEntry("Center", center, 0.0f, 255.0f, false));
    c->setAlias(GrowString("Brightness Origin"));
}

ImageMod* ImageModContrastAndSaturation::createInstance() const
{
    return new ImageModContrastAndSaturation(1.0f, 90.0f);
}

namespace {

// A version-1 contrast around Center, then a saturation of 1 - (Amount - 1) x 0.44, both with
// the caller's context.
template <typename T>
void renderContrastAndSaturation(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    const float b = tone::floatValue(mod, 0);
    // A 1 counts as neutral only when the parameter really holds a float; otherwise both steps
    // still run.
    if (tone::holdsFloat(mod, 0) && b == 1.0f)
        return;
    const float c = tone::floatValue(mod, 1);
    ImageModContrast contrast(b, c, 1);
    tone::renderStep(contrast, image, context);
    // Amount 1.5 gives a saturation of 0.78, and Amount 0 gives 1.44. This step works on the
    // output of the contrast, so the order matters.
    ImageModSaturation saturation(static_cast<float>(1.0 - (static_cast<double>(b) - 1.0) * 0.44), 1);
    tone::renderStep(saturation, image, context);
}

} // namespace

void ImageModContrastAndSaturation::render8(ByteImage& image, const ApplyContext* context)
{
    renderContrastAndSaturation(*this, image, context);
}

void ImageModContrastAndSaturation::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderContrastAndSaturation(*this, image, context);
}
