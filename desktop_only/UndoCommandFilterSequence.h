// UndoCommandFilterSequence: a snapshot of a whole tray (its tiles and its tool mods),
// pushed before every structural change of the tray.
#pragma once

#include "dunmarrow_std_core/data/GrowArray.h"
#include "desktop_only/UndoCommand.h"

class ImageMod;
class TrayWidget;

class UndoCommandFilterSequence : public UndoCommand {
public:
    // Takes the snapshots at once.
    explicit UndoCommandFilterSequence(TrayWidget* tray);
    ~UndoCommandFilterSequence() override;

    bool record() override { return true; }
    // Puts the stored mods back in the tray and keeps the replaced ones.
    bool undo() override;
    bool redo() override { return undo(); }

    // Whether the tray still holds what the snapshot holds (the same mods, rendering the
    // same, pinned alike), so that a step would take nothing back.
    bool matchesTray() const;

    const GrowArray<ImageMod*>& trayMods() const { return traySnapshots; }
    const GrowArray<ImageMod*>& toolMods() const { return toolSnapshots; }

private:
    TrayWidget* tray;                     // not owned
    GrowArray<ImageMod*> traySnapshots;   // owned, in tray order
    GrowArray<ImageMod*> toolSnapshots;   // owned, in order
};

// A copy of the mod without its large external data, kept only to be restored (caller owns).
ImageMod* undoSnapshotOf(const ImageMod& mod);
