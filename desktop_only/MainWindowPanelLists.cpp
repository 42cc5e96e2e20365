// What the command palette reads of the tool panel: the Adjustments tab's effects and
// the Presets tab's sections. Until the panel shows its tabs these answer from what the
// window holds already: the registry's leading run of the tab's effects (the legacy
// effects and camera looks after it have no list buttons), and the presets as one
// section.

#include "desktop_only/CommandPaletteLists.h"
#include "desktop_only/MainWindow.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"

namespace {

// How many of the registry's first prototypes the Adjustments tab lists.
int adjustmentTabCount()
{
    static const int count = [] {
        GrowArray<ImageMod*> list;
        int32_t starts[kEffectCategoryCount] = {};
        adjustmentModList(list, starts);
        for (int i = 0; i < list.count; ++i)
            delete list[i];
        return int(list.count);
    }();
    return count;
}

}  // namespace

std::vector<ImageMod*> MainWindow::adjustmentModsOfPanel() const
{
    std::vector<ImageMod*> mods;
    for (int i = 0; i < modPrototypes.count && i < adjustmentTabCount(); ++i)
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
