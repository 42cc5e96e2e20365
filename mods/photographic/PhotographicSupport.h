#pragma once
// Small pieces the photographic effects share: hover-preview periods and entry values
// held to their limits.

#include <cstdint>

#include "mods/ImageMod.h"

namespace photographic {

// Hover-preview periods: the duration over the single-precision frame interval, divided in
// double precision and truncated (1 s gives 19 frames, 3 s gives 59).
inline int32_t framesFor(float seconds, float interval)
{
    const double q = double(seconds) / double(interval);
    if (!(q > 0.0))
        return 0;
    return q >= 2147483647.0 ? 2147483647 : int32_t(q);
}

// An entry's Float value held to the entry's own limits, as a filter file may hold any
// number; 0 for a value that is not a number or an entry that holds no Float.
inline float valueWithin(const ImageMod& mod, int index, float lo, float hi)
{
    const ModParameter* p = mod.parameterAt(index);
    const float v = p ? heldFloatParameterValue(*p) : 0.0f;
    if (!(v == v))
        return 0.0f;
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace photographic
