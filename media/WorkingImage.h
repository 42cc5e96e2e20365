#pragma once
// A document's photo as the float working image.

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class IntImage;
struct MediaInfo;

// Loads the photo through loadImage into the float image (samples 0..255, its channel
// count kept; RGBA into three channels is put on black), converted from the file's ICC
// profile straight to sRGB when the file is not sRGB already, and hands the file's
// record to info. False, with the image as it was, when the photo does not load.
bool loadWorkingImage(FloatImage& image, const DMString& path, MediaInfo* info);

// The two halves of loadWorkingImage, for a photo held in its smaller decoded form until
// it is worked on: the decoded frame (8 or 16 bits a sample, already converted to sRGB)
// with the file's record in info (false when it does not load, info then left alone),
// and the working image made from such a frame (false when memory runs out).
bool loadWorkingFrame(IntImage& frame, const DMString& path, MediaInfo* info);
bool workingImageFromFrame(FloatImage& image, IntImage& frame);
