#pragma once
// The built-in preset table: its text form, read into sections of presets, and the effect
// stacks built from it against the prototype registry. Any fault is an error with the
// table's line number, so a broken table stops the build instead of shipping.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dunmarrow_std_core/data/GrowArray.h"

class ImageMod;
class ModRegistry;

namespace presets {

// A fault in the table at a line of it.
class TableError : public std::runtime_error {
public:
    TableError(int line, const std::string& message);
    int line;
};

// One setting "Entry Name = value" of a mod line.
struct Setting {
    std::string entry;
    std::string value;
    int line = 0;
};

// One tile of a stack: an effect or mask with its settings, or a group of tiles.
struct Tile {
    std::string name; // the effect's file key, or the group's name
    bool group = false;
    bool enabled = true;
    std::vector<Setting> settings;
    std::vector<Tile> children; // a group's tiles
    int line = 0;
};

struct Preset {
    std::string name; // the file name without ".lyf"
    std::vector<Tile> tiles;
    int line = 0;
};

// A plain file of a section that is not a filter (the library does not list it).
struct NoteFile {
    std::string name; // the whole file name
    std::string text;
    int line = 0;
};

struct Section {
    std::string name; // the folder name, the nested archive's name without ".dux"
    int expectedCount = -1;
    std::vector<Preset> presets;
    std::vector<NoteFile> notes;
    int line = 0;
};

// The whole table in its order; a section named like a preset file (ending in ".lyf")
// stands for one top-level filter file instead of a folder.
struct Table {
    std::vector<Section> sections;
};

// Reads the text form (see the head of the table file); throws TableError.
Table parseTable(const std::string& text);

// Builds the stack of one preset from the registry's prototypes with the settings
// applied as the filter reader applies them; throws TableError for an unknown effect or
// entry, a value of the wrong form or outside the entry's limits. The caller owns the mods.
GrowArray<ImageMod*> buildStack(const Preset& preset, const ModRegistry& registry);

} // namespace presets
