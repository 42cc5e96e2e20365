/*
 * Keeps effect prototypes in one list that owns them: lookups scan that list by name, and new
 * instances are made by the prototype found. Pointers returned by findPrototype stay valid only as
 * long as the registry.
 */
#include "mods/ModRegistry.h"

#include "mods/ImageMod.h"

ModRegistry::~ModRegistry()
{
    for (int32_t i = 0; i < prototypeList.count; ++i)
        delete prototypeList.items[i];
    prototypeList.clear();
}

void ModRegistry::addPrototype(ImageMod* prototype)
{
    if (!prototype)
        return;
    prototype->isPrototype = true;
    // Each pointer may be added once only, since the destructor deletes every entry.
    prototypeList.push(prototype);
}

ImageMod* ModRegistry::findPrototype(const GrowString& name) const
{
    // Later registrations of a name win, as the filter reader expects.
    for (int32_t i = prototypeList.count - 1; i >= 0; --i)
        if (prototypeList.items[i]->name == name)
            return prototypeList.items[i];
    return nullptr;
}

ImageMod* ModRegistry::createInstance(const GrowString& name) const
{
    const ImageMod* prototype = findPrototype(name);
    return prototype ? prototype->createInstance() : nullptr;
}
