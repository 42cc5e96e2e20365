#pragma once
// Test helpers: one mod written to a filter file and read back against a prototype list.

#include <memory>
#include <string>

#include "mods/FilterFile.h"
#include "mods/ImageMod.h"

namespace testsupport {

// Writes a filter file holding the one mod; false when it could not be written.
inline bool writeOneMod(ImageMod& mod, const std::string& path)
{
    GrowArray<ImageMod*> list;
    list.push(&mod);
    return writeFilterFile(list, GrowString(path.c_str()));
}

// The one mod the file holds, read against the prototypes; null when the file was not read
// or held another number of mods (those are deleted).
inline std::unique_ptr<ImageMod> readOneMod(const std::string& path, const GrowArray<ImageMod*>& prototypes)
{
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), prototypes, &status);
    if (status != FilterFileRead || read.count != 1) {
        for (int32_t i = 0; i < read.count; ++i)
            delete read.items[i];
        return nullptr;
    }
    return std::unique_ptr<ImageMod>(read.items[0]);
}

} // namespace testsupport
