/*
 * Builds the palette's texts and maps an entry's index back to its mod. The commands run parallel
 * to the effects followed by the presets, so both functions depend on that order.
 */
#include "desktop_only/CommandPaletteLists.h"

#include <algorithm>

#include "mods/ImageMod.h"

ImageMod* CommandPaletteLists::chosen(int index, bool* isPreset) const
{
    const int effectCount = int(effects.size());
    // With 3 effects and 2 presets, index 4 gives presets[1]; index 5 returns null yet still sets
    // isPreset to true.
    if (isPreset)
        *isPreset = index >= effectCount;
    if (index >= 0 && index < effectCount)
        return effects[size_t(index)];
    if (index >= effectCount && index < effectCount + int(presets.size()))
        return presets[size_t(index - effectCount)];
    return nullptr;
}

CommandPaletteLists buildCommandPaletteLists(const std::vector<ImageMod*>& adjustments,
                                             const std::vector<PaletteSection>& sections)
{
    CommandPaletteLists lists;
    for (ImageMod* mod : adjustments)
        if (mod && std::find(lists.effects.begin(), lists.effects.end(), mod) == lists.effects.end())
            lists.effects.push_back(mod);
    for (ImageMod* mod : lists.effects)
        lists.commands.push_back(DMString(mod->label().c_str()));
    for (const PaletteSection& section : sections) {
        for (ImageMod* mod : section.mods) {
            // Skipping before both pushes keeps presets and commands aligned.
            if (!mod)
                continue;
            lists.presets.push_back(mod);
            lists.commands.push_back(section.name + " - " + mod->label().c_str());
        }
    }
    return lists;
}
