// The "Color Mask".

#include "mods/ImageModColorSelector.h"

#include <cmath>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/SelectorSupport.h"

using namespace selector_support;

namespace {
// These positions must match the order of the addParameter calls in the constructor, because
// prepareMask reads the entries by index.
enum { EntryColor = 0, EntryTolerance = 1, EntryFalloff = 2, EntryMethod = 3 };
}

ImageModColorSelector::ImageModColorSelector(const ColorRGBA& key) : ImageModSelector("Color Mask", "")
{
    ModParameter c("Color", true);
    c.value = new ImageModVariableDataColor(key);
    colorEntry = addParameter(c);

    ModParameter t("Tolerance", true);
    t.setFloat(0.1f, 0.0f, 1.0f, true, true);
    t.controlStyle = 0;
    toleranceEntry = addParameter(t);

    ModParameter f("Falloff", true);
    f.setFloat(0.1f, 0.0f, 1.0f, true, true);
    f.controlStyle = 0;
    falloffEntry = addParameter(f);

    methodEntry = addParameter(normalInvertedEntry(0));

    // Added after the four entries above so that their indices stay 0 to 3.
    addPreviewColorParameter();
    description = "Mask pixels of the selected color using tolerance and falloff to include other close colors.";
    keyColor = key;
    mapping = [](float x) { return x; };
}

ImageMod* ImageModColorSelector::createInstance() const
{
    // The green key is only a starting value. The copied Color entry brings the real one, which
    // reaches keyColor when prepareMask runs.
    return new ImageModColorSelector(ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f));
}

// Must run before pixels are queried and again after an entry changes, since maskForRgb reads only
// the values cached here.
void ImageModColorSelector::prepareMask(const MaskTarget&, const ApplyContext*)
{
    const ModParameter* c = parameterAt(EntryColor);
    if (c && c->asColor())
        keyColor = c->asColor()->color;
    tolerance = unitAt(*this, EntryTolerance);
    const float f = unitAt(*this, EntryFalloff);
    // Squaring makes low settings finer: a falloff of 0.1 becomes 0.01.
    falloffSquared = f * f;
    const ModParameter* m = parameterAt(EntryMethod);
    if (m && m->asChoice() && m->asChoice()->selectedIndex == 1)
        mapping = [](float x) { return 1.0f - x; };
    else
        mapping = [](float x) { return x; };
}

float ImageModColorSelector::maskForRgb(float r, float g, float b) const
{
    float h1, s1, v1, h2, s2, v2;
    rgbComponentsToHsv(r, g, b, &h1, &s1, &v1);
    rgbComponentsToHsv(keyColor.r, keyColor.g, keyColor.b, &h2, &s2, &v2);
    float dh = std::fabs(h1 - h2);
    // Hue is a circle, so the shorter way round counts: 350 and 10 differ by 340 directly, but by
    // 20 here.
    if (360.0f - dh < dh)
        dh = 360.0f - dh;
    const float ds = std::fabs(s1 - s2);
    const float dv = std::fabs(v1 - v2);
    // A hue difference of 180 contributes 0.6 under the root, and saturation or value differences
    // of 1 contribute 0.2 each, so together they give a distance of 1.
    const float d = std::sqrt((dv * dv + ds * ds) * 0.2f + dh * dh * 1.8518519e-5f);
    const float t = tolerance;
    float m;
    if (d <= t) {
        m = 1.0f;
    } else if (falloffSquared == 0.0f) {
        // A zero falloff means a hard edge, and leaving here avoids a zero divisor below.
        m = 0.0f;
    } else {
        // With t = 0.1 and a squared falloff of 0.01 the ramp is 0.009 wide. A distance of 0.1045
        // gives q = 0.5 and a strength of 0.5. With t = 1 the width is zero, so q becomes infinite
        // and is clamped to 1, giving 0.
        float q = (d - t) / (((1.0f - t) * falloffSquared + t) - t);
        if (!(q > 0.0f))
            q = 0.0f;
        if (q > 1.0f)
            q = 1.0f;
        m = 1.0f - q * q * (3.0f - 2.0f * q);
    }
    // Calling an empty std::function throws, hence the test.
    return mapping ? mapping(m) : m;
}

float ImageModColorSelector::maskValue8(const ByteImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    float rgb[3];
    rgbOf(image.pixelAt(x, y), image.fPixelWidth, rgb);
    return maskForRgb(rgb[0], rgb[1], rgb[2]);
}

float ImageModColorSelector::maskValueFloat(const FloatImage& image, int32_t x, int32_t y, const RenderGeometry*) const
{
    float rgb[3];
    rgbOf(image.pixelAt(x, y), image.fPixelWidth, rgb);
    return maskForRgb(rgb[0], rgb[1], rgb[2]);
}
