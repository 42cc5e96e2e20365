// Builds the built-in presets archive from the committed preset table: every preset's stack
// is made from the prototype registry, written with the program's own filter writer, read
// back, and packed with the section notes into one nested archive per section. Run at build
// time; any fault in the table fails the build. The same table always gives the same bytes.
//
//   lumiyo_preset_generator TABLE OUTPUT.dux   build the archive
//   lumiyo_preset_generator --entries          list every effect's entries and limits

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dunmarrow_std_core/data/FilterArchive.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "mods/FilterFile.h"
#include "mods/ImageMod.h"
#include "mods/ModParameter.h"
#include "mods/AdjustmentModList.h"
#include "mods/ModRegistry.h"
#include "resources/presets/PresetTable.h"

namespace {

// Sets ok from the opening of the file, which tells a missing file from an empty one: both come
// back as an empty string. Binary mode keeps the bytes as they are on disk, which filterFileBytes
// relies on when it compares two files.
std::string readWholeFile(const std::string& path, bool* ok)
{
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Deletes the mods behind the raw pointers, then clears the array so that no dangling pointer
// stays in it. filterFileBytes calls this before it throws as well as before it returns.
void freeMods(GrowArray<ImageMod*>& mods)
{
    for (int32_t i = 0; i < mods.count; ++i)
        delete mods.items[i];
    mods.clear();
}

// Writes one parameter as a single line for --entries: the kind of value first, then what the
// prototype holds. A float of 0.5 with limits 0 and 1 gives "float 0.5 in 0..1", the same limits
// applyFloat enforces on a table value.
std::string describeValue(const ModParameter& p)
{
    std::ostringstream out;
    const ImageModVariableData* v = p.value;
    // A parameter without a value switches on 0, so type() is not called through a null pointer.
    switch (v ? v->type() : 0) {
    case ImageModVariableData::TypeFloat: {
        const auto* f = p.asFloat();
        out << "float " << f->value << " in " << f->minimum << ".." << f->maximum;
        break;
    }
    case ImageModVariableData::TypeCurve: {
        const Curve& c = p.asCurve()->curve;
        out << "curve" << (c.cyclic ? " (cyclic)" : "");
        for (int i = 0; i < c.pointCount(); ++i)
            out << " " << c.point(i).x << " " << c.point(i).y;
        break;
    }
    case ImageModVariableData::TypeColor: {
        const ColorRGBA& c = p.asColor()->color;
        out << "color " << c.r << " " << c.g << " " << c.b << " " << c.a;
        break;
    }
    case ImageModVariableData::TypeChoice: {
        const auto* c = p.asChoice();
        out << "choice " << c->selectedIndex << " of";
        // Only the first option group is listed, because applyChoice compares a table value with
        // that group alone.
        if (c->optionGroups.count > 0)
            for (int32_t i = 0; i < c->optionGroups.items[0].count; ++i)
                out << " \"" << c->optionGroups.items[0].items[i].c_str() << "\"";
        break;
    }
    case ImageModVariableData::TypeMultiChoice: out << "multichoice"; break;
    case ImageModVariableData::TypeFile: out << "file"; break;
    case ImageModVariableData::TypePixel: {
        const auto* px = p.asPixel();
        out << "pixel" << (px->allowOutside ? " (outside allowed)" : "");
        for (int32_t i = 0; i < px->points.count; ++i)
            out << " " << px->points.items[i].x << " " << px->points.items[i].y;
        break;
    }
    case ImageModVariableData::TypeButton: out << "button \"" << p.asButton()->storedText.c_str() << "\""; break;
    case ImageModVariableData::TypeTag: out << "tag"; break;
    case ImageModVariableData::TypeBoundary: {
        const auto* b = p.asBoundary();
        out << "boundary " << b->edge1 << " " << b->edge2 << " " << b->edge3 << " " << b->edge4;
        break;
    }
    default: out << "none";
    }
    return out.str();
}

void listEntries(const ModRegistry& registry)
{
    for (int32_t i = 0; i < registry.count(); ++i) {
        const ImageMod* mod = registry.prototypes().items[i];
        std::printf("%s (version %d)\n", mod->name.c_str(), int(mod->version));
        for (int32_t k = 0; k < mod->parameters.count; ++k) {
            const ModParameter* p = mod->parameters.items[k];
            // Empty slots are skipped, as in buildTile. A hidden entry is marked but can still be
            // set from the table, since buildTile looks entries up by name without testing
            // visible.
            if (p)
                std::printf("    %s%s: %s\n", p->name.c_str(), p->visible ? "" : " (hidden)", describeValue(*p).c_str());
        }
    }
}

// A private folder for the filter files on their way into the archive.
class ScratchFolder {
public:
    // Leaves path empty when no root accepts a folder, and main tests for that before it builds a
    // preset. The folder goes with the object, so pass it by reference: the destructor of a copy
    // would remove it early.
    ScratchFolder()
    {
        // The filter writer syncs every file to disk; in a memory file system that costs
        // nothing, and the build writes some seven hundred of them.
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset, since it would otherwise put the folder at the file
        // system's root.
        std::vector<std::string> roots = {"/dev/shm", tmp && *tmp ? tmp : "/tmp"};
        for (const std::string& root : roots) {
            std::string pattern = root + "/lumiyo-presets-XXXXXX";
            // mkdtemp replaces the six X characters in place, so pattern holds the real folder
            // name only after the call succeeds.
            if (::mkdtemp(pattern.data())) {
                path = pattern;
                return;
            }
        }
    }
    ~ScratchFolder()
    {
        if (!path.empty()) {
            // rmdir removes only an empty folder, so each file name that filterFileBytes writes
            // has to be listed here. main leaves by return and not by exit(), which would skip
            // this destructor.
            std::remove((path + "/preset.lyf").c_str());
            std::remove((path + "/reread.lyf").c_str());
            ::rmdir(path.c_str());
        }
    }
    std::string path;
};

// The filter file of one preset as the program writes it, checked by reading it back:
// the reread stack must read cleanly, equal the built one and write the same bytes.
std::string filterFileBytes(const presets::Preset& preset, const ModRegistry& registry, const ScratchFolder& scratch)
{
    // Owned by this function from here on. Each preset reuses the same two file names, so the
    // bytes must be read before the next preset is written.
    GrowArray<ImageMod*> mods = presets::buildStack(preset, registry);
    const std::string path = scratch.path + "/preset.lyf";
    const bool written = writeFilterFile(mods, GrowString(path.c_str()));
    bool ok = false;
    std::string bytes = written ? readWholeFile(path, &ok) : std::string();
    if (!written || !ok) {
        freeMods(mods);
        throw presets::TableError(preset.line, "\"" + preset.name + "\" could not be written");
    }
    int32_t status = -1;
    GrowArray<ImageMod*> reread = readFilterFile(GrowString(path.c_str()), registry.prototypes(), &status);
    std::string problem;
    if (status != FilterFileRead)
        problem = "reads back with status " + std::to_string(status);
    else if (reread.count != mods.count)
        problem = "reads back with another number of tiles";
    // The counts are equal once this loop runs, so the index is valid in both arrays; the first
    // tile that differs ends it.
    for (int32_t i = 0; problem.empty() && i < mods.count; ++i)
        if (!reread.items[i]->equals(*mods.items[i]))
            problem = "tile \"" + std::string(mods.items[i]->name.c_str()) + "\" reads back differently";
    if (problem.empty()) {
        const std::string again = scratch.path + "/reread.lyf";
        bool againOk = false;
        // The comparison runs first because it also sets againOk; the flag then catches a reread
        // file that could not be opened while bytes is empty too.
        if (!writeFilterFile(reread, GrowString(again.c_str())) || readWholeFile(again, &againOk) != bytes || !againOk)
            problem = "writes other bytes once reread";
    }
    freeMods(mods);
    freeMods(reread);
    if (!problem.empty())
        throw presets::TableError(preset.line, "\"" + preset.name + "\" " + problem);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    ModRegistry registry;
    {
        GrowArray<ImageMod*> prototypes, cameraStyles;
        fillModPrototypes(prototypes, cameraStyles);
        for (int32_t i = 0; i < prototypes.count; ++i)
            registry.addPrototype(prototypes.items[i]);
    }
    if (argc == 2 && std::string(argv[1]) == "--entries") {
        listEntries(registry);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE OUTPUT.dux | --entries\n", argv[0]);
        return 2;
    }
    const std::string tablePath = argv[1];
    const std::string outputPath = argv[2];
    bool ok = false;
    const std::string text = readWholeFile(tablePath, &ok);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot read the preset table\n", tablePath.c_str());
        return 1;
    }
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "cannot make a scratch folder for the presets\n");
        return 1;
    }
    try {
        const presets::Table table = presets::parseTable(text);
        std::string archive;
        for (const presets::Section& section : table.sections) {
            // A "file" line gives a section whose name ends in ".lyf"; its one preset goes
            // straight into the outer archive. Other sections are nested: "Basics" with presets
            // "A" and "B" becomes "Basics.dux" holding "A.lyf" and "B.lyf", then the notes.
            if (section.name.size() > 4 && section.name.compare(section.name.size() - 4, 4, ".lyf") == 0) {
                appendFilterArchiveFile(archive, section.name, filterFileBytes(section.presets[0], registry, scratch));
                continue;
            }
            std::string nested;
            for (const presets::Preset& preset : section.presets)
                appendFilterArchiveFile(nested, preset.name + ".lyf", filterFileBytes(preset, registry, scratch));
            for (const presets::NoteFile& note : section.notes)
                appendFilterArchiveFile(nested, note.name, note.text);
            appendFilterArchiveFile(archive, section.name + ".dux", nested);
        }
        // Replaced in one step, so an interrupted build never leaves half an archive.
        const std::string partial = outputPath + ".partial";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(archive.data(), std::streamsize(archive.size()));
            // Writes are buffered, so a full disk may show only at the flush. The block then
            // closes the stream before the file is renamed.
            if (!out.flush()) {
                std::fprintf(stderr, "%s: cannot write the archive\n", partial.c_str());
                return 1;
            }
        }
        if (std::rename(partial.c_str(), outputPath.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot write the archive\n", outputPath.c_str());
            return 1;
        }
    } catch (const presets::TableError& e) {
        // TableError derives from std::runtime_error, so its handler has to stand before the
        // general one, or the table line would be lost.
        std::fprintf(stderr, "%s:%d: error: %s\n", tablePath.c_str(), e.line, e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", tablePath.c_str(), e.what());
        return 1;
    }
    return 0;
}
