#pragma once
// Filter archives (".dux"): a plain stream of records that carries a tree of preset
// files. "EMTY" makes sure the base folder exists; "FILE" holds a u32 little-endian
// name length, the name (a relative "/" path), a u32 little-endian data length and
// the data. A file whose name ends in ".dux" is itself an archive, unpacked after
// the outer one into the folder named like it and then deleted.

#include <cstdint>
#include <string>

#include "dunmarrow_std_core/data/GrowString.h"

// What an archive may claim: longer names and data are refused (the rest still
// extracts), deeper nested archives are left unpacked.
constexpr uint32_t filterArchiveMaxNameBytes = 4096;
constexpr uint32_t filterArchiveMaxDataBytes = uint32_t(256) << 20;
constexpr int filterArchiveMaxNesting = 16;

// Extracts the archive file into baseFolder. An existing file of an entry's name is
// replaced when overwrite is set, else kept, the entry going to the first free
// "name_1.ext", "name_2.ext", ... Entries whose names would leave the base folder
// (absolute, "..", empty components, backslashes, NULs, or reached through a symbolic
// link below it) are refused; a record cut short ends the extraction without leaving
// a partial file. A missing archive extracts nothing.
void extractFilterArchive(const GrowString& archivePath, const GrowString& baseFolder, bool overwrite);

// Creates targetFolder, then extracts the archive into it. Always answers false:
// callers learn what arrived by looking at the folder.
bool extractFilterArchiveInto(const GrowString& targetFolder, const GrowString& archivePath, bool overwrite);

// Appends records in the archive format to bytes held in memory, for whoever builds
// an archive (the built-in presets, tests).
void appendFilterArchiveFile(std::string& archive, const std::string& name, const std::string& data);
void appendFilterArchiveEmpty(std::string& archive);
