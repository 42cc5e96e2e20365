#pragma once
// The Painted Mask's soft round brush: its stamp, one dab of it into a mask, and the box
// of what a stroke changed. The masks are the selector's grey 16-bit images; the caller
// holds the mask's painting lock around the dab and the box.

#include "dunmarrow_std_core/graphics/IntImage.h"

class PaintedMaskStore;

// Makes stamp the (2 halfWidth + 1) x (2 halfHeight + 1) grey 16-bit brush tip: full
// inside sharpness x halfWidth from its centre, 0 beyond halfWidth, an eased falloff
// between; rows are scaled by width / height so a wide stamp covers an ellipse. A
// sharpness outside 0..1 (or NaN) is held to 0..1; negative halves count as 0.
void buildBrushStamp(IntImage& stamp, int halfWidth, int halfHeight, float sharpness);

// Adds stamp x strength to every mask pixel under the stamp placed with its top-left
// corner at (left, top): truncated, held to 0..65535. Stamp pixels outside the mask are
// skipped; a NaN strength changes nothing. Both images grey 16-bit.
void applyBrushStamp(IntImage& mask, const IntImage& stamp, int left, int top, float strength);

// The smallest box holding every pixel that differs between the two images; false when
// none differs or they are not alike in size, format and depth.
bool differingBox(const IntImage& before, const IntImage& after, PixelRect& box);

// One dab of the stamp, centred under the point given as fractions of the photo's width
// and height (the mask stretches over the whole photo), into the store's painted mask
// while holding its painting lock. A point far off the photo paints nothing.
void paintMaskDab(PaintedMaskStore& store, const IntImage& stamp, float fractionX, float fractionY, float strength);

// Swaps the box's pixels with the painted mask's at (left, top), while holding the
// store's painting lock, and asks the selector to refresh what it derives from the mask
// (its refresh request, queued once).
void exchangeMaskBox(PaintedMaskStore& store, IntImage& box, int left, int top);
