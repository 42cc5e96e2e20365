#pragma once
// Small pieces shared by the mask classes: the entries they build alike, typed entry values
// with the masks' fallbacks, a pixel's red, green and blue or HSV, and the curve lookup.

#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ModParameter.h"

namespace selector_support {

// A 0..1 Float entry, both ends clamped, shown as 0..100, with the plain slider (style 0).
inline ModParameter percentEntry(const char* name, float value)
{
    ModParameter p(name, true);
    p.setFloat(value, 0.0f, 1.0f, true, true);
    ImageModVariableDataFloat* f = p.asFloat();
    f->displayMinimum = 0.0f;
    f->displayMaximum = 100.0f;
    f->useDisplayRange = true;
    p.controlStyle = 0;
    return p;
}

// The masks' "Method" choice: "Normal" or "Inverted", the given one selected.
inline ModParameter normalInvertedEntry(int index)
{
    ModParameter m("Method", true);
    m.value = new ImageModVariableDataChoice(GrowStringArray{GrowString("Normal"), GrowString("Inverted")}, index, -1,
                                             true);
    return m;
}

// A "Points" entry holding two positions (fractions of the picture, tracked on hover and
// allowed outside it) for the point control (style 14), drawn as the hint says.
inline ModParameter twoPointEntry(float x0, float y0, float x1, float y1, const char* hint)
{
    ModParameter pts("Points", true);
    ImageModVariableDataPixel* value = new ImageModVariableDataPixel(x0, y0, true, true);
    ImageModVariableDataPixel::Point second;
    second.x = x1;
    second.y = y1;
    value->points.push(second);
    pts.value = value;
    pts.controlStyle = 14;
    pts.hints.push(GrowString(hint));
    return pts;
}

// The Float value of entry i held to the limits it clamps at, 0 when missing or of another type.
inline float floatAt(const ImageMod& mod, int i)
{
    const ModParameter* p = mod.parameterAt(i);
    return p ? heldFloatParameterValue(*p) : 0.0f;
}

// A 0..1 entry as the mask uses it: values a filter file left outside the entry's limits
// (or NaN) are brought back, so a mask never answers NaN or a strength beyond 0..1.
inline float unitValue(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

inline float unitAt(const ImageMod& mod, int i) { return unitValue(floatAt(mod, i)); }

// The selected index of a Choice entry, 0 when it holds none.
inline int choiceAt(const ImageMod& mod, int i)
{
    const ModParameter* p = mod.parameterAt(i);
    const ImageModVariableDataChoice* c = p ? p->asChoice() : nullptr;
    return c ? c->selectedIndex : 0;
}

inline const ImageModVariableDataPixel* pixelAt(const ImageMod& mod, int i)
{
    const ModParameter* p = mod.parameterAt(i);
    return p ? p->asPixel() : nullptr;
}

// Point k of a Pixel entry; a list that a filter file shortened falls back to the
// position the entry was created with, so a mask never reads past the list.
inline ImageModVariableDataPixel::Point pointOr(const ImageModVariableDataPixel* value, int k, float x, float y)
{
    if (value && k >= 0 && k < value->points.count && value->points.items)
        return value->points.items[k];
    ImageModVariableDataPixel::Point p;
    p.x = x;
    p.y = y;
    return p;
}

// Red, green and blue of a pixel; images with fewer than three channels read as grey.
template <typename T>
inline void rgbOf(const T* pixel, int channels, float rgb[3])
{
    if (channels >= 3) {
        rgb[0] = float(pixel[0]);
        rgb[1] = float(pixel[1]);
        rgb[2] = float(pixel[2]);
    } else {
        rgb[0] = rgb[1] = rgb[2] = float(pixel[0]);
    }
}

// Hue (degrees), saturation and value (0..1) of a pixel through rgbToHsv8 / rgbToHsvF;
// images with fewer than three channels read as grey.
inline void hsvOf(const uint8_t* pixel, int channels, float& h, float& s, float& v)
{
    const uint8_t grey[3] = {pixel[0], pixel[0], pixel[0]};
    rgbToHsv8(channels >= 3 ? pixel : grey, &h, &s, &v);
}

inline void hsvOf(const float* pixel, int channels, float& h, float& s, float& v)
{
    const float grey[3] = {pixel[0], pixel[0], pixel[0]};
    rgbToHsvF(channels >= 3 ? pixel : grey, &h, &s, &v);
}

// L(c, x) on the curve's 2048-entry table: T[2047] from x >= 1, T[0] for x <= 0 or NaN,
// linear between neighbouring entries otherwise.
inline float tableLookup(const Curve& curve, float x)
{
    const int n = curve.table.count;
    const float* T = curve.table.items;
    if (n <= 0 || !T)
        return 0.0f;
    if (x >= 1.0f)
        return T[n - 1];
    if (x > 0.0f) {
        const float y = x * 2047.0f;
        int i = int(y);
        if (i > n - 2)
            return T[n - 1];
        return (float(i + 1) - y) * T[i] + (y - float(i)) * T[i + 1];
    }
    return T[0];
}

} // namespace selector_support
