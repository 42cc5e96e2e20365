#pragma once
// Pieces shared by the colour effects: entry templates, hover animators of colours and
// methods, the colour of an entry, and the hue decomposition, hue-curve lookup, hover
// animation and row render of the hue curves.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/ModParameter.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ColorMethods.h"
#include "mods/tone_color/ToneKernels.h"

namespace colorfx {

inline ModParameter colourEntry(const char* name, const ColorRGBA& colour, int32_t controlStyle = 15)
{
    ModParameter p{GrowString(name), true};
    p.setColor(colour);
    p.controlStyle = controlStyle;
    return p;
}

inline ModParameter methodEntry(int selected)
{
    ModParameter p{GrowString("Color Method"), true};
    p.value = new ImageModVariableDataChoice(colorMethodNames(), selected, -1, true);
    return p;
}

// A Float entry whose slider covers its limits and whose display shows displayMin..displayMax.
inline ModParameter shownFloatEntry(const char* name, float value, float minimum, float maximum, float displayMinimum,
                                    float displayMaximum, bool visible = true)
{
    ModParameter p = tone::floatEntry(name, value, minimum, maximum, false, visible);
    ImageModVariableDataFloat* f = p.asFloat();
    f->displayMinimum = displayMinimum;
    f->displayMaximum = displayMaximum;
    f->useDisplayRange = true;
    return p;
}

// Frames of a hover animation: seconds / frame interval in double precision, truncated.
inline int32_t framesFor(const ImageMod& mod, double seconds)
{
    return static_cast<int32_t>(seconds / static_cast<double>(mod.frameInterval()));
}

inline void addColourKeys(ImageMod& mod, ModParameter* target, const char* keys, double seconds)
{
    mod.animators.push(new ImageModVarAnimatorColorHSVA(target, GrowString(keys), framesFor(mod, seconds)));
}

// Steps through every option of the "Color Method" entry, 1.81 s each.
inline void addMethodCycle(ImageMod& mod, ModParameter* target)
{
    const GrowStringArray names = colorMethodNames();
    mod.addFloatAnimator(target, names, static_cast<float>(names.count * 1.81));
}

// The colour an entry holds, or false when it holds none.
inline bool colourValue(const ImageMod& mod, int index, ColorRGBA& out)
{
    const ModParameter* p = mod.parameterAt(index);
    const ImageModVariableDataColor* c = p ? p->asColor() : nullptr;
    if (!c)
        return false;
    out = c->color;
    return true;
}

// ---- hue curves ----

// std::fmax and std::fmin as the C library computes them, inline (the compiler calls the
// library for each otherwise): the larger (smaller) of two numbers, the second when they
// compare equal (so fmax(+0, -0) is -0), the number when the other is not one, and x when
// neither is (the library's x + y, whose quiet x the processor returns). Not for signalling
// NaNs, which the library turns into x + y even beside a number; every sample reaching these
// went through a multiplication, which quiets them.
inline float libraryMax(float x, float y)
{
    if (x != x)
        return y != y ? x : y;
    if (y != y)
        return x;
    return x > y ? x : y;
}

inline float libraryMin(float x, float y)
{
    if (x != x)
        return y != y ? x : y;
    if (y != y)
        return x;
    return x < y ? x : y;
}

// std::fmod(x, 360.0f), which is exact: for 0 <= x < 1440 that is x less the largest whole
// multiple of 360 not above it, a subtraction Sterbenz's lemma makes exact too.
inline float modulo360(float x)
{
    if (!(x >= 0.0f && x < 1440.0f))
        return std::fmod(x, 360.0f);
    if (x < 360.0f)
        return x;
    if (x < 720.0f)
        return x - 360.0f;
    return x < 1080.0f ? x - 720.0f : x - 1080.0f;
}

// HSV of a pixel in single precision from fractions of its first three samples (a grey
// image repeats its one sample). Hue in degrees [0, 360); a hue that is not a finite number
// gives hue 0 and saturation 0.
struct PixelHsv {
    float r, g, b; // the fractions
    float hue, saturation, value, delta;
};

template <typename T>
inline PixelHsv pixelHsv(const T* p, int channels)
{
    constexpr float kInv = std::is_same_v<T, uint8_t> ? static_cast<float>(0.00392156862745098) : 0.003921569f;
    PixelHsv h;
    const float c0 = static_cast<float>(p[0]);
    h.r = c0 * kInv;
    h.g = (channels >= 3 ? static_cast<float>(p[1]) : c0) * kInv;
    h.b = (channels >= 3 ? static_cast<float>(p[2]) : c0) * kInv;
    const float mx = libraryMax(h.r, libraryMax(h.g, h.b));
    const float mn = libraryMin(h.r, libraryMin(h.g, h.b));
    h.value = mx;
    h.delta = mx - mn;
    h.hue = 0.0f;
    h.saturation = 0.0f;
    if (h.delta != 0.0f) {
        h.saturation = h.delta / mx;
        const float rs = (mx - h.r) / h.delta;
        const float gs = (mx - h.g) / h.delta;
        const float bs = (mx - h.b) / h.delta;
        float hue;
        if (h.r == mx)
            hue = 60.0f * (bs - gs);
        else if (h.g == mx)
            hue = 120.0f + 60.0f * (rs - bs);
        else
            hue = 240.0f + 60.0f * (gs - rs);
        if (!std::isfinite(hue)) {
            hue = 0.0f;
            h.saturation = 0.0f;
        }
        if (!(hue >= 0.0f))
            hue += 360.0f;
        if (hue >= 360.0f)
            hue -= 360.0f;
        h.hue = hue;
    }
    return h;
}

// The hue curve's value at a hue: x = fmod(hue - hueOffset + 360, 360) / 360 on the table.
inline float hueCurveValue(const Curve& curve, float hue)
{
    const float x = modulo360(hue - curve.hueOffset + 360.0f) * 0.0027777778f;
    return curve.valueAt(x);
}

// A hue curve that would change nothing: no points, or every point at y = 0.5.
inline bool hueCurveNeutral(const Curve* curve)
{
    if (!curve || curve->pointCount() == 0)
        return true;
    for (int i = 0; i < curve->pointCount(); ++i)
        if (curve->point(i).y != 0.5f)
            return false;
    return true;
}

// A "Hue Region" entry: the curve made cyclic, the point presets, the hue-curve control.
inline ModParameter hueRegionEntry(Curve curve, bool visible = true)
{
    curve.setCyclic(true);
    ModParameter p = tone::curveEntry("Hue Region", curve, visible);
    p.controlStyle = 10;
    return p;
}

// The Amount entry of the hue curves: 0..1, shown 0..100.
inline ModParameter hueAmountEntry(const char* name, float value, bool visible = true)
{
    return shownFloatEntry(name, value, 0.0f, 1.0f, 0.0f, 100.0f, visible);
}

// The hover animation of a "Hue Region" entry: the curve steps through the tracks, one second
// each, while its hue offset turns from 0 to 360 over 3 s.
inline void addHueRegionAnimators(ImageMod& mod, ModParameter* region, const GrowStringArray& tracks)
{
    GrowArray<float> durations;
    for (int i = 0; i < tracks.count; ++i)
        durations.push(1.0f);
    mod.addCurveAnimator(region, tracks, durations);
    tone::addFloatKeys(mod, region, "0 360", 3.0);
}

// The render of a hue curve (Amount at entry 0, Hue Region at entry 1): rows in parallel,
// row(y, region, image, amount, version, mask, geometry) doing one. An Amount of 0, a neutral
// curve or an image without samples leaves the image alone.
template <typename T, typename Row>
void renderHueCurveRows(const ImageMod& mod, ImageBuffer<T>& image, const ApplyContext* context, Row row)
{
    const float amount = tone::floatValue(mod, 0);
    const Curve* region = tone::curveValue(mod, 1);
    if (amount == 0.0f || hueCurveNeutral(region) || !image.data || image.fPixelWidth < 1)
        return;
    const ImageModSelector* mask = tone::maskOf(context);
    const RenderGeometry* geometry = tone::geometryOf(context);
    const int version = mod.version;
    tone::forEachRow(image.height, [&](int y) { row(y, *region, image, amount, version, mask, geometry); });
}

} // namespace colorfx
