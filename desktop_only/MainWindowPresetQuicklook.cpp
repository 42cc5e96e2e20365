// The presets Quicklook: the grid of every preset of the Presets tab rendered on the
// current photo, over the whole window; a click applies one.

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPreviewChooser.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

constexpr int kPresetsTab = 1;

}  // namespace

// The choosers live as long as the window, hidden until asked for.
void MainWindow::createPreviewChoosers()
{
    presetChooser = new DMPreviewChooser(this);
    presetChooser->hide();
    connect(presetChooser, &DMPreviewChooser::previewChosen, this, &MainWindow::filterPreviewChosen);
    connect(presetChooser, &DMPreviewChooser::sectionEnabled, this, &MainWindow::previewSectionEnabled);
}

void MainWindow::showPresetQuicklook(bool append)
{
    if (!presetChooser || documents.count == 0)
        return;
    const DocumentTab& document = documents[currentDocument];
    // The photo through its crop and size, no larger than the window: every thumbnail
    // starts from this small picture, never from the full photo.
    if (auto* viewer = qobject_cast<DMMediaWidget*>(document.viewer))
        viewer->renderGeometryPreview(hoverSourceImage, int(float(width()) * uiScale()),
                                      int(float(height()) * uiScale()));

    GrowArray<ImageMod*> baseMods;
    ImageMod* profile = nullptr;
    if (document.tray) {
        const GrowArray<ImageMod*> flattened = document.tray->flattenedMods(false, true);
        GrowArray<ImageMod*> kept;
        for (int i = 0; i < flattened.count; ++i) {
            ImageMod* mod = flattened[i];
            if (!mod || mod->hasRoleTag(RoleOutputSize) || mod->hasRoleTag(RoleCrop))
                continue;
            if (mod->pinned || append)
                kept.push(mod);
        }
        baseMods = sortModsByStage(kept);
        profile = document.tray->activeColorProfileMod();
    }
    const GrowArray<PanelSection> sections = toolPanel ? toolPanel->sectionsOfTab(kPresetsTab)
                                                       : GrowArray<PanelSection>();

    presetChooser->setGeometry(0, 0, width(), height());
    presetChooser->populate(&hoverSourceImage, sections, baseMods, append, kPresetsTab, profile);
    presetChooser->show();
    presetChooser->setFocus();
    presetChooser->raise();
}

void MainWindow::filterPreviewChosen(ImageMod* mod, bool append)
{
    if (!mod)
        return;
    applyModToTray(mod, append, true, false);
    rememberPresetIndex(mod);
}

void MainWindow::previewSectionEnabled(int tabId, GrowString title, bool open)
{
    if (toolPanel)
        toolPanel->setSectionCollapsed(tabId, title, !open);
}
