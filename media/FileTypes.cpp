/*
 * Holds the tables of file types the program can read and save, and answers questions about them.
 * Each row pairs a display name with a blank-separated list of extensions; the listing functions
 * copy rows out in table order, so one index addresses the same type in every list filled
 * together. The lookup functions split those lists into single extensions and compare them without
 * regard to case.
 */
#include "media/FileTypes.h"

namespace {

struct TypeRow {
    const char* name;
    const char* extensions;
};

// Several rows may share extensions, as the 8-bit and 16-bit PNG rows do; depth is what tells them
// apart.
struct SaveRow {
    const char* name;
    const char* extensions;
    bool usesQuality;
    int depth;
};

const TypeRow kLoadable[] = {
    {"Jpeg Image", "jpg jpeg"},
    {"Portable Network Graphic", "png"},
    {"Tiff Image", "tif tiff"},
    {"High Efficiency Image", "heic heif"},
    {"Raw Photo", "crw cr2 cr3 nef nrw dng arw sr2 raf mrw pef rw2 orf rwl"},
};

const SaveRow kSaveable[] = {
    {"Jpeg Image", "jpg jpeg", true, 8},
    {"PNG Image", "png", false, 8},
    {"Tiff Image", "tif tiff", false, 8},
    {"PNG-16 Image", "png", false, 16},
    {"Tiff-16 Image", "tif tiff", false, 16},
};

const TypeRow kVideoFiles[] = {
    {"Quicktime Movie", "mov m4v avi mp4 mpeg mpg wmv"},
    {"Redcode", "r3d"},
};

const TypeRow kReaderAudio[] = {
    {"MP3 Audio", "mp3"},   {"Wav Audio", "wav"}, {"AIFF Audio", "aiff aif"},
    {"AAC Audio", "aac"},   {"M4A Audio", "m4a"}, {"MP4 Audio", "mp4"},
};

// Narrower than kVideoFiles, which also lists wmv and r3d. The extension mp4 stands in both this
// table and the audio one.
const TypeRow kReaderVideo[] = {
    {"Quicktime MOV Video", "mov"}, {"Quicktime M4V Video", "m4v"}, {"MP4 Video", "mp4"},
    {"MPEG Video", "mpeg mpg"},     {"Microsoft AVI Video", "avi"},
};

const TypeRow kVideoSave[] = {
    {"h.264 (mov)", "mov"},
    {"h.264 (m4v)", "m4v"},
    {"h.264 (mp4)", "mp4"},
};

// The array is taken by reference so that N is deduced, and a row added to a table needs no count
// changed elsewhere.
template <size_t N>
void appendRows(const TypeRow (&rows)[N], std::vector<DMString>& extensionLists, std::vector<DMString>* names)
{
    for (const TypeRow& r : rows) {
        extensionLists.push_back(r.extensions);
        if (names)
            names->push_back(r.name);
    }
}

template <size_t N>
void appendRows(const TypeRow (&rows)[N], GrowStringArray& extensionLists, GrowStringArray& names)
{
    for (const TypeRow& r : rows) {
        extensionLists.push(GrowString(r.extensions));
        names.push(GrowString(r.name));
    }
}

SaveTypeOptions optionsOf(const SaveRow& r)
{
    SaveTypeOptions o;
    o.usesQuality = r.usesQuality ? 1 : 0;
    o.bitsPerSample = 8;
    // This code is how findFileTypeIndex tells a 16-bit row from an 8-bit one with the same
    // extensions.
    o.formatCode = r.depth == 16 ? 7 : 6;
    return o;
}

// Splits blank-separated lists into single extensions, each once, in order.
std::vector<DMString> singleExtensions(const std::vector<DMString>& lists)
{
    std::vector<DMString> result;
    // Taken by value because takeToken uses up the string it reads; an empty token marks the end
    // of the list.
    for (DMString list : lists) {
        for (DMString token = list.takeToken(); !token.empty(); token = list.takeToken()) {
            // A linear search keeps the order of first appearance, which a sorted set would lose.
            // The comparison is exact, so differing case would count as a different extension.
            bool seen = false;
            for (const DMString& e : result)
                seen = seen || e == token;
            if (!seen)
                result.push_back(token);
        }
    }
    return result;
}

} // namespace

void loadableImageTypes(std::vector<DMString>& extensionLists, std::vector<DMString>& names)
{
    appendRows(kLoadable, extensionLists, &names);
}

void loadableImageTypes(GrowStringArray& extensionLists, GrowStringArray& names)
{
    // Replaces what the lists held, unlike the std::vector overload above and the videoFileTypes
    // pair, which append.
    extensionLists.clear();
    names.clear();
    appendRows(kLoadable, extensionLists, names);
}

void saveImageTypes(std::vector<DMString>& extensionLists, std::vector<DMString>& names,
                    std::vector<SaveTypeOptions>* options, bool leaveOutJpeg)
{
    for (const SaveRow& r : kSaveable) {
        // The quality flag stands in for JPEG, the one row that sets it. A new row with a quality
        // setting would be left out as well. Leaving JPEG out moves every later row down by one,
        // so an index is good only for lists made with the same choice.
        if (leaveOutJpeg && r.usesQuality)
            continue;
        extensionLists.push_back(r.extensions);
        names.push_back(r.name);
        if (options)
            options->push_back(optionsOf(r));
    }
}

void saveImageTypes(GrowStringArray& extensionLists, GrowStringArray& names, GrowArray<SaveTypeOptions>* options,
                    bool leaveOutJpeg)
{
    for (const SaveRow& r : kSaveable) {
        if (leaveOutJpeg && r.usesQuality)
            continue;
        extensionLists.push(GrowString(r.extensions));
        names.push(GrowString(r.name));
        if (options)
            options->push(optionsOf(r));
    }
}

void videoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>& names)
{
    appendRows(kVideoFiles, extensionLists, &names);
}

void videoFileTypes(GrowStringArray& extensionLists, GrowStringArray& names)
{
    appendRows(kVideoFiles, extensionLists, names);
}

void mediaLoaderAudioFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names)
{
    appendRows(kReaderAudio, extensionLists, names);
}

void mediaLoaderVideoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names)
{
    appendRows(kReaderVideo, extensionLists, names);
}

void mediaSaverVideoSaveTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names,
                              std::vector<SaveTypeOptions>* options)
{
    appendRows(kVideoSave, extensionLists, names);
    // One entry for each row just appended, all alike, so options stay in step with the extension
    // lists.
    if (options)
        for (size_t i = 0; i < sizeof kVideoSave / sizeof kVideoSave[0]; ++i)
            options->push_back(SaveTypeOptions{1, 8, 1});
}

std::vector<DMString> imageExtensions(bool onlyPngAndTiff)
{
    if (onlyPngAndTiff)
        return {"png", "tif", "tiff"};
    std::vector<DMString> lists, names;
    loadableImageTypes(lists, names);
    return singleExtensions(lists);
}

GrowStringArray imageExtensionArray(bool onlyPngAndTiff)
{
    return GrowStringArray(imageExtensions(onlyPngAndTiff));
}

GrowStringArray videoExtensionArray()
{
    std::vector<DMString> lists, names;
    videoFileTypes(lists, names);
    return GrowStringArray(singleExtensions(lists));
}

// Kind 0 gives the images and kind 2 the videos; any other value leaves the lists empty, and
// hasExtensionOfKind then answers false for every path.
GrowStringArray fileExtensionsOfKind(int kind)
{
    GrowStringArray lists, names;
    if (kind == 0)
        loadableImageTypes(lists, names);
    else if (kind == 2)
        videoFileTypes(lists, names);
    GrowStringArray result;
    for (int i = 0; i < lists.count; ++i) {
        GrowString list = lists[i];
        for (GrowString token = list.takeToken(); token.length() > 0; token = list.takeToken())
            result.push(token);
    }
    return result;
}

bool hasExtensionOfKind(const DMString& path, int kind)
{
    // Only the text after the last dot counts, so "clip.old.MOV" matches kind 2. A dot in a folder
    // name does no harm: "a.b/file" yields "b/file", which no list contains. A path without a dot
    // or ending in one has no extension.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 >= path.size())
        return false;
    const GrowString extension(path.substr(dot + 1));
    const GrowStringArray extensions = fileExtensionsOfKind(kind);
    for (int i = 0; i < extensions.count; ++i)
        if (extension.equalsIgnoringCase(extensions[i]))
            return true;
    return false;
}

// Returns the first matching row, or -1. With the full list from saveImageTypes, "png" and code -1
// give row 1, while "png" and code 7 skip the 8-bit row and give row 3.
int findFileTypeIndex(const GrowString& extension, const GrowStringArray& extensionLists,
                      const GrowArray<SaveTypeOptions>& options, int requiredCode)
{
    for (int i = 0; i < extensionLists.count; ++i) {
        // A required code also rules out rows that have no options entry, which keeps the index
        // within options when that array is shorter.
        if (requiredCode != -1 && (i >= options.count || options[i].formatCode != requiredCode))
            continue;
        // Works on a copy, since splitting uses up the string and the caller's list must stay
        // whole.
        GrowString list = extensionLists[i];
        for (GrowString token = list.takeToken(); token.length() > 0; token = list.takeToken())
            if (extension.equalsIgnoringCase(token))
                return i;
    }
    return -1;
}
