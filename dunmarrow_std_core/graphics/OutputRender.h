#pragma once
// The output render: a whole mod list at output size into 8-bit or 16-bit sRGB samples.

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class ImageMod;
class IntImage;
struct MediaInfo;

// Renders source through the geometry mods and then the whole list at width x height
// (either below 1: the size the mods give) into out, whose depth chooses 8 or 16 bits.
// With convertColors the samples are converted to sRGB and info (may be null) is tagged
// with the built-in sRGB profile. The list's storage is released; the mods stay the caller's.
// A size beyond outputSizeAllowed, or one that cannot be allocated, leaves out empty (0 x 0,
// its depth kept) without rendering.
void renderForOutput(const FloatImage& source, IntImage& out, int width, int height,
                     GrowArray<ImageMod*> mods, bool convertColors, MediaInfo* info);
// The same for a source the caller gives up, which is left empty: when the geometry mods
// leave its pixels as they are (its own size, no crop, straighten, border or resize) the
// mods render on its own samples, and otherwise it goes as soon as their copy is made, so
// the render holds one working image where renderForOutput holds two.
void renderForOutputTaking(FloatImage& source, IntImage& out, int width, int height, GrowArray<ImageMod*> mods,
                           bool convertColors, MediaInfo* info);

// Whether a width x height output may be rendered: both above 0, within the output
// geometry's largest picture, and its working image within the memory budget the picture
// readers keep to (a quarter of the machine's memory), so a size typed into the save
// options cannot take the memory the program and the user's unsaved work live in.
bool outputSizeAllowed(int width, int height);
