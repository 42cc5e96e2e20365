#pragma once
// The prototype registry the presets tests read filter files against: the window's whole
// catalogue, built once per test process.

#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"
#include "mods/ModRegistry.h"

inline const ModRegistry& presetRegistry()
{
    static const ModRegistry* registry = [] {
        auto* made = new ModRegistry();
        GrowArray<ImageMod*> list, cameraStyles;
        fillModPrototypes(list, cameraStyles);
        for (int32_t i = 0; i < list.count; ++i)
            made->addPrototype(list.items[i]);
        return made;
    }();
    return *registry;
}
