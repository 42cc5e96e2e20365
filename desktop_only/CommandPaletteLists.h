// CommandPaletteLists: what "Quick Search" offers: the Adjustments tab's effects once
// each, then every preset of the Presets tab as "<section> - <label>", and what the
// index of a chosen entry names.
#pragma once

#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;

// One section of the Presets tab: its name and its mods in panel order.
struct PaletteSection {
    DMString name;
    std::vector<ImageMod*> mods;
};

struct CommandPaletteLists {
    std::vector<ImageMod*> effects;  // each mod once, at its first place
    std::vector<ImageMod*> presets;  // section by section; a preset in two sections twice
    std::vector<DMString> commands;  // effects' labels, then the presets' texts

    // The entry's mod and whether it is a preset; null for an index outside the list.
    ImageMod* chosen(int index, bool* isPreset) const;
};

// adjustments: the mods of every list button of the Adjustments tab in panel order
// (favourites repeat mods of their categories); sections: the Presets tab's, collapsed
// ones included.
CommandPaletteLists buildCommandPaletteLists(const std::vector<ImageMod*>& adjustments,
                                             const std::vector<PaletteSection>& sections);
