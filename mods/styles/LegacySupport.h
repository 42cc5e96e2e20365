#pragma once
// Pieces the legacy effects share: their entry templates, the parallel pixel loop most of
// them run, the reading of an Amount that must be a number, and safe float-to-int steps for
// positions that values from filter files can push out of range.

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageMod.h"
#include "mods/ModParameter.h"
#include "mods/tone_color/ColorEffectSupport.h"
#include "mods/tone_color/StageRows.h"
#include "mods/tone_color/ToneKernels.h"
#include "platform/Parallel.h"

namespace legacy {

// A Float entry whose limits only set the slider: filter files may store any value.
inline ModParameter unclampedEntry(const char* name, float value, float minimum, float maximum)
{
    ModParameter p{GrowString(name), true};
    p.setFloat(value, minimum, maximum, false, false);
    return p;
}

// The colour of an entry; black when the entry holds none.
inline ColorRGBA colourAt(const ImageMod& mod, int index)
{
    ColorRGBA c;
    colorfx::colourValue(mod, index, c);
    return c;
}

// The Amount a legacy render works with, held to the limits its entry clamps at: false when
// it must leave the image alone, that is when entry `index` holds no Float or holds
// `neutral`, or (from a damaged file) a value that is not a number, which no formula of
// these effects turns into a picture.
inline bool activeAmount(const ImageMod& mod, int index, float neutral, float& amount)
{
    if (!tone::holdsFloat(mod, index))
        return false;
    amount = tone::floatValue(mod, index);
    return amount != neutral && !std::isnan(amount);
}

// Amount (entry 0, held to its limits) and colour (entry 1) of the colour effects; false
// when the Amount leaves the image alone: 0, not a number, or no Float at all (as 0).
inline bool amountAndColour(const ImageMod& mod, float& amount, ColorRGBA& colour)
{
    amount = tone::floatValue(mod, 0);
    if (amount == 0.0f || std::isnan(amount))
        return false;
    colour = colourAt(mod, 1);
    return true;
}

// A grain entry as the grain renders use it: inside its 0..100 limits (NaN as 0). A file
// may hold any value, and the grains' size, number and kernels follow these entries.
inline float grainEntry(const ImageMod& mod, int index)
{
    const float v = tone::floatValue(mod, index);
    return v > 0.0f ? (v < 100.0f ? v : 100.0f) : 0.0f;
}

// A render scale that can divide: 0, negative and non-finite scales count as 1.
inline float usableScale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

// The entries and hover animation of both grains: "Amount", "Scale", "Uniformity" 0..100 at a
// frame interval of 0.4 s.
inline void addGrainEntries(ImageMod& mod, float amount, float scale, float uniformity)
{
    mod.frameIntervalSeconds = 0.4f;
    ModParameter* a = mod.addParameter(tone::floatEntry("Amount", amount, 0.0f, 100.0f, false));
    ModParameter* s = mod.addParameter(tone::floatEntry("Scale", scale, 0.0f, 100.0f, false));
    ModParameter* u = mod.addParameter(tone::floatEntry("Uniformity", uniformity, 0.0f, 100.0f, false));
    tone::addFloatKeys(mod, a, "60 20 60", 2.348);
    tone::addFloatKeys(mod, s, "30 75 30", 3.577);
    tone::addFloatKeys(mod, u, "0 100 0", 3.0);
}

// Row blocks of the image, one parallel index per block: body(firstRow, lastRow) handles
// rows [firstRow, lastRow). The blocks hold about as many pixels as tone::pixelBlocks cuts
// (whole rows, at least one), so a large image gives each thread several; the whole image is
// one block on the calling thread when the machine reports one thread or a test forces the
// loops serial.
template <typename Body>
void forEachRowBlock(int width, int height, Body&& body)
{
    tone::forEachRowBlockOf(width, height, std::forward<Body>(body));
}

// body(pixel, x, y) for every pixel, in row blocks on the parallel-for. The body must keep
// no state from one pixel to the next: the blocks run in any order.
template <typename T, typename Body>
void forEachPixel(ImageBuffer<T>& image, Body&& body)
{
    if (!image.data || image.width < 1 || image.height < 1)
        return;
    const int channels = image.fPixelWidth;
    const int width = image.width;
    forEachRowBlock(width, image.height, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            T* p = image.row(y);
            for (int x = 0; x < width; ++x, p += channels)
                body(p, x, y);
        }
    });
}

// The entries of the colour effects: "Amount" 0..1 (shown 0..100), then "Color".
inline void addAmountAndColour(ImageMod& mod, float amount, const ColorRGBA& colour)
{
    mod.addParameter(tone::floatEntry("Amount", amount, 0.0f, 1.0f, true));
    mod.addParameter(colorfx::colourEntry("Color", colour));
}

// The pixel loop of the colour effects, which ignore the mask: body(pixel, amount,
// colour[3]) on every pixel (forEachPixel), unless the Amount leaves the image alone or, for renders that
// address three samples (threeSamples), the image has fewer channels.
template <typename T, typename Body>
void forEachColouredPixel(const ImageMod& mod, ImageBuffer<T>& image, bool threeSamples, Body&& body)
{
    float a;
    ColorRGBA c;
    if (!amountAndColour(mod, a, c) || (threeSamples && image.fPixelWidth < 3))
        return;
    const float colour[3] = {c.r, c.g, c.b};
    forEachPixel(image, [&](T* p, int, int) { body(p, a, colour); });
}

// Truncation toward zero that stays defined for any float: NaN gives 0, values beyond the
// int range the nearest end of it.
inline int32_t truncToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline int64_t truncToInt64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return int64_t(9200000000000000000LL);
    if (v <= -9.2e18)
        return -int64_t(9200000000000000000LL);
    return static_cast<int64_t>(v);
}

// A fraction of a sample: byte samples are divided by 255 in double precision (rounded to
// float), float samples by 255 in single precision.
inline float unitOf(uint8_t v) { return static_cast<float>(v / 255.0); }
inline float unitOf(float v) { return v / 255.0f; }
// The same for a value computed from samples of type T (a luma, say).
template <typename T>
inline float unitFor(float v)
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return static_cast<float>(v / 255.0);
    else
        return v / 255.0f;
}

} // namespace legacy
