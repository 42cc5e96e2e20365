// UndoStack: the undo and redo history of one document's tray (or of an editing tool
// while it is active), with groups that collect several pushes into one step.
#pragma once

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"

class UndoCommand;
class URcombinedCommands;

class UndoStack {
public:
    // Steps kept on the undo list; the oldest goes when a new one would exceed it.
    static constexpr int32_t undoLimit = 100;

    UndoStack() = default;
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;
    // Deletes every step of both lists and the open group.
    ~UndoStack();

    // Takes ownership. Inside an open group the step joins the group (and is recorded);
    // otherwise the redo list is cleared, the step is recorded and kept when it answers
    // true, deleted when it answers false.
    void push(UndoCommand* command);
    // Appends to the undo list, first deleting the oldest step when the list is full.
    void appendUndo(UndoCommand* command);
    // Takes back the newest step (kept for redo when it applied, deleted when not);
    // nothing on an empty list.
    void undo();
    // Redoes the most recently undone step; the rest of the redo list stays.
    void redo();
    // Opens the group, or deepens the one already open.
    void beginGroup();
    // Closes one level; the outermost close turns the group into one step, also when
    // it holds none. Closing without an open level does nothing.
    void endGroup();
    // Hands this stack's steps to the other (a tool finishing): the other's redo list is
    // cleared as a push would, this undo list is appended to the other's, this redo list
    // becomes the other's, and the other is trimmed to the limit. This stack ends empty.
    void moveInto(UndoStack& other);
    // Deletes every step of the redo list.
    void clearRedo();

    int32_t undoCount() const { return undoList.count; }
    int32_t redoCount() const { return redoList.count; }
    int32_t groupDepth() const { return depth; }
    const GrowArray<UndoCommand*>& undoSteps() const { return undoList; }
    const GrowArray<UndoCommand*>& redoSteps() const { return redoList; }

private:
    void trimToLimit();

    GrowArray<UndoCommand*> undoList;   // owned, newest last
    GrowArray<UndoCommand*> redoList;   // owned, most recently undone last
    URcombinedCommands* group = nullptr; // owned; null when no group is open
    int32_t depth = 0;                  // open begin/end levels
};
