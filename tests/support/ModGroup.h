#pragma once
// Test helper: a compound named "Group" holding the given mods.

#include <initializer_list>

#include "mods/ImageModCompound.h"

namespace testsupport {

// The compound owns the children; its first entry (Amount) is set to `amount`.
inline ImageModCompound* makeGroup(float amount, std::initializer_list<ImageMod*> children)
{
    auto* group = new ImageModCompound(GrowString("Group"));
    group->parameters[0]->asFloat()->value = amount;
    for (ImageMod* child : children)
        group->children.push(child);
    return group;
}

} // namespace testsupport
