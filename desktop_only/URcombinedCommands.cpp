/*
 * Runs a list of owned undo steps as one, walking it backwards to undo and delete and forwards to
 * record and redo, so that each step's swap meets the live state that step expects.
 */
#include "desktop_only/URcombinedCommands.h"

URcombinedCommands::~URcombinedCommands()
{
    for (int32_t i = commands.count - 1; i >= 0; --i)
        delete commands.items[i];
}

void URcombinedCommands::add(UndoCommand* command)
{
    if (command)
        commands.push(command);
}

bool URcombinedCommands::record()
{
    for (int32_t i = 0; i < commands.count; ++i)
        commands.items[i]->record();
    return true;
}

bool URcombinedCommands::undo()
{
    for (int32_t i = commands.count - 1; i >= 0; --i)
        commands.items[i]->undo();
    return true;
}

bool URcombinedCommands::redo()
{
    for (int32_t i = 0; i < commands.count; ++i)
        commands.items[i]->redo();
    return true;
}
