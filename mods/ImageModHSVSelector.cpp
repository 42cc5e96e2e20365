// The "HSV Mask".

#include "mods/ImageModHSVSelector.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/SelectorSupport.h"

namespace {

ModParameter curveEntry(const char* name, const Curve& curve, int style)
{
    ModParameter p(name, true);
    ImageModVariableDataCurve* value = new ImageModVariableDataCurve(curve);
    value->addPointPresets();
    p.value = value;
    p.controlStyle = style;
    return p;
}

// Null when the entry is missing or holds another type, which curveTableLookup then treats as
// weight 1. The result points into the parameter's own value, so it must not outlive that value.
const Curve* curveOf(const ImageMod& mod, int i)
{
    const ModParameter* p = mod.parameterAt(i);
    const ImageModVariableDataCurve* c = p ? p->asCurve() : nullptr;
    return c ? &c->curve : nullptr;
}

} // namespace

float curveTableLookup(const Curve* curve, float x)
{
    // A missing curve (an entry a filter file replaced by another type) restricts nothing.
    return curve ? selector_support::tableLookup(*curve, x) : 1.0f;
}

ImageModHSVSelector::ImageModHSVSelector(const Curve& hue, const Curve& saturation, const Curve& value)
    : ImageModSelector("HSV Mask", "")
{
    // Hue is a circle, so the curve has to join up at its ends. The change is made on a copy
    // because the argument is const.
    Curve cyclicHue(hue);
    if (!cyclicHue.cyclic)
        cyclicHue.setCyclic(true);
    addParameter(curveEntry("Hue Region", cyclicHue, 10));
    addParameter(curveEntry("Saturation Range", saturation, 9));
    addParameter(curveEntry("Value Region", value, 8));
    addPreviewColorParameter();
    description = "Place to the left of a tile (or nested group of tiles) to make that tile only affect specified "
                  "hue, saturation, and value ranges.";
}

// Starts from these preset curves, not from the current ones of this mod.
ImageMod* ImageModHSVSelector::createInstance() const
{
    return new ImageModHSVSelector(Curve("0 0 .16667 0 .33333 1 .5 1 .66667 1 .83333 0 1 0"), Curve("0 0 .5 1 1 1"),
                                   Curve("0 0 .5 1 1 1"));
}

// Looks the curves up once per render instead of once per pixel. The indices follow the order of
// addParameter in the constructor. The cached pointers must be refreshed if an entry's value
// object is replaced.
void ImageModHSVSelector::prepareMask(const MaskTarget&, const ApplyContext*)
{
    hueCurve = curveOf(*this, 0);
    saturationCurve = curveOf(*this, 1);
    valueCurve = curveOf(*this, 2);
}

float ImageModHSVSelector::maskForHsv(float h, float s, float v) const
{
    // The fallback of 180 has no effect on the result, since a null hue curve yields 1 at whatever
    // x.
    const float offset = hueCurve ? hueCurve->hueOffset : 180.0f;
    // Turns degrees into a 0..1 curve position that starts at the offset. Adding 360 keeps the
    // fmod argument from going negative for hues and offsets within 0..360. With offset 180, hue 0
    // gives 180 / 360 = 0.5, inside the full-strength part of the preset hue curve, and hue 180
    // wraps to 0.
    const float x = std::fmod(h - offset + 360.0f, 360.0f) * 0.0027777778f;
    return (curveTableLookup(saturationCurve, s) * curveTableLookup(hueCurve, x)) * curveTableLookup(valueCurve, v);
}

float ImageModHSVSelector::maskValue8(const ByteImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    float h, s, v;
    selector_support::hsvOf(image.pixelAt(x, y), image.fPixelWidth, h, s, v);
    return maskForHsv(h, s, v);
}

float ImageModHSVSelector::maskValueFloat(const FloatImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    float h, s, v;
    selector_support::hsvOf(image.pixelAt(x, y), image.fPixelWidth, h, s, v);
    return maskForHsv(h, s, v);
}
