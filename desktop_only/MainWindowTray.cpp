// The main window's side of the documents' trays: a tray made with each document, the
// slots its two signals reach, a chosen mod put into the current tray, the delete-all
// and bypass buttons, the nest commands, the Remix steps, and undo and redo of the tray's
// history.

#include "desktop_only/MainWindow.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandFilterSequence.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "mods/ImageModCompound.h"

// ---- each document's tray ----

TrayWidget* MainWindow::createDocumentTray()
{
    auto* tray = new TrayWidget(trayArea);
    connect(tray, &TrayWidget::trayAdjusted, this, &MainWindow::trayContentChanged);
    connect(tray, &TrayWidget::selectionChanged, this, &MainWindow::traySelectionChanged);
    return tray;
}

TrayWidget* MainWindow::currentTray() const
{
    return currentDocument >= 0 && currentDocument < documents.count ? documents[currentDocument].tray : nullptr;
}

void MainWindow::emptyDocumentTray(const DocumentTab& document)
{
    if (!document.tray)
        return;
    document.tray->clearTray(false);
    document.tray->clearToolMods(false);
}

GrowString MainWindow::trayTitleText(const DocumentTab& document) const
{
    return document.tray ? document.tray->titleText() : GrowString("");
}

void MainWindow::setDocumentFileProfile(const DocumentTab& document)
{
    if (document.tray)
        document.tray->setFileColorProfile(createDefaultColorProfileMod());
}

void MainWindow::clearDocumentToolMods(const DocumentTab& document)
{
    if (document.tray)
        document.tray->clearToolMods(false);
}

void MainWindow::trayWillChange(const DocumentTab& document)
{
    if (document.tray)
        document.tray->nodeEnabledWillChange();
}

void MainWindow::clearTrayKeepingPinned(const DocumentTab& document)
{
    if (document.tray)
        document.tray->clearTray(true);
}

void MainWindow::addModToDocumentTray(const DocumentTab& document, const ImageMod* mod)
{
    if (document.tray && mod)
        document.tray->addModToTray(mod, false);
}

void MainWindow::setDocumentTrayName(const DocumentTab& document, const GrowString& name)
{
    if (document.tray)
        document.tray->setTrayName(name);
}

void MainWindow::undoInDocument(const DocumentTab& document, bool redo)
{
    TrayWidget* tray = document.tray;
    if (!tray || !tray->undoStack())
        return;
    if (redo)
        tray->undoStack()->redo();
    else
        tray->undoStack()->undo();
    emit tray->trayAdjusted();
}

// ---- the tray's signals ----

void MainWindow::trayContentChanged()
{
    markViewerStale();
    refreshControls();
    pushTrayToViewer();
    updateWindowTitle();
}

void MainWindow::traySelectionChanged()
{
    markViewerStale();
    refreshControls();
    pushTrayToViewer();
}

void MainWindow::clearTraySelection()
{
    if (TrayWidget* tray = currentTray())
        tray->clearSelection();
}

// ---- putting a mod into the current tray ----

void MainWindow::applyModToTray(ImageMod* mod, bool append, bool selectAfter, bool asNestedTile)
{
    TrayWidget* tray = currentTray();
    if (!tray || !mod)
        return;
    // The step is kept only when the tray changed: a mod refused by a pinned holder of
    // its role leaves nothing to take back.
    auto* snapshot = new UndoCommandFilterSequence(tray);
    tray->clearSelection();

    const int kind = mod->kind();
    if (kind == KindEffect || kind == KindBorder)
        append = true;
    else if (!append)
        tray->clearTray(true);
    const bool randomize = mod->isPrototype;

    bool named = false;
    auto* preset = asNestedTile ? nullptr : asCompound(mod);
    if (preset) {
        named = !append;
        for (int32_t i = 0; i < preset->children.count; ++i)
            tray->addModToCurrent(preset->children.items[i], false, randomize);
    } else {
        const int index = tray->addModToCurrent(mod, append, randomize);
        if (selectAfter) {
            tray->selectOnly(index);
            traySelectionChanged();
        }
    }
    tray->pushSnapshotIfChanged(snapshot);
    // After the step, which marks the tray modified: a preset's name stands unmarked.
    if (named)
        tray->setTrayName(mod->label());

    trayContentChanged();
}

void MainWindow::applyPresetToTray(ImageMod* preset)
{
    applyModToTray(preset, false, false, false);
}

void MainWindow::rememberPresetIndex(ImageMod* mod)
{
    const GrowArray<ImageMod*> presets = presetsOfPanel();
    for (int32_t i = 0; i < presets.count; ++i)
        if (presets.items[i] == mod) {
            currentPresetIndex = i;
            return;
        }
}

// ---- the buttons and commands of the tray ----

void MainWindow::deleteNodesButtonPressed()
{
    TrayWidget* tray = currentTray();
    if (!tray)
        return;
    tray->nodeEnabledWillChange();
    bool allPinned = true;
    const GrowArray<ImageMod*> mods = tray->currentMods();
    for (int32_t i = 0; i < mods.count; ++i)
        allPinned = allPinned && mods.items[i]->pinned;
    // The first press keeps the pinned tiles; a press with only pinned ones left takes them.
    tray->clearCurrent(!allPinned);
    trayContentChanged();
}

void MainWindow::deleteSelectedTiles()
{
    TrayWidget* tray = currentTray();
    if (!tray)
        return;
    const GrowArray<int> selected = tray->selectedIndices();
    if (selected.count > 0)
        tray->nodeEnabledWillChange();
    tray->deleteNodes(selected);
    trayContentChanged();
}

void MainWindow::previewButtonPressed()
{
    TrayWidget* tray = currentTray();
    if (!tray)
        return;
    tray->setBypass(!tray->isBypassed());
    refreshControls();
    pushTrayToViewer();
}

void MainWindow::nestSelectedTiles()
{
    TrayWidget* tray = currentTray();
    if (!tray)
        return;
    tray->nodeEnabledWillChange();
    tray->nestSelected();
    trayContentChanged();
}

void MainWindow::unnestSelectedTile()
{
    TrayWidget* tray = currentTray();
    if (!tray)
        return;
    tray->nodeEnabledWillChange();
    tray->unnestSelected();
    trayContentChanged();
}

// "Remix Up" and "Remix Down": every Variation of the compound being edited moves by the
// step. The undo step holds the whole tray rather than the single selected tile, so one
// undo takes back the Variation of every look it moved, selected or not.
void MainWindow::remixTray(int step)
{
    TrayWidget* tray = currentTray();
    if (!tray)
        return;
    const GrowArray<ImageMod*> mods = tray->currentMods();
    bool changed = false;
    for (int32_t i = mods.count - 1; i >= 0; --i) {
        const GrowArray<ModParameter*> entries = mods.items[i]->variationParameters();
        for (int32_t k = 0; k < entries.count; ++k) {
            if (!changed) {
                tray->nodeEnabledWillChange();
                updateWindowTitle();
                changed = true;
            }
            ModParameter* entry = entries.items[k];
            entry->ensureFloat();
            entry->asFloat()->value += float(step);
        }
    }
    tray->setBypass(false);
    pushTrayToViewer();
    syncControlValues();
}
