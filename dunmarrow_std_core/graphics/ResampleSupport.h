#pragma once
// Pieces shared by the resamplers of ImageBuffer and IntImage (and the row loops of IntImage):
// the row split, the float clamp, the source box of a filtered sample and the nearest-neighbour step.

#include <algorithm>

#include "platform/Parallel.h"

namespace resample {

// Runs body(row) for rows 0..rows-1 on the parallel-for; a single row stays on the calling thread.
template <typename Body>
void forEachRow(int rows, Body&& body)
{
    if (rows <= 0)
        return;
    if (rows == 1) {
        body(0);
        return;
    }
    platform::parallelFor(0, rows, body);
}

inline float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The source pixels a filtered sample of footprint d at (x, y) covers, in single precision:
// the box starts d / 2 before the point, both corners clamped into the image.
struct SampleBox {
    float x0, x1, y0, y1;
    int ix0, ix1, iy0, iy1;

    // The weight of column (row) i of the box from first to last whose corners are from and
    // to: whole inside, the covered part at the two edges.
    static float edgeWeight(int i, int first, int last, float from, float to)
    {
        float w = 1.0f;
        if (i == first)
            w = static_cast<float>(first + 1) - from;
        if (i == last)
            w = to - static_cast<float>(last);
        return w;
    }
    float columnWeight(int xx) const { return edgeWeight(xx, ix0, ix1, x0, x1); }
    float rowWeight(int yy) const { return edgeWeight(yy, iy0, iy1, y0, y1); }
};

// Fills box for a W x H image; false when a corner is not a number (the sample is left as it is).
inline bool sampleBox(float x, float y, float d, int W, int H, SampleBox& box)
{
    box.x0 = clampf(x - d / 2.0f, 0.0f, static_cast<float>(W - 1));
    box.x1 = clampf(box.x0 + d, 0.0f, static_cast<float>(W - 1));
    box.y0 = clampf(y - d / 2.0f, 0.0f, static_cast<float>(H - 1));
    box.y1 = clampf(box.y0 + d, 0.0f, static_cast<float>(H - 1));
    if (box.x0 != box.x0 || box.y0 != box.y0 || box.x1 != box.x1 || box.y1 != box.y1)
        return false;
    box.ix0 = static_cast<int>(box.x0);
    box.ix1 = static_cast<int>(box.x1);
    box.iy0 = static_cast<int>(box.y0);
    box.iy1 = static_cast<int>(box.y1);
    return true;
}

// A footprint above two pixels reaches 18% further (in double), so that a strong reduction
// does not alias.
inline float widenedFootprint(float footprint)
{
    if (footprint > 2.0f)
        footprint = static_cast<float>(static_cast<double>(footprint) * 1.18);
    return footprint;
}

// Nearest-neighbour scaling of one axis: source / target length in single precision, and the
// source index of target index i, offset by half a step and kept inside the source.
struct NearestStep {
    float ratio;
    int half;
    int last;

    NearestStep(int sourceLength, int targetLength)
        : ratio(static_cast<float>(sourceLength) / static_cast<float>(targetLength)),
          half(static_cast<int>(ratio / 2.0f)), last(sourceLength - 1)
    {
    }
    int source(int i) const { return std::min(static_cast<int>(static_cast<float>(i) * ratio) + half, last); }
};

} // namespace resample
