#include "mods/tone_color/ImageModHueShift.h"

#include <cmath>
#include <type_traits>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ColorEffectSupport.h"

ImageModHueShift::ImageModHueShift(float amount, Curve region, int version)
    : ImageMod(GrowString("Hue Shift"), GrowString("Hue Shift"))
{
    description = GrowString("Shift selected hues using a curve editor.");
    modeEntry = addParameter(tone::choiceEntry("Mode", GrowStringArray{GrowString("Simple"), GrowString("Advanced")}, 0));
    modeEntry->controlStyle = 15;
    ModParameter simple = colorfx::shownFloatEntry("Simple Amount", 0.0f, -1.0f, 1.0f, -100.0f, 100.0f);
    simple.setAlias(GrowString("Amount"));
    simpleAmountEntry = addParameter(simple);
    amountEntry = addParameter(colorfx::hueAmountEntry("Amount", amount, false));
    hueRegionEntry = addParameter(colorfx::hueRegionEntry(region, false));
    tone::addFloatKeys(*this, simpleAmountEntry, "-.5 .5 -.5", 4.431);
    this->version = version;
    if (version < 3)
        setVersion(version);
}

ImageMod* ImageModHueShift::createInstance() const
{
    ImageMod* mod = new ImageModHueShift(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 3);
    mod->setVersion(version);
    return mod;
}

void ImageModHueShift::setVersion(int32_t newVersion)
{
    version = newVersion;
    if (newVersion < 3) {
        modeEntry->ensureChoice();
        modeEntry->asChoice()->selectedIndex = 1;
        parameterChanged(0);
    }
}

void ImageModHueShift::parameterChanged(int32_t index)
{
    if (index != 0)
        return;
    const ImageModVariableDataChoice* choice = modeEntry->asChoice();
    const bool advanced = (choice ? choice->selectedIndex : 0) != 0;
    amountEntry->visible = advanced;
    hueRegionEntry->visible = advanced;
    simpleAmountEntry->visible = !advanced;
    layoutChanged = true;
}

namespace {

// HSV back to three samples by the hexcone sectors; h' in [0, 360).
template <typename T>
void writeHsv(T* p, int channels, float hue, float s, float v)
{
    const float k = hue * 0.016666668f;
    float i = std::floor(k);
    // A hue that is not a number, or a stray sector, falls into the nearest end sector.
    if (!(i >= 0.0f))
        i = 0.0f;
    if (i > 5.0f)
        i = 5.0f;
    const float f = k - i;
    const float pp = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    float r, g, b;
    switch (static_cast<int>(i)) {
    case 0: r = v; g = t; b = pp; break;
    case 1: r = q; g = v; b = pp; break;
    case 2: r = pp; g = v; b = t; break;
    case 3: r = pp; g = q; b = v; break;
    case 4: r = t; g = pp; b = v; break;
    default: r = v; g = pp; b = q; break;
    }
    const float out[3] = {r * 255.0f, g * 255.0f, b * 255.0f};
    const int n = channels < 3 ? channels : 3;
    for (int c = 0; c < n; ++c)
        storeSample(p[c], out[c]);
}

template <typename T>
void shiftRow(int y, ImageBuffer<T>& image, const Curve& region, float amount, int version,
              const ImageModSelector* mask, const RenderGeometry* geometry, bool simple, float simpleAmount)
{
    const int channels = image.fPixelWidth;
    const int n = channels < 3 ? channels : 3;
    T* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += channels) {
        const float a = mask ? amount * tone::maskValue(mask, image, x, y, geometry) : amount;
        const colorfx::PixelHsv hsv = colorfx::pixelHsv(p, channels);
        float d;
        if (version < 2) {
            d = (colorfx::hueCurveValue(region, hsv.hue) * 360.0f - 180.0f) * a;
        } else {
            const float o = simple ? simpleAmount : 2.0f * colorfx::hueCurveValue(region, hsv.hue) - 1.0f;
            const float o2 = o > 0.0f ? o * o : -(o * o);
            d = o2 * 180.0f * a;
        }
        // No turn (a mask strength of 0, a curve at its middle): the pixel is kept as it is
        // rather than rebuilt, which could move it by a truncation.
        if (d == 0.0f)
            continue;
        if (hsv.saturation == 0.0f) {
            for (int c = 0; c < n; ++c)
                storeSample(p[c], hsv.value * 255.0f);
            continue;
        }
        if (hsv.value == 0.0f) {
            for (int c = 0; c < n; ++c)
                storeSample(p[c], 0.0f);
            continue;
        }
        const float hue = colorfx::modulo360(d + hsv.hue + 360.0f);
        writeHsv(p, channels, hue, hsv.saturation, hsv.value);
    }
}

template <typename T>
void renderShift(ImageModHueShift& mod, ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.fPixelWidth < 1)
        return;
    const ImageModVariableDataChoice* choice = mod.modeEntry->asChoice();
    const bool simple = (choice ? choice->selectedIndex : 0) == 0;
    const float simpleAmount = heldFloatParameterValue(*mod.simpleAmountEntry);
    const float amount = heldFloatParameterValue(*mod.amountEntry);
    const ImageModVariableDataCurve* curveValue = mod.hueRegionEntry->asCurve();
    const Curve* region = curveValue ? &curveValue->curve : nullptr;
    if (simple) {
        if (simpleAmount == 0.0f)
            return;
    } else if (amount == 0.0f || colorfx::hueCurveNeutral(region)) {
        return;
    }
    // Simple mode does not read the curve; an entry without one still shifts evenly.
    static const Curve flat("0 .5 1 .5");
    const Curve& curve = region ? *region : flat;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int version = mod.version;
    tone::forEachRow(image.height, [&](int y) {
        if constexpr (std::is_same_v<T, uint8_t>)
            ImageModHueShift::shiftRow8(y, image, curve, amount, version, mask, geometry, simple, simpleAmount);
        else
            ImageModHueShift::shiftRowFloat(y, image, curve, amount, version, mask, geometry, simple, simpleAmount);
    });
}

} // namespace

void ImageModHueShift::shiftRow8(int y, ByteImage& image, const Curve& region, float amount, int version,
                                 const ImageModSelector* mask, const RenderGeometry* geometry, bool simple,
                                 float simpleAmount)
{
    shiftRow(y, image, region, amount, version, mask, geometry, simple, simpleAmount);
}

void ImageModHueShift::shiftRowFloat(int y, FloatImage& image, const Curve& region, float amount, int version,
                                     const ImageModSelector* mask, const RenderGeometry* geometry, bool simple,
                                     float simpleAmount)
{
    shiftRow(y, image, region, amount, version, mask, geometry, simple, simpleAmount);
}

void ImageModHueShift::render8(ByteImage& image, const ApplyContext* context) { renderShift(*this, image, context); }

void ImageModHueShift::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderShift(*this, image, context);
}
