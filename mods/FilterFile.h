#pragma once
// The filter file (".lyf"): an effect stack as XML, with its writer and reader.

#include <cstdint>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/data/XmlElement.h"

class ImageMod;

// The format version written to the "filter" element.
constexpr int32_t filterFileVersion = 4;

// Read statuses.
enum FilterFileStatus : int32_t {
    FilterFileRead = 0,
    FilterFileNewerVersion = 1,
    FilterFileInvalid = 2, // not a filter file, or an effect name the registry does not hold
};

// Writes the mods to the path; false for an empty list or a failed write (the
// previous file at the path is then untouched).
bool writeFilterFile(const GrowArray<const ImageMod*>& mods, const GrowString& path);
bool writeFilterFile(const GrowArray<ImageMod*>& mods, const GrowString& path);
// Appends the mod's elements (a compound's "submod" first) to the parent.
void writeModElement(const ImageMod& mod, XmlElement& parent);

// Reads the mods of a filter file, creating them from the registry's prototypes (the
// last of a name wins); the caller owns the returned mods. The status (may be null)
// gets 0 read, 1 newer format version, 2 not a filter file or an unknown effect.
GrowArray<ImageMod*> readFilterFile(const GrowString& path, const GrowArray<ImageMod*>& registry, int32_t* status);
// Reads the "mod" and "submod" children of an element: each "submod" becomes a
// definition (a compound appended to definitions), each "mod" a new mod.
GrowArray<ImageMod*> readModElements(const XmlElement& element, GrowArray<ImageMod*>& definitions,
                                     const GrowArray<ImageMod*>& registry, int32_t* status);
// Turns one "mod" element into a new mod, or null (status 2) for an unknown name.
// `justDefined` is the definition made by the "submod" element right before this one,
// if any: the compound that a compound's own "mod" element stands for.
ImageMod* readModElement(const XmlElement& element, const GrowArray<ImageMod*>& definitions,
                         const GrowArray<ImageMod*>& registry, int32_t* status,
                         const ImageMod* justDefined = nullptr);
// Reads the mods of an already loaded document.
GrowArray<ImageMod*> readFilterDocument(const XmlElement& document, const GrowArray<ImageMod*>& registry,
                                        int32_t* status);
