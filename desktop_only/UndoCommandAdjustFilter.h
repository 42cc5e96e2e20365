// UndoCommandAdjustFilter: the parameter entries of the tray's single selected tile
// before a control changes one of them.
#pragma once

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "desktop_only/UndoCommand.h"
#include "mods/ModParameter.h"

class TrayWidget;

class UndoCommandAdjustFilter : public UndoCommand {
public:
    // Notes the single selection and the compound being edited.
    explicit UndoCommandAdjustFilter(TrayWidget* tray);

    // Copies the tile's entries; false when no single tile is selected.
    bool record() override;
    // Re-enters the compound that was edited and exchanges the entries with the tile's;
    // false when the tile there is no longer the one recorded.
    bool undo() override;
    bool redo() override { return undo(); }

    int tileIndex() const { return index; }
    const GrowArray<int>& editPath() const { return path; }
    const GrowString& modName() const { return name; }
    const GrowArray<ModParameter>& savedEntries() const { return entries; }

private:
    TrayWidget* tray;               // not owned
    int index = -1;                 // the single selection when made; -1 none
    GrowArray<int> path;            // child indices from the tray compound to the edited one
    GrowString name;                // the mod's file key
    GrowArray<ModParameter> entries; // the saved entries, values owned
};
