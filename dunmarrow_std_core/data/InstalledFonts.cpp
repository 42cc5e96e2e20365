/*
 * Builds a sorted list of the font faces that FreeType can open in a set of folders.
 * installedFonts() gets the system and user folders from the platform layer and passes them to
 * installedFontsIn(), which filters files by extension and opens them one face at a time. The
 * FreeType library lives for one call, and no list is kept between calls.
 */
#include "dunmarrow_std_core/data/InstalledFonts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "dunmarrow_std_core/data/Files.h"
#include "platform/KnownFolders.h"

namespace {

bool isFontFileName(const DMString& name)
{
    const size_t dot = name.rfind('.');
    // "Arial.TTF" has its dot at 5 and 9 - 5 - 1 = 3 letters after it, so it goes on to the
    // comparison.
    if (dot == std::string::npos || name.size() - dot - 1 != 3)
        return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

} // namespace

bool InstalledFont::operator<(const InstalledFont& other) const
{
    // std::string compares with char_traits<char>, which orders bytes as unsigned.
    return std::tie(family, style, path, faceIndex) < std::tie(other.family, other.style, other.path, other.faceIndex);
}

bool InstalledFont::operator==(const InstalledFont& other) const
{
    return family == other.family && style == other.style && path == other.path && faceIndex == other.faceIndex;
}

std::vector<InstalledFont> installedFontsIn(const std::vector<DMString>& folders)
{
    std::vector<InstalledFont> fonts;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::printf("COULDN'T INITIALIZE LIBRARY\n");
        return fonts; // no library to open faces with
    }
    for (const DMString& folder : folders) {
        // back() below needs at least one character.
        if (folder.empty())
            continue;
        DMString prefix = folder;
        if (prefix.back() != '/')
            prefix += "/";
        for (const DMString& name : listFiles(folder)) {
            if (!isFontFileName(name))
                continue;
            const DMString fullPath = prefix + name;
            FT_Face query = nullptr;
            // Index -1 asks FreeType to recognise the file and report its face count without
            // loading a particular face.
            if (FT_New_Face(library, fullPath.c_str(), -1, &query) != 0) {
                std::fprintf(stderr, "skipping font file %s: FreeType cannot open it\n", fullPath.c_str());
                continue;
            }
            const FT_Long faceCount = query->num_faces;
            // The order does not matter, as the list is sorted at the end. A face that fails to
            // open is passed over and the file's other faces are still listed.
            for (FT_Long index = faceCount - 1; index >= 0; --index) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, fullPath.c_str(), index, &face) != 0)
                    continue;
                InstalledFont font;
                // A face without names keeps empty texts rather than being dropped.
                font.family = face->family_name ? DMString(face->family_name) : DMString();
                font.style = face->style_name ? DMString(face->style_name) : DMString();
                font.path = fullPath;
                font.faceIndex = static_cast<int32_t>(index);
                fonts.push_back(std::move(font));
                // The name texts belong to the face, so the record is filled before the face is
                // released.
                FT_Done_Face(face);
            }
            FT_Done_Face(query);
        }
    }
    FT_Done_FreeType(library);
    // Makes the result independent of folder and listing order. Duplicates stay: a folder given
    // twice lists its faces twice.
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

std::vector<InstalledFont> installedFonts()
{
    std::vector<std::string> system, user;
    platform::fontFolders(system, user);
    std::vector<DMString> folders;
    for (const std::string& f : system)
        folders.push_back(DMString(f));
    for (const std::string& f : user)
        folders.push_back(DMString(f));
    return installedFontsIn(folders);
}
