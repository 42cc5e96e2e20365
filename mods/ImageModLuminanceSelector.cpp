// The "Luminance Mask".

#include "mods/ImageModLuminanceSelector.h"

#include "mods/SelectorSupport.h"

namespace {

// Entry 0 is the resting label and loads no curve. Entry i + 1 names the curve at
// kPresetCurves[i], so the two tables must keep the same order.
const char* const kPresetNames[10] = {
    "Load Preset...", "Shadows I",     "Shadows II",     "Shadows III",     "Midtones I",
    "Midtones II",    "Midtones III",  "Highlights I",   "Highlights II",   "Highlights III",
};

// Read as pairs of luminance and strength on 0..1: the first curve holds 1 up to .1666 and is down
// to 0 at .3333.
const char* const kPresetCurves[9] = {
    "0 1 .1666 1 .3333 0 .5 0 1 0",
    "0 1 .2222 1 .4444 0 .6666 0 1 0",
    "0 1 .25 1 .375 0 .625 0 1 0",
    "0 0 .1666 0 .3333 1 .5 1 .6666 1 .8333 0 1 0",
    "0 0 .2222 0 .4444 1 .5 1 .5555 1 .7777 0 1 0",
    "0 0 .25 0 .375 1 .5 1 .625 1 .75 0 1 0",
    "0 0 .5 0 .6666 0 .8333 1 1 1",
    "0 0 .3333 0 .5555 0 .7777 1 1 1",
    "0 0 .375 0 .625 0 .75 1 1 1",
};

template <typename T>
float lumaOf(const T* pixel, int channels)
{
    // The sum is formed in double and rounded to float once: samples 100, 200, 50 give 117.4 +
    // 29.9 + 5.7 = 153.
    if (channels >= 3)
        return float((double(pixel[1]) * 0.587 + double(pixel[0]) * 0.299) + double(pixel[2]) * 0.114);
    return float(pixel[0]);
}

} // namespace

// The curve must stay entry 0 and the presets entry 1, because parameterChanged and luminanceMask
// fetch them by position.
ImageModLuminanceSelector::ImageModLuminanceSelector(const Curve& curve) : ImageModSelector("Luminance Mask", "")
{
    ModParameter c("Curve", true);
    ImageModVariableDataCurve* value = new ImageModVariableDataCurve(curve);
    value->addPointPresets();
    c.value = value;
    c.controlStyle = 8;
    addParameter(c);

    GrowStringArray options;
    for (const char* name : kPresetNames)
        options.push(GrowString(name));
    ModParameter p("Presets", true);
    p.value = new ImageModVariableDataChoice(options, 0, -1, true);
    addParameter(p);

    addPreviewColorParameter();
    description = "Place to the left of a tile (or nested group of tiles) to make that tile only affect specific "
                  "luminance (brightness) ranges. Use the presets dropdown for common tone ranges.";
}

ImageMod* ImageModLuminanceSelector::createInstance() const
{
    return new ImageModLuminanceSelector(Curve("0 0 1 1"));
}

void ImageModLuminanceSelector::parameterChanged(int32_t index)
{
    if (index != 1)
        return;
    ModParameter* p = parameterAt(1);
    if (!p)
        return;
    // Read the choice before the list is reset, or the picked preset would be lost. "Midtones I"
    // gives n = 4, which matches presetIndices[3] and loads kPresetCurves[3]; n = 0 matches none
    // and leaves the curve alone.
    const int n = selector_support::choiceAt(*this, 1);
    p->ensureChoice();
    p->asChoice()->selectedIndex = 0;
    for (int i = 0; i < 9; ++i) {
        if (presetIndices[i] == n) {
            ModParameter* c = parameterAt(0);
            ImageModVariableDataCurve* curve = c ? c->asCurve() : nullptr;
            if (curve)
                curve->curve.parse(GrowString(kPresetCurves[i]));
            return;
        }
    }
}

namespace {
template <typename Image>
float luminanceMask(const ImageMod& mod, const Image& image, int x, int y)
{
    const ModParameter* c = mod.parameterAt(0);
    const ImageModVariableDataCurve* curve = c ? c->asCurve() : nullptr;
    const float Y = lumaOf(image.pixelAt(x, y), image.fPixelWidth);
    if (!curve)
        return 1.0f;
    // The factor is 1/255 for both image kinds, so float samples are expected on the 0..255 scale
    // too: a luminance of 153 looks the curve up at 0.6.
    return selector_support::tableLookup(curve->curve, Y * 0.003921569f);
}
} // namespace

float ImageModLuminanceSelector::maskValue8(const ByteImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    return luminanceMask(*this, image, x, y);
}

float ImageModLuminanceSelector::maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                                                const RenderGeometry*) const
{
    return luminanceMask(*this, image, x, y);
}
