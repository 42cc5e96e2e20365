#pragma once
// What the rows of ByteImage::drawDiscMask share, and one row of it.

#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

struct DiscMaskRows {
    ByteImage* image = nullptr;
    int32_t inner2 = 0;        // squared radii, truncated
    int32_t outer2 = 0;
    float range = 0.0f;        // outer2 - inner2
    int32_t cx = 0, cy = 0;    // the image centre (integer halves)
    bool transformed = false;  // a scale other than 1: pixels go through the inverse map
    double inverse[16] = {};   // the inverse of the squash-and-turn about the centre
};

// Row y of the disc: writes only that row.
void discMaskRow(const DiscMaskRows& rows, int y);
