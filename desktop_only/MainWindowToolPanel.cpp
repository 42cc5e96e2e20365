// The side panel: building it with the effect catalogue and the prototype registry, and
// what the window does when a row or a big button of it is pressed.

#include <cstdio>

#include <QApplication>
#include <QMenu>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"
#include "mods/utility/ImageModTextOverlay.h"

// Builds the side panel, fills its Adjustments tab from the effect catalogue and turns the panel's
// signals into window actions. Each catalogue effect becomes both a row and an entry in
// modPrototypes, the registry that loadPresetLibrary later builds presets from, so this has to run
// before the presets are loaded. A pressed row goes through modButtonClicked to applyModToTray,
// while a numbered big button goes through comIDButtonClicked to runPanelCommand.
void MainWindow::buildToolPanel()
{
    // The panel and its connections.
    toolPanel = new DMToolPanel(this);
    connect(toolPanel, &DMToolPanel::modButtonClicked, this, &MainWindow::modButtonClicked);
    connect(toolPanel, &DMToolPanel::comIDButtonClicked, this, &MainWindow::comIDButtonClicked);
    connect(toolPanel, &DMToolPanel::deleteButtonClicked, this, &MainWindow::deleteFavoriteClicked);
    connect(toolPanel, &DMToolPanel::updateButtonClicked, this, &MainWindow::updateFavoriteClicked);
    connect(toolPanel, &DMToolPanel::fileButtonClicked, this,
            [this](DMString path) { loadMedia(QString::fromStdString(path)); });
    connect(toolPanel, &DMToolPanel::imageModHovered, this, &MainWindow::imageModHovered);
    connect(toolPanel, &DMToolPanel::fileHovered, this, &MainWindow::filePathHovered);
    connect(toolPanel, &DMToolPanel::tabClicked, this, [this](int tabId) {
        // Only the File Browser needs work on a click: it is pointed at the quicklook model's
        // folder and refreshed each time it is chosen.
        if (tabId != 2)
            return;
        setBrowseFolder(GrowString(quicklookModel.folder.c_str()));
        refreshQuicklook();
    });

    // The three tabs.
    toolPanel->addTab(0, GrowString("Adjustments"));
    toolPanel->addTab(1, GrowString("Presets"));
    toolPanel->addTab(2, GrowString("File Browser"));

    // The effects of the Adjustments tab, the borders made first.
    GrowArray<ImageMod*> adjustments;
    // Entry c is the index in adjustments at which category c begins; the row loop below uses it
    // to place the headers.
    int32_t categoryStarts[kEffectCategoryCount];
    adjustmentModList(adjustments, categoryStarts);

    // The big buttons.
    cropButton = toolPanel->addBigButton(0, 0, GrowString("Crop/Straighten"), false, true);
    spotHealButton = toolPanel->addBigButton(0, 1, GrowString("Spot Heal"), false, true);
    // Action buttons carry their own callback instead of a command number, so they bypass
    // runPanelCommand.
    aiUpscaleButton = toolPanel->addActionButton(
        0, [this](bool) { showUpscaleMenu(); }, GrowString("AI Upscale"), false, true);
    toolPanel->addActionButton(0, [this](bool) { denoiseImage(); }, GrowString("AI Denoise"), false, true);

    // The text overlay's fonts are known before any text overlay is copied.
    ImageModTextOverlay::loadFontSettings(preferencesDocument);

    // The favourites' header; one slot per starred name.
    toolPanel->addHeader(0, GrowString("Favorites"), true, GrowString(":/img/tools_icon_favorites.png"));
    const GrowStringArray starred =
        preferencesDocument.getStringArray(GrowString("StarredAdjustmentList"), GrowStringArray(), false);
    // Runs parallel to starred, so favourites can be added in the saved order although rows are
    // made in catalogue order. A slot stays null when its name matches no effect, and is skipped
    // later.
    GrowArray<DMPanelItemListButton*> starredRows;
    for (int32_t i = 0; i < starred.count; ++i)
        starredRows.push(nullptr);

    // The categories and their rows; each prototype joins the registry.
    int category = 0;
    for (int32_t i = 0; i < adjustments.count; ++i) {
        ImageMod* prototype = adjustments.items[i];
        prototype->isPrototype = true;
        // A loop and not a single test, because an empty category shares its start with the next
        // one. With starts 0, 4, 4, row 4 is preceded by the headers of categories 1 and 2 and
        // falls under category 2. The starts must not decrease, or the remaining headers would
        // never be reached.
        while (category < kEffectCategoryCount && categoryStarts[category] == i) {
            toolPanel->addHeader(0, GrowString(kEffectCategories[category].title), true,
                                 GrowString(kEffectCategories[category].icon));
            ++category;
        }
        DMPanelItemListButton* row = toolPanel->addModButton(false, 0, prototype, false, false);
        // Stops at the first matching name, so a name saved twice fills only its first slot and
        // the row is starred once. If two effects share a name, the earlier row keeps the slot.
        for (int32_t s = 0; s < starred.count; ++s)
            if (starred.items[s] == prototype->name) {
                if (!starredRows.items[s])
                    starredRows.items[s] = row;
                break;
            }
        modPrototypes.push(prototype);
    }

    // The favourites, in the order of the preference list.
    for (int32_t s = 0; s < starredRows.count; ++s)
        if (starredRows.items[s])
            toolPanel->addToFavorites(starredRows.items[s]);

    // The legacy effects and the camera looks, in the registry only.
    appendRegistryOnlyPrototypes(modPrototypes, cameraStyles);

    toolPanel->setCurrentTab(0);
}

void MainWindow::modButtonClicked(DMPanelItemListButton* clicker, bool append, bool star)
{
    if (!clicker)
        return;
    // A press on the star only toggles the favourite; the effect is not applied.
    if (star) {
        toolPanel->toggleFavorite(clicker);
        return;
    }
    // Shift forces append, and is also passed on by itself so that applyModToTray can tell a Shift
    // press from a plain append: the flags are true, true, true with Shift and true, true, false
    // without it.
    const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    if (shift)
        append = true;
    ImageMod* mod = DMPanelItemListButton::resolvedMod(clicker);
    if (!mod)
        return;
    applyModToTray(mod, append, true, shift);
    rememberPresetIndex(mod);
}

void MainWindow::comIDButtonClicked(DMPanelItemBigButton* clicker, bool append)
{
    if (!clicker)
        return;
    int command = clicker->commandId;
    if (append && command == 4)
        command = 5;
    // Appending turns the Presets tab's Quicklook button, number 2, into command 3, which calls
    // showPresetQuicklook with true instead of false.
    if (append && command == 2)
        command = 3;
    runPanelCommand(command);
}

// The numbers are the ones given to addBigButton: 0 and 1 in buildToolPanel, 2, 9 and 10 in
// loadPresetLibrary. A new big button needs a case here, since an unknown number is silently
// ignored.
void MainWindow::runPanelCommand(int command)
{
    switch (command) {
    case 0:
        launchCropTool();
        break;
    case 1:
        launchSpotHeal();
        break;
    case 2:
        showPresetQuicklook(false);
        break;
    case 3:
        showPresetQuicklook(true);
        break;
    case 7: {
        const DocumentTab& document = documents[currentDocument];
        if (!viewerHasMedia(document)) {
            runDialogWindowCentered(this, QStringLiteral("No Media Loaded"),
                                    QStringLiteral("No media is currently loaded."), QStringLiteral("OK"), QString());
            return;
        }
        revealFile(document.filePath);
        break;
    }
    case 9:
        saveFavoriteFilterPrompt();
        break;
    case 10:
        addSessionPreset();
        break;
    default:
        break;
    }
}

// The null check lets this be called before buildToolPanel has made the panel.
void MainWindow::endPanelHover()
{
    if (toolPanel)
        toolPanel->closeHover();
}
