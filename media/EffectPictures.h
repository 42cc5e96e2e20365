#pragma once
// Pictures that effects load from paths a filter file names (a custom border, an image
// overlay, a watermark). Filter files are shared between users, so such a path is only
// opened when it is a regular file of a sane size, and a picture that cannot be loaded
// is reported once per path instead of at every render, never by a box on a render thread.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/data/GrowString.h"

// Files above this are refused before any decoding.
constexpr long long kEffectPictureMaxBytes = 1LL << 30;

// loadImage of the path into image, after the file checks; the codec paths stay quiet and
// a failure is reported through reportEffectPictureProblem.
bool loadEffectPicture(const GrowString& path, IntImage& image, bool applyProfile);
// The program's 8-bit load (the ByteImage file constructor's) into a 4-channel image,
// after the same checks; ":/" resource paths skip the file checks.
bool loadEffectPicture8(const GrowString& path, ByteImage& image);

// Reports a problem with a picture once per path: queued to the GUI thread when an
// application runs, else a line on standard error. Later reports of the path are dropped
// until forgetEffectPictureProblem (the effect's path changed).
void reportEffectPictureProblem(const GrowString& path, const char* reason);
void forgetEffectPictureProblem(const GrowString& path);
// How many problems have been reported so far (for tests).
int effectPictureProblemCount();
