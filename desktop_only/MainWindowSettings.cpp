// What the main window keeps between runs: the built-in presets installed into the
// Presets folder, the Presets tab built from that folder, and the window's settings
// restored at start and saved at close.

#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DefaultFilterInstall.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/PresetLibrary.h"
#include "desktop_only/WindowSettings.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/utility/ImageModTextOverlay.h"

namespace {

GrowString key(const char* name)
{
    return GrowString(name);
}

QRect primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

}  // namespace

// Installed: the installation ran; upgraded: the stored presets were older.
void MainWindow::installDefaultFilters(bool& installed, bool& upgraded)
{
    installed = false;
    upgraded = false;
    const GrowString dataFolder = userDataFolder();
    if (dataFolder.length() == 0)
        return;
    installDefaultFilterArchive(dataFolder, QString::fromUtf8(defaultFiltersResource), preferencesDocument, installed,
                                upgraded);
}

// The Presets tab, read once from the Presets folder; later changes edit the tab.
void MainWindow::loadPresetLibrary()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const GrowStringArray collapsed = toolPanel->collapsedSections(1);
    const std::vector<PresetSection> sections = scanPresetFolder(DMString((userDataFolder() + "Presets/").c_str()));

    toolPanel->clearTab(1);
    toolPanel->addBigButton(1, 2, GrowString("Quicklook"), true, false);
    toolPanel->addBigButton(1, 9, GrowString("Save Preset..."), false, true);
    toolPanel->addBigButton(1, 10, GrowString("Add Session Preset"), false, true);
    toolPanel->addHeader(1, GrowString("Favorites"), true, GrowString(""));
    toolPanel->addHeader(1, GrowString("Session Presets"), true, GrowString(""));
    toolPanel->addHeader(1, GrowString("My Presets"), true, GrowString(""));

    // Filter presets can be starred; LUT presets have no file of their own to remember.
    std::vector<DMPanelItemListButton*> starrable;
    std::vector<GrowString> sourcePaths;
    for (size_t s = 0; s < sections.size(); ++s) {
        if (s > 0)
            toolPanel->addHeader(1, sections[s].title, true, GrowString(""));
        for (const PresetFile& file : sections[s].presets) {
            ImageMod* preset = createPresetFromFile(file, modPrototypes);
            DMPanelItemListButton* row = toolPanel->addModButton(true, 1, preset, true, true);
            if (!file.isLut) {
                starrable.push_back(row);
                sourcePaths.push_back(preset->sourcePath());
            }
        }
    }

    const GrowStringArray starred =
        preferencesDocument.getStringArray(GrowString("StarredFilterList"), GrowStringArray(), false);
    for (int index : favoritePresetOrder(starred, sourcePaths))
        toolPanel->addToFavorites(starrable[size_t(index)]);
    for (int32_t i = 0; i < collapsed.count; ++i)
        toolPanel->setSectionCollapsed(1, collapsed[i], true);
    toolPanel->setCurrentTab(1);
    QApplication::restoreOverrideCursor();
}

// The Presets tab's presets, all sections in panel order.
GrowArray<ImageMod*> MainWindow::presetsOfPanel() const
{
    return toolPanel ? toolPanel->modsOfTab(1, GrowString("")) : GrowArray<ImageMod*>();
}

void MainWindow::restoreSettings()
{
    const QRect screen = primaryScreenGeometry();
    const GrowString geometry =
        preferencesDocument.getString(key("WindowGeometry"), GrowString(defaultWindowGeometryText), false);
    const QRect placed = restoredWindowGeometry(geometry, screen.width(), screen.height());
    setGeometry(placed.translated(screen.topLeft()));
    if (preferencesDocument.getBool(key("IsFullscreen"), false, false))
        showMaximized();

    const bool hoverPreviews = preferencesDocument.getBool(key("UseHoverPreviews"), true, false);
    toolPanel->hoverPreviewsEnabled = hoverPreviews;
    if (hoverPreviewsAction)
        hoverPreviewsAction->setChecked(hoverPreviews);
    // The same default as the constructor's read: a value that does not read as a bool
    // leaves the controls autohiding, and the check must say so.
    if (autohideControlsAction)
        autohideControlsAction->setChecked(preferencesDocument.getBool(key("AutohideControls"), true, false));

    // The panel opens on Adjustments whatever tab it was closed on.
    toolPanel->setCurrentTab(0);
    const GrowStringArray collapsed = preferencesDocument.getStringArray(
        key("CollapsedToolSections"), defaultCollapsedToolSections(), false);
    for (int32_t i = 0; i < collapsed.count; ++i) {
        int tabId = 0;
        GrowString title;
        splitCollapsedSectionEntry(collapsed[i], tabId, title);
        toolPanel->setSectionCollapsed(tabId, title, true);
    }
}

// At close: every key once, then the file once. A failed write is told once per run;
// the file written before stays whole.
void MainWindow::saveSettings()
{
    GrowStringArray collapsed;
    for (int tabId : {0, 1}) {
        const GrowStringArray titles = toolPanel->collapsedSections(tabId);
        for (int32_t i = 0; i < titles.count; ++i)
            collapsed.push(collapsedSectionEntry(tabId, titles[i]));
    }
    preferencesDocument.setStringArray(key("CollapsedToolSections"), collapsed, false);
    preferencesDocument.setFloat(key("PreferencesVersion"), 3.0f, false);
    preferencesDocument.setFloat(key("DefaultFiltersVersion"), currentDefaultFiltersVersion, false);

    const QRect screen = primaryScreenGeometry();
    preferencesDocument.setString(key("WindowGeometry"), windowGeometryText(geometry().translated(-screen.topLeft())),
                                  false);
    preferencesDocument.setBool(key("IsFullscreen"), isMaximized(), false);
    preferencesDocument.setBool(key("UseHoverPreviews"), toolPanel->hoverPreviewsEnabled, false);
    preferencesDocument.setInt(key("CurrentTab"), toolPanel->currentTab(), false);

    std::printf("\nsave last used font...");
    ImageModTextOverlay::saveFontSettings(preferencesDocument, false);

    // Presets without a file (session presets, LUT presets) cannot come back: skipped.
    GrowStringArray starredPresets;
    if (const PanelTab* presets = toolPanel->findTab(1))
        for (int32_t i = 0; i < presets->favoriteCopies.count; ++i)
            if (const ImageMod* preset = DMPanelItemListButton::resolvedMod(presets->favoriteCopies[i])) {
                const GrowString path = preset->sourcePath();
                if (path.length() > 0)
                    starredPresets.push(path);
            }
    preferencesDocument.setStringArray(key("StarredFilterList"), starredPresets, false);

    GrowStringArray starredAdjustments;
    if (const PanelTab* adjustments = toolPanel->findTab(0))
        for (int32_t i = 0; i < adjustments->favoriteCopies.count; ++i)
            if (const ImageMod* effect = DMPanelItemListButton::resolvedMod(adjustments->favoriteCopies[i])) {
                starredAdjustments.push(effect->name);
                std::printf("adding starred adjustment: %s\n", effect->name.c_str());
            }
    preferencesDocument.setStringArray(key("StarredAdjustmentList"), starredAdjustments, false);

    static bool failureTold = false;
    if (preferencesDocument.save() || failureTold)
        return;
    failureTold = true;
    std::printf("cannot write the preferences file %s\n", preferencesDocument.filePath.c_str());
    // Without a data folder the start already said that settings cannot be kept.
    if (!isFolder(userDataFolder()))
        return;
    runDialogWindowCentered(this, QStringLiteral("Settings Not Saved"),
                            QStringLiteral("Lumiyo could not write its settings to \"%1\". The changes of this "
                                           "session are not kept; the settings saved before stay as they were.")
                                .arg(QString::fromUtf8(preferencesDocument.filePath.c_str())),
                            QStringLiteral("OK"), QString());
}
