// URcombinedCommands: several undo steps taken back and redone as one.
#pragma once

#include "dunmarrow_std_core/data/GrowArray.h"
#include "desktop_only/UndoCommand.h"

class URcombinedCommands : public UndoCommand {
public:
    GrowArray<UndoCommand*> commands; // owned, oldest first

    ~URcombinedCommands() override;

    // Takes ownership; null is ignored.
    void add(UndoCommand* command);

    // Records every step, oldest first; always true.
    bool record() override;
    // Newest step first, so the oldest state comes back last; the steps' answers are ignored.
    bool undo() override;
    // Oldest step first, in push order.
    bool redo() override;
};
