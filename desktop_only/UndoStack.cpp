/*
 * Moves owned commands between an undo and a redo list. A push outside a group records the command
 * and drops the redo list; undo and redo run the last command of their list and hand it to the
 * other, or delete it when it answers false. While a group is open, pushed commands collect in it
 * and reach the undo list as one step at the outermost endGroup.
 */
#include "desktop_only/UndoStack.h"

#include "desktop_only/URcombinedCommands.h"
#include "desktop_only/UndoCommand.h"

namespace {

void deleteAll(GrowArray<UndoCommand*>& list)
{
    // Newest first, so a step is deleted before the ones it was built on.
    for (int32_t i = list.count - 1; i >= 0; --i)
        delete list.items[i];
    list.count = 0;
}

UndoCommand* takeLast(GrowArray<UndoCommand*>& list)
{
    // The list must not be empty: with count 0 this would read index -1. Both callers check first.
    UndoCommand* command = list.items[list.count - 1];
    list.removeAt(list.count - 1);
    return command;
}

} // namespace

UndoStack::~UndoStack()
{
    deleteAll(undoList);
    deleteAll(redoList);
    delete group;
}

void UndoStack::push(UndoCommand* command)
{
    if (!command)
        return;
    if (depth > 0 && group) {
        // The group owns the command from here on, whatever record answers. The redo list is left
        // alone until endGroup clears it.
        group->add(command);
        command->record();
        return;
    }
    clearRedo();
    if (command->record())
        appendUndo(command);
    else
        delete command;
}

void UndoStack::appendUndo(UndoCommand* command)
{
    if (undoList.count >= undoLimit) {
        delete undoList.items[0];
        undoList.removeAt(0);
    }
    undoList.push(command);
}

void UndoStack::undo()
{
    if (undoList.count == 0)
        return;
    UndoCommand* command = takeLast(undoList);
    if (command->undo())
        redoList.push(command);
    else
        delete command;
}

void UndoStack::redo()
{
    if (redoList.count == 0)
        return;
    UndoCommand* command = takeLast(redoList);
    if (command->redo())
        appendUndo(command);
    else
        delete command;
}

void UndoStack::beginGroup()
{
    // Nested levels share one group: begin, begin, end, end takes depth through 1, 2, 1, 0, and
    // only the last end closes it.
    ++depth;
    if (!group)
        group = new URcombinedCommands();
}

void UndoStack::endGroup()
{
    if (depth <= 0) {
        depth = 0;
        return;
    }
    --depth;
    if (depth > 0 || !group)
        return;
    URcombinedCommands* closed = group;
    group = nullptr;
    clearRedo();
    appendUndo(closed);
}

void UndoStack::moveInto(UndoStack& other)
{
    if (&other == this || (undoList.count == 0 && redoList.count == 0))
        return;
    // The tool's steps sit on top of the tray's latest state, so whatever the tray could
    // have redone no longer follows from it.
    other.clearRedo();
    // Pushed without regard to the limit; the single trim at the end removes the excess.
    for (int32_t i = 0; i < undoList.count; ++i)
        other.undoList.push(undoList.items[i]);
    for (int32_t i = 0; i < redoList.count; ++i)
        other.redoList.push(redoList.items[i]);
    // Ownership has passed to the other stack, so the counts are zeroed to keep this destructor
    // from deleting the same steps.
    undoList.count = 0;
    redoList.count = 0;
    other.trimToLimit();
}

void UndoStack::clearRedo()
{
    deleteAll(redoList);
}

void UndoStack::trimToLimit()
{
    int32_t excess = undoList.count - undoLimit;
    if (excess <= 0)
        return;
    // With 130 steps and a limit of 100, the oldest 30 are deleted and items 30 to 129 move down
    // to 0 to 99.
    for (int32_t i = 0; i < excess; ++i)
        delete undoList.items[i];
    for (int32_t i = excess; i < undoList.count; ++i)
        undoList.items[i - excess] = undoList.items[i];
    undoList.count -= excess;
}
