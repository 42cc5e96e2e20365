// What the command palette reads of the tool panel: the Adjustments tab's effects and
// the Presets tab's sections. Until the panel has its tabs these answer from what the
// window holds already: the prototypes, and the presets as one unnamed section.

#include "desktop_only/CommandPaletteLists.h"
#include "desktop_only/MainWindow.h"

std::vector<ImageMod*> MainWindow::adjustmentModsOfPanel() const
{
    std::vector<ImageMod*> mods;
    for (int i = 0; i < modPrototypes.count; ++i)
        mods.push_back(modPrototypes[i]);
    return mods;
}

std::vector<PaletteSection> MainWindow::presetSectionsOfPanel() const
{
    PaletteSection presets;
    presets.name = "Presets";
    const GrowArray<ImageMod*> mods = presetsOfPanel();
    for (int i = 0; i < mods.count; ++i)
        presets.mods.push_back(mods[i]);
    if (presets.mods.empty())
        return {};
    return {presets};
}
