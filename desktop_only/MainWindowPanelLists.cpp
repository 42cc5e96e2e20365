// What the command palette reads of the tool panel: the mods of every list button of
// the Adjustments tab (favourites included, so an effect may come twice) and the
// Presets tab's sections.

#include "desktop_only/CommandPaletteLists.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"

namespace {

const int kAdjustmentsTab = 0;
const int kPresetsTab = 1;

}  // namespace

std::vector<ImageMod*> MainWindow::adjustmentModsOfPanel() const
{
    std::vector<ImageMod*> mods;
    if (!toolPanel)
        return mods;
    const GrowArray<ImageMod*> rows = toolPanel->modsOfTab(kAdjustmentsTab, GrowString(""));
    for (int i = 0; i < rows.count; ++i)
        mods.push_back(rows[i]);
    return mods;
}

std::vector<PaletteSection> MainWindow::presetSectionsOfPanel() const
{
    std::vector<PaletteSection> sections;
    if (!toolPanel)
        return sections;
    const GrowArray<PanelSection> panelSections = toolPanel->sectionsOfTab(kPresetsTab);
    for (int i = 0; i < panelSections.count; ++i) {
        PaletteSection section;
        section.name = panelSections[i].name.c_str();
        for (int j = 0; j < panelSections[i].mods.count; ++j)
            section.mods.push_back(panelSections[i].mods[j]);
        sections.push_back(section);
    }
    return sections;
}
