#pragma once
// The registry of effect prototypes: one default instance of every effect, owned here,
// that the panel offers and the filter reader instantiates by name.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

class ImageMod;

class ModRegistry {
public:
    ModRegistry() = default;
    ModRegistry(const ModRegistry&) = delete;
    ModRegistry& operator=(const ModRegistry&) = delete;
    ~ModRegistry();

    // Takes ownership and marks the mod as a prototype; null is ignored.
    void addPrototype(ImageMod* prototype);
    // The prototype pointers in the order they were added (still owned by the registry):
    // the list handed to the filter reader and the "File Filter" compound.
    const GrowArray<ImageMod*>& prototypes() const { return prototypeList; }
    int32_t count() const { return prototypeList.count; }
    // The last prototype of that name, or null.
    ImageMod* findPrototype(const GrowString& name) const;
    // A new default instance of the named effect (caller owns), or null when unknown.
    ImageMod* createInstance(const GrowString& name) const;

private:
    GrowArray<ImageMod*> prototypeList;
};
