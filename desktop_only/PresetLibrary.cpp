/*
 * Finds preset files on disk, builds presets from them and puts the starred ones in order.
 * scanPresetFolder goes by file names alone; a file's contents matter only once
 * createPresetFromFile is called for it. favoritePresetOrder touches no files: it compares paths
 * and answers indices into the list it was given.
 */
#include "desktop_only/PresetLibrary.h"

#include <cstdint>
#include <strings.h>

#include "dunmarrow_std_core/data/Files.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/ImageModLUT3D.h"

namespace {

// The extension of the entry's own name ("" without a "." or with one last), matched
// ignoring case. Only the name is looked at: a "." in a folder above it is no extension.
bool hasExtension(const DMString& path, const char* extension)
{
    const GrowString name = GrowString(path.c_str()).fileName();
    const char* dot = std::strrchr(name.c_str(), '.');
    return dot && ::strcasecmp(dot + 1, extension) == 0;
}

// Fills file only when the name ends in one of the two extensions; otherwise file is left as it
// was.
bool presetFileOf(const DMString& path, PresetFile& file)
{
    const bool lyf = hasExtension(path, "lyf");
    if (!lyf && !hasExtension(path, "cube"))
        return false;
    file.path = path;
    file.isLut = !lyf;
    return true;
}

}  // namespace

std::vector<PresetSection> scanPresetFolder(const DMString& presetsFolder)
{
    // The first section exists before anything is read, so sections[0] is valid even when the
    // folder lists nothing.
    std::vector<PresetSection> sections(1);
    sections[0].title = GrowString("My Presets");
    std::vector<DMString> subFolders;
    for (const DMString& entry : listFolder(presetsFolder)) {
        PresetFile file;
        if (presetFileOf(entry, file))
            sections[0].presets.push_back(file);
        else if (isFolder(entry))
            subFolders.push_back(entry);
    }
    // Visited after the whole folder is read, so its own files are all in the first section before
    // any sub-folder's section is added.
    for (const DMString& folder : subFolders) {
        const std::vector<DMString> listing = listFolder(folder);
        // Tests the listing, not the presets found: a sub-folder with only a text file still gets
        // its section, with no presets in it.
        if (listing.empty())
            continue;
        PresetSection section;
        section.title = GrowString(folder.c_str()).fileName();
        for (const DMString& entry : listing) {
            PresetFile file;
            if (presetFileOf(entry, file))
                section.presets.push_back(file);
        }
        sections.push_back(section);
    }
    return sections;
}

ImageMod* createPresetFromFile(const PresetFile& file, const GrowArray<ImageMod*>& prototypes)
{
    const GrowString path(file.path.c_str());
    if (!file.isLut) {
        // A file that does not read still becomes a preset: the compound stays empty.
        int32_t status = 0;
        return new ImageModCompound(path, prototypes, &status);
    }
    auto* preset = new ImageModCompound(path.fileName().withoutExtension());
    // The LUT gets the full path, while the compound's name comes from the file name alone.
    preset->children.push(new ImageModLUT3D(path));
    return preset;
}

std::vector<int> favoritePresetOrder(const GrowStringArray& starred, const std::vector<GrowString>& sourcePaths)
{
    std::vector<int> order;
    for (int32_t s = 0; s < starred.count; ++s) {
        // An empty entry would otherwise match every preset that has an empty source path.
        if (starred[s].length() == 0)
            continue;
        // The search goes on after a match, since several presets may share a path. Starred b, a
        // over source paths a, b, a gives 1, 0, 2.
        for (size_t i = 0; i < sourcePaths.size(); ++i)
            if (sourcePaths[i] == starred[s])
                order.push_back(int(i));
    }
    return order;
}
