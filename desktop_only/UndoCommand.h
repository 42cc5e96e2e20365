// UndoCommand: one step of a document's undo history.
//
// Steps are swap-style: a step keeps a copy of the state it covers, and undoing it
// exchanges that copy with the live state, so afterwards it holds what was just replaced
// and its redo is the same exchange again.
#pragma once

class UndoCommand {
public:
    UndoCommand() = default;
    UndoCommand(const UndoCommand&) = delete;
    UndoCommand& operator=(const UndoCommand&) = delete;

    // Captures what the step needs when it is pushed; false: nothing worth keeping.
    virtual bool record() = 0;
    // Exchanges the stored and the live state; false: the step no longer applies and is dropped.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    // Deletes what the step owns.
    virtual ~UndoCommand() = default;
};
