#pragma once
// The prototypes of the camera looks, which the main window appends to the prototype
// registry (no panel section lists them) so that filter files and presets naming a look
// load it.

#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;

// Appends one new prototype of each look at its current version: the camera list in its
// order, and Hipster, Plastic and Saloon to the second list; the caller owns them.
void cameraModList(GrowArray<ImageMod*>& cameraList, GrowArray<ImageMod*>& moreList);
