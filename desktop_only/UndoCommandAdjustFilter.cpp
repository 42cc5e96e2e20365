#include "desktop_only/UndoCommandAdjustFilter.h"

#include "desktop_only/TrayWidget.h"
#include "mods/ImageMod.h"

UndoCommandAdjustFilter::UndoCommandAdjustFilter(TrayWidget* tray) : tray(tray)
{
    if (!tray)
        return;
    index = tray->singleSelection();
    path = tray->editPath();
}

bool UndoCommandAdjustFilter::record()
{
    if (!tray)
        return false;
    const GrowArray<ImageMod*> mods = tray->currentMods();
    if (index < 0 || index >= mods.count)
        return false;
    const ImageMod* mod = mods.items[index];
    for (int32_t i = 0; i < mod->parameters.count; ++i)
        entries.push(*mod->parameters.items[i]);
    name = mod->name;
    return true;
}

bool UndoCommandAdjustFilter::undo()
{
    if (!tray)
        return false;
    // A path that no longer leads to the compound edited then cannot hold the tile either.
    if (!tray->enterEditPath(path))
        return false;
    ImageMod* mod = tray->currentModAt(index);
    if (!mod || mod->parameters.count != entries.count || mod->name != name)
        return false;
    for (int32_t i = 0; i < entries.count; ++i) {
        // The entry objects stay where they are (mods keep pointers to them); their
        // contents are exchanged.
        ModParameter live(*mod->parameters.items[i]);
        *mod->parameters.items[i] = entries.items[i];
        entries.items[i] = live;
    }
    if (!mod->hasRoleTag(RoleCrop))
        tray->selectOnly(index);
    for (int32_t i = 0; i < mod->parameters.count; ++i) {
        const ImageModVariableData* value = mod->parameters.items[i]->value;
        if (!value || value->type() != ImageModVariableData::TypeButton)
            mod->parameterChanged(i);
    }
    return true;
}
