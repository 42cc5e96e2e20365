#pragma once
// A document's photo as the float working image.

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

struct MediaInfo;

// Loads the photo through loadImage into the float image (samples 0..255, its channel
// count kept; RGBA into three channels is put on black), converted from the file's ICC
// profile straight to sRGB when the file is not sRGB already, and hands the file's
// record to info. False, with the image as it was, when the photo does not load.
bool loadWorkingImage(FloatImage& image, const DMString& path, MediaInfo* info);
