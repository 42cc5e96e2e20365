#pragma once
// Test helper: replaces the point list of a pixel-position entry.

#include <initializer_list>
#include <utility>

#include "mods/ImageModVariableData.h"

namespace testsupport {

// The entry's points become `list` (x, y pairs), in order.
inline void setPixelPoints(ImageModVariableDataPixel* p, std::initializer_list<std::pair<float, float>> list)
{
    p->points.clear();
    for (auto xy : list) {
        ImageModVariableDataPixel::Point q;
        q.x = xy.first;
        q.y = xy.second;
        p->points.push(q);
    }
}

} // namespace testsupport
