/*
 * Turns the preset table's text into sections, presets, notes and tiles, and turns one preset into
 * a stack of mods. parseTable goes line by line, keeping pointers to the section, the note and the
 * innermost tile list being filled, and checks counts and duplicate names at the end. buildStack
 * then clones a prototype or makes a compound for each tile and sends its settings through a
 * function chosen by the entry's value type. The parser does not consult the registry, so an
 * unknown effect or entry shows only while building. Faults are thrown as TableError with the line
 * of the table.
 */
#include "resources/presets/PresetTable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "mods/ModRegistry.h"

namespace presets {

TableError::TableError(int line, const std::string& message)
    : std::runtime_error(message), line(line)
{
}

namespace {

// Strips "\r" as well, so a table with CRLF line ends reads the same. Text of blanks alone gives
// an empty string, which callers take as missing.
std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool startsWith(const std::string& s, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// A name becomes a file name inside a section folder: it must stay one plain component.
void checkFileName(const std::string& name, int line)
{
    if (name.empty())
        throw TableError(line, "empty name");
    if (name.find_first_of("/\\*?\"<>|") != std::string::npos)
        throw TableError(line, "\"" + name + "\" holds a character a file name cannot");
    // The leading dot also rules out "." and "..", which would name a folder.
    if (name[0] == '.' || name.back() == '.' || name.back() == ' ')
        throw TableError(line, "\"" + name + "\" starts or ends badly for a file name");
}

// "Name: Entry = value; Entry = value" into the tile's name and settings.
Tile parseTileLine(const std::string& text, int line)
{
    Tile tile;
    tile.line = line;
    // For "off Glow: Amount = 0.5; Size = 2" the prefix clears enabled, the name becomes "Glow",
    // and the settings become Amount with "0.5" and Size with "2".
    std::string rest = text;
    if (startsWith(rest, "off ")) {
        tile.enabled = false;
        rest = trimmed(rest.substr(4));
    }
    const size_t colon = rest.find(':');
    tile.name = trimmed(rest.substr(0, colon));
    if (tile.name.empty())
        throw TableError(line, "a tile needs an effect name");
    if (colon == std::string::npos)
        return tile;
    std::stringstream settings(rest.substr(colon + 1));
    std::string item;
    while (std::getline(settings, item, ';')) {
        // A trailing or doubled ";" does no harm. No value can hold a ";", since the line is split
        // there first.
        if (trimmed(item).empty())
            continue;
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            throw TableError(line, "setting \"" + trimmed(item) + "\" has no \"=\"");
        Setting setting;
        setting.entry = trimmed(item.substr(0, equals));
        setting.value = trimmed(item.substr(equals + 1));
        setting.line = line;
        if (setting.entry.empty())
            throw TableError(line, "a setting needs an entry name");
        tile.settings.push_back(setting);
    }
    return tile;
}

// Escapes of a note or text value: "\n" a line break, "\\" a backslash.
std::string unescaped(const std::string& s, int line)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size())
            throw TableError(line, "a lone \"\\\" ends the value");
        // Both characters are consumed together, so two backslashes followed by "n" give a
        // backslash and an "n", not a line break.
        const char c = s[++i];
        if (c == 'n')
            out += '\n';
        else if (c == '\\')
            out += '\\';
        else
            throw TableError(line, std::string("unknown escape \"\\") + c + "\"");
    }
    return out;
}

// Reads blank-separated numbers and promises between minimum and maximum of them, so the callers
// index the result without checking for too few. Lists of pairs pass 64 as the maximum, which
// allows 32 pairs.
std::vector<double> numbers(const Setting& s, size_t minimum, size_t maximum)
{
    std::vector<double> out;
    const char* p = s.value.c_str();
    while (true) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(p, &end);
        // Refuses text with no number, values out of a double's range, the "inf" and "nan" that
        // strtod accepts, and a number with something stuck to it such as "0.5x" or "1,2".
        if (end == p || errno != 0 || !std::isfinite(v) || (*end && *end != ' ' && *end != '\t'))
            throw TableError(s.line, "\"" + s.entry + "\": \"" + s.value + "\" is not a list of numbers");
        out.push_back(v);
        p = end;
    }
    if (out.size() < minimum || out.size() > maximum)
        throw TableError(s.line, "\"" + s.entry + "\": \"" + s.value + "\" has the wrong count of numbers");
    return out;
}

void checkRange(const Setting& s, double v, double low, double high)
{
    if (!(v >= low && v <= high)) {
        std::ostringstream m;
        m << "\"" << s.entry << "\": " << v << " lies outside " << low << ".." << high;
        throw TableError(s.line, m.str());
    }
}

void applyFloat(ModParameter& entry, const Setting& s)
{
    ImageModVariableDataFloat& f = *entry.asFloat();
    const double v = numbers(s, 1, 1)[0];
    checkRange(s, v, f.minimum, f.maximum);
    f.value = float(v);
}

void applyCurve(ModParameter& entry, const Setting& s)
{
    const std::vector<double> n = numbers(s, 4, 64);
    if (n.size() % 2 != 0)
        throw TableError(s.line, "\"" + s.entry + "\": a curve is a list of x y pairs");
    CurvePointArray points;
    for (size_t i = 0; i < n.size(); i += 2) {
        checkRange(s, n[i], 0.0, 1.0);
        checkRange(s, n[i + 1], 0.0, 1.0);
        // Each x must be greater than the one before: "0 0 0.5 0.7 1 1" gives three points, while
        // a repeated x is refused.
        if (i > 0 && !(n[i] > n[i - 2]))
            throw TableError(s.line, "\"" + s.entry + "\": curve points must rise in x");
        points.push(CurvePoint(float(n[i]), float(n[i + 1])));
    }
    ImageModVariableDataCurve& value = *entry.asCurve();
    // The new Curve replaces the whole object, so the flag and the offset from the prototype are
    // saved here and put back; the table gives only points.
    const bool cyclic = value.curve.cyclic;
    const float hueOffset = value.curve.hueOffset;
    value.curve = Curve(points);
    value.curve.hueOffset = hueOffset;
    if (cyclic)
        value.curve.setCyclic(true);
}

void applyColor(ModParameter& entry, const Setting& s)
{
    // Channels run from 0 to 255 and alpha may be left out: "255 128 0" becomes opaque with alpha
    // 255.
    const std::vector<double> n = numbers(s, 3, 4);
    for (double v : n)
        checkRange(s, v, 0.0, 255.0);
    entry.setColor(ColorRGBA(float(n[0]), float(n[1]), float(n[2]), n.size() == 4 ? float(n[3]) : 255.0f));
}

void applyChoice(ModParameter& entry, const Setting& s)
{
    ImageModVariableDataChoice& choice = *entry.asChoice();
    // The file stores the first spelling, so the table names options by it too.
    const GrowStringArray* options = choice.optionGroups.count > 0 ? &choice.optionGroups.items[0] : nullptr;
    std::string known;
    // The value must match an option exactly, case included. The options passed over are gathered
    // in known, so a miss can list them all.
    for (int32_t i = 0; options && i < options->count; ++i) {
        if (s.value == options->items[i].c_str()) {
            choice.selectedIndex = i;
            return;
        }
        known += std::string(i ? ", " : "") + "\"" + options->items[i].c_str() + "\"";
    }
    throw TableError(s.line, "\"" + s.entry + "\" has no option \"" + s.value + "\" (options: " + known + ")");
}

void applyPixel(ModParameter& entry, const Setting& s)
{
    ImageModVariableDataPixel& pixel = *entry.asPixel();
    const std::vector<double> n = numbers(s, 2, 64);
    if (n.size() % 2 != 0)
        throw TableError(s.line, "\"" + s.entry + "\": positions are x y pairs");
    pixel.points.clear();
    for (size_t i = 0; i < n.size(); i += 2) {
        // Positions are fractions from 0 to 1 unless the entry allows points outside.
        if (!pixel.allowOutside) {
            checkRange(s, n[i], 0.0, 1.0);
            checkRange(s, n[i + 1], 0.0, 1.0);
        }
        ImageModVariableDataPixel::Point p;
        p.x = float(n[i]);
        p.y = float(n[i + 1]);
        pixel.points.push(p);
    }
}

void applyBoundary(ModParameter& entry, const Setting& s)
{
    const std::vector<double> n = numbers(s, 4, 4);
    for (double v : n)
        checkRange(s, v, 0.0, 1.0);
    entry.setBoundary(float(n[0]), float(n[1]), float(n[2]), float(n[3]));
}

void applyButtonText(ModParameter& entry, const Setting& s)
{
    entry.asButton()->storedText = GrowString(unescaped(s.value, s.line).c_str());
}

// Applies one setting to the entry at index and tells the mod, as the filter reader does.
void applySetting(ImageMod& mod, int32_t index, const Setting& s)
{
    // buildTile passes only an index whose slot it found filled. The type read below picks the
    // apply function, which is why each of those uses its typed pointer without a null test.
    ModParameter& entry = *mod.parameters.items[index];
    const int32_t type = entry.value ? entry.value->type() : 0;
    switch (type) {
    case ImageModVariableData::TypeFloat:
        applyFloat(entry, s);
        break;
    case ImageModVariableData::TypeCurve:
        applyCurve(entry, s);
        break;
    case ImageModVariableData::TypeColor:
        applyColor(entry, s);
        break;
    case ImageModVariableData::TypeChoice:
        applyChoice(entry, s);
        break;
    case ImageModVariableData::TypePixel:
        applyPixel(entry, s);
        break;
    case ImageModVariableData::TypeBoundary:
        applyBoundary(entry, s);
        break;
    case ImageModVariableData::TypeButton:
        applyButtonText(entry, s);
        // Stored text is announced by its own call, so this case returns before parameterChanged
        // below.
        mod.storedTextRead(index);
        return;
    default:
        // A file or painted image would name something outside the shipped presets.
        throw TableError(s.line, "\"" + s.entry + "\" of \"" + mod.name.c_str() + "\" cannot be set in a built-in preset");
    }
    mod.parameterChanged(index);
}

// Builds a group by recursion and a plain tile by cloning. The unique_ptr frees the mod if a later
// setting turns out wrong.
std::unique_ptr<ImageMod> buildTile(const Tile& tile, const ModRegistry& registry, int depth)
{
    std::unique_ptr<ImageMod> mod;
    if (tile.group) {
        if (registry.findPrototype(GrowString(tile.name.c_str())))
            throw TableError(tile.line, "group \"" + tile.name + "\" is named like an effect");
        if (tile.children.empty())
            throw TableError(tile.line, "group \"" + tile.name + "\" holds no tiles");
        // depth is 0 for a preset's own tiles, so five groups may lie inside one another and a
        // sixth is refused.
        if (depth > 4)
            throw TableError(tile.line, "groups nest too deeply");
        auto compound = std::make_unique<ImageModCompound>(GrowString(tile.name.c_str()));
        for (const Tile& child : tile.children)
            compound->children.push(buildTile(child, registry, depth + 1).release());
        mod = std::move(compound);
    } else {
        const ImageMod* prototype = registry.findPrototype(GrowString(tile.name.c_str()));
        if (!prototype)
            throw TableError(tile.line, "no effect is named \"" + tile.name + "\"");
        // The clone leaves the registry's prototype untouched for the next preset; the mark as a
        // prototype is taken off the copy.
        mod.reset(prototype->clone());
        mod->isPrototype = false;
    }
    mod->enabled = tile.enabled;

    // The reader applies a file's entries in entry order; so does the table, whatever
    // order its settings are written in, so that a reread preset is the one written.
    std::vector<std::pair<int32_t, const Setting*>> ordered;
    std::set<int32_t> seen;
    for (const Setting& s : tile.settings) {
        int32_t index = -1;
        for (int32_t i = 0; i < mod->parameters.count; ++i)
            if (mod->parameters.items[i] && mod->parameters.items[i]->name == GrowString(s.entry.c_str())) {
                index = i;
                break;
            }
        if (index < 0) {
            std::string known;
            for (int32_t i = 0; i < mod->parameters.count; ++i)
                if (mod->parameters.items[i])
                    known += std::string(i ? ", " : "") + "\"" + mod->parameters.items[i]->name.c_str() + "\"";
            throw TableError(s.line, "\"" + tile.name + "\" has no entry \"" + s.entry + "\" (entries: " + known + ")");
        }
        if (!seen.insert(index).second)
            throw TableError(s.line, "\"" + s.entry + "\" is set twice");
        ordered.emplace_back(index, &s);
    }
    // An index occurs once at most, so the sort has no ties and the order is fixed. Settings
    // written for entries 3 and 1 are applied as 1, then 3.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, setting] : ordered)
        applySetting(*mod, index, *setting);
    return mod;
}

} // namespace

Table parseTable(const std::string& text)
{
    Table table;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // These point into vectors inside table, and a push_back may move a vector's elements. So each
    // pointer is taken again with back() after a push, and a new section drops the pointers into
    // the one before it.
    Section* section = nullptr;
    Preset* preset = nullptr;
    NoteFile* note = nullptr;
    std::vector<std::vector<Tile>*> open; // the tile lists being filled, innermost last
    std::vector<int> openLines;

    // The first list in open is the preset's own, so more than one means an open group, and the
    // innermost one's line is reported. Afterwards open is empty, and tiles are refused until the
    // next preset or file line.
    auto closeGroups = [&](int at) {
        if (open.size() > 1)
            throw TableError(openLines.back(), "group opened here is not closed before line " + std::to_string(at));
        open.clear();
        openLines.clear();
    };

    while (std::getline(in, raw)) {
        ++line;
        const std::string l = trimmed(raw);
        // Blank lines and "#" lines leave note alone, so they may stand between the text lines of
        // a note.
        if (l.empty() || l[0] == '#')
            continue;
        if (l[0] == '|') {
            if (!note)
                throw TableError(line, "a \"|\" text line belongs to a note");
            // Drops the bar and at most one space, so deeper indentation stays. A bare "|" adds an
            // empty line.
            note->text += (l.size() > 1 && l[1] == ' ' ? l.substr(2) : l.substr(1)) + "\n";
            continue;
        }
        note = nullptr;
        if (startsWith(l, "section ")) {
            closeGroups(line);
            std::string name = trimmed(l.substr(8));
            int expected = -1;
            // "section Portrait = 12" gives the name "Portrait" and the count 12, checked at the
            // end. Splitting at the last "=" lets a name hold one when a count follows. Without a
            // count expected stays -1 and is not checked.
            const size_t equals = name.rfind('=');
            if (equals != std::string::npos) {
                expected = std::atoi(name.substr(equals + 1).c_str());
                name = trimmed(name.substr(0, equals));
            }
            checkFileName(name, line);
            table.sections.push_back(Section{name, expected, {}, {}, line});
            section = &table.sections.back();
            preset = nullptr;
        } else if (startsWith(l, "file ")) {
            // A filter file at the archive's top level: a one-preset "section" of its name.
            closeGroups(line);
            const std::string name = trimmed(l.substr(5));
            checkFileName(name, line);
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lyf") != 0)
                throw TableError(line, "a top-level file is a filter file ending in \".lyf\"");
            table.sections.push_back(Section{name, 1, {}, {}, line});
            section = &table.sections.back();
            section->presets.push_back(Preset{name.substr(0, name.size() - 4), {}, line});
            preset = &section->presets.back();
            open.push_back(&preset->tiles);
            openLines.push_back(line);
        } else if (startsWith(l, "preset ")) {
            // A "file" line also leaves a section behind; its ".lyf" ending shows that it takes no
            // further presets.
            if (!section || (section->name.size() > 4 && section->name.compare(section->name.size() - 4, 4, ".lyf") == 0))
                throw TableError(line, "a preset belongs to a section");
            closeGroups(line);
            const std::string name = trimmed(l.substr(7));
            checkFileName(name, line);
            section->presets.push_back(Preset{name, {}, line});
            preset = &section->presets.back();
            open.push_back(&preset->tiles);
            openLines.push_back(line);
        } else if (startsWith(l, "note ")) {
            if (!section)
                throw TableError(line, "a note belongs to a section");
            closeGroups(line);
            const std::string name = trimmed(l.substr(5));
            checkFileName(name, line);
            section->notes.push_back(NoteFile{name, std::string(), line});
            note = &section->notes.back();
            preset = nullptr;
        } else if (l == "end") {
            if (open.size() < 2)
                throw TableError(line, "\"end\" without a group");
            open.pop_back();
            openLines.pop_back();
        } else if (startsWith(l, "group ") || startsWith(l, "off group ")) {
            if (open.empty())
                throw TableError(line, "a group belongs to a preset");
            Tile tile = parseTileLine(l, line);
            // parseTileLine has already removed "off " and the settings: "off group Soft" arrives
            // as "group Soft", and the six characters of "group " are cut here.
            tile.name = trimmed(tile.name.substr(6));
            tile.group = true;
            if (tile.name.empty())
                throw TableError(line, "a group needs a name");
            open.back()->push_back(tile);
            // Points to the copy stored in the list, not to the local tile. It stays valid because
            // nothing is added to the outer list until "end" closes this group.
            open.push_back(&open.back()->back().children);
            openLines.push_back(line);
        } else {
            if (open.empty())
                throw TableError(line, "a tile belongs to a preset");
            // Lines with no known keyword land here, so a mistyped one is read as an effect name,
            // which buildTile looks up later.
            open.back()->push_back(parseTileLine(l, line));
        }
    }
    closeGroups(line + 1);

    std::set<std::string> sectionNames;
    for (const Section& s : table.sections) {
        if (!sectionNames.insert(s.name).second)
            throw TableError(s.line, "section \"" + s.name + "\" appears twice");
        // Presets and notes of a section share one set, since they go into the same nested
        // archive; a preset counts with its ".lyf".
        std::set<std::string> names;
        for (const Preset& p : s.presets) {
            if (p.tiles.empty())
                throw TableError(p.line, "preset \"" + p.name + "\" holds no tiles");
            if (!names.insert(p.name + ".lyf").second)
                throw TableError(p.line, "\"" + p.name + "\" appears twice in \"" + s.name + "\"");
        }
        for (const NoteFile& n : s.notes) {
            if (n.text.empty())
                throw TableError(n.line, "note \"" + n.name + "\" is empty");
            if (n.name.size() >= 4 && (n.name.compare(n.name.size() - 4, 4, ".lyf") == 0
                                       || n.name.compare(n.name.size() - 4, 4, ".dux") == 0))
                throw TableError(n.line, "a note's name must not end like a filter file or an archive");
            if (!names.insert(n.name).second)
                throw TableError(n.line, "\"" + n.name + "\" appears twice in \"" + s.name + "\"");
        }
        if (s.expectedCount >= 0 && int(s.presets.size()) != s.expectedCount)
            throw TableError(s.line, "section \"" + s.name + "\" holds " + std::to_string(s.presets.size())
                                         + " presets, not the " + std::to_string(s.expectedCount) + " it states");
    }
    return table;
}

GrowArray<ImageMod*> buildStack(const Preset& preset, const ModRegistry& registry)
{
    // Holds the tiles until all are built, so a throw at the third frees the first two. The
    // returned array has raw pointers, which the caller deletes.
    std::vector<std::unique_ptr<ImageMod>> built;
    for (const Tile& tile : preset.tiles)
        built.push_back(buildTile(tile, registry, 0));
    GrowArray<ImageMod*> mods;
    for (auto& mod : built)
        mods.push(mod.release());
    return mods;
}

} // namespace presets
