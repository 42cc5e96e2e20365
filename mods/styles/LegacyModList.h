#pragma once
// The prototypes of the legacy effects, which the main window adds to the prototype registry
// (no panel button) so that old filter files and presets naming them still load.

#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;

// Appends one new prototype of each legacy effect, in registration order, with a crop and the
// older single-spot mask; the caller owns them. Grain Legacy is not among them.
void legacyModList(GrowArray<ImageMod*>& list);
