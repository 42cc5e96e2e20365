// The preset library as the Presets folder holds it: its sections and preset files,
// the presets built from them, and the order the starred presets come back in. The
// Presets tab is filled from this once, at start-up.
#pragma once

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class ImageMod;

struct PresetFile {
    DMString path;       // full path
    bool isLut = false;  // a ".cube" file, else a ".lyf" filter file
};

struct PresetSection {
    GrowString title;                 // "My Presets", or the sub-folder's name
    std::vector<PresetFile> presets;  // in name order ignoring case; may be empty
};

// "My Presets" (the folder's own preset files) first, then one section per sub-folder
// that holds anything at all, in name order ignoring case. Only one level of
// sub-folders is read; a missing folder gives "My Presets" alone, empty.
std::vector<PresetSection> scanPresetFolder(const DMString& presetsFolder);

// The preset of a file, owned by the caller: the compound read from a filter file
// (an empty one when the file does not read), or a compound named after a LUT file
// (its name up to the last ".") holding one Cube LUT on that file.
ImageMod* createPresetFromFile(const PresetFile& file, const GrowArray<ImageMod*>& prototypes);

// For each starred path in order, the index of every preset whose source path equals
// it, in preset order: a path starred twice comes back twice, a path naming no
// preset (or an empty one) not at all.
std::vector<int> favoritePresetOrder(const GrowStringArray& starred, const std::vector<GrowString>& sourcePaths);
