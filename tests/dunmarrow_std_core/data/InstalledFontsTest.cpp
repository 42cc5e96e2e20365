/*
 * Checks the listing of fonts found on disk, with one entry per face giving family, style, path
 * and the face's index in its file. Most tests fill a temporary folder with copies of the Vera
 * fonts and scan it with installedFontsIn; the last one runs installedFonts over the system's
 * folders and the user's own. Entries come sorted, which is why several tests can address them by
 * position.
 */
#include "dunmarrow_std_core/data/InstalledFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FontFiles.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::makeCollection;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

// File names are appended to this directly, so it has to end in a separator.
const std::string veraFolder = testsupport::veraFolder();

std::vector<DMString> styles(const std::vector<InstalledFont>& fonts)
{
    std::vector<DMString> out;
    for (const auto& f : fonts)
        out.push_back(f.style);
    return out;
}

} // namespace

TEST(InstalledFonts, KeepsTrueTypeAndOpenTypeNamesIgnoringCase)
{
    TempFolder tmp;
    const std::string vera = readFile(veraFolder + "Vera.ttf");
    ASSERT_FALSE(vera.empty());
    // Every file holds the same valid font, so only its name can decide whether it is listed. The
    // broken file below is the reverse case: a fitting name without a font inside.
    for (const char* name : {"a.ttf", "B.TTF", "c.Otf", "d.ttf2", "e.fon", "noext", "f.", "g.tt"})
        writeFile(tmp / name, vera);
    writeFile(tmp / "broken.ttf", "not a font");
    const std::vector<InstalledFont> fonts = installedFontsIn({tmp.path()});
    std::vector<std::string> names;
    for (const auto& f : fonts) {
        names.push_back(fs::path(std::string(f.path)).filename().string());
        EXPECT_EQ(f.family, "Bitstream Vera Sans");
        EXPECT_EQ(f.style, "Roman");
        EXPECT_EQ(f.faceIndex, 0);
        EXPECT_EQ(fs::path(std::string(f.path)).parent_path(), fs::path(tmp.path()));
    }
    // Sorted here so the check does not rest on the listing's order. Upper case comes first in
    // byte order, hence "B.TTF" before "a.ttf".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.TTF", "a.ttf", "c.Otf"}));
}

TEST(InstalledFonts, CollectionGivesEveryFaceWithItsIndex)
{
    TempFolder tmp;
    // The order here is the order in the collection: bold 0, roman 1, oblique 2. After sorting by
    // style the face indexes therefore read 0, 2, 1.
    const std::vector<std::string> files = {"VeraBd.ttf", "Vera.ttf", "VeraIt.ttf"};
    std::vector<std::string> bytes;
    for (const auto& f : files)
        bytes.push_back(readFile(veraFolder + f));
    writeFile(tmp / "family.ttc", makeCollection(bytes));

    const std::vector<InstalledFont> fonts = installedFontsIn({tmp.path()});
    ASSERT_EQ(fonts.size(), 3u);
    // Sorted by style: Bold, Oblique, Roman; each knows where it sits in the file.
    EXPECT_EQ(styles(fonts), (std::vector<DMString>{"Bold", "Oblique", "Roman"}));
    EXPECT_EQ(fonts[0].faceIndex, 0);
    EXPECT_EQ(fonts[1].faceIndex, 2);
    EXPECT_EQ(fonts[2].faceIndex, 1);
    for (const auto& f : fonts) {
        EXPECT_EQ(f.family, "Bitstream Vera Sans");
        EXPECT_EQ(f.path, tmp / "family.ttc");
    }
}

TEST(InstalledFonts, SameFileInTwoFoldersIsListedTwiceOrderedByPath)
{
    TempFolder tmp;
    fs::create_directory(tmp / "b");
    fs::create_directory(tmp / "a");
    const std::string bold = readFile(veraFolder + "VeraBd.ttf");
    writeFile(tmp / "b/VeraBd.ttf", bold);
    writeFile(tmp / "a/VeraBd.ttf", bold);
    writeFile(tmp / "a/VeraSe.ttf", readFile(veraFolder + "VeraSe.ttf"));
    // The folders are given in the opposite order to the expected one, so the path has to decide
    // between the two equal fonts. The trailing slash of the second must not be doubled in the
    // paths, and a folder that does not exist adds nothing.
    const std::vector<InstalledFont> fonts = installedFontsIn({tmp / "b", tmp / "a/", tmp / "missing"});
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0].path, tmp / "a/VeraBd.ttf");
    EXPECT_EQ(fonts[1].path, tmp / "b/VeraBd.ttf");
    EXPECT_EQ(fonts[0].family, fonts[1].family);
    EXPECT_EQ(fonts[0].style, fonts[1].style);
    EXPECT_EQ(fonts[2].family, "Bitstream Vera Serif");
}

TEST(InstalledFonts, OrderIsByteWiseFamilyStylePath)
{
    std::vector<InstalledFont> fonts = {
        {"alpha", "Bold", "/x", 0}, {"Zeta", "Regular", "/y", 0}, {"alpha", "Bold", "/a", 0},
        {"alpha", "Bol", "/z", 0},  {"Zeta", "Regular", "/y", 1},
    };
    // Byte order puts "Zeta" before "alpha", since 'Z' is 90 and 'a' is 97, and "Bol" before the
    // longer "Bold". Where family, style and path are equal the face index decides; std::sort does
    // not keep the order of equal entries, so the comparison has to include it.
    std::sort(fonts.begin(), fonts.end());
    const std::vector<InstalledFont> expected = {
        {"Zeta", "Regular", "/y", 0}, {"Zeta", "Regular", "/y", 1}, {"alpha", "Bol", "/z", 0},
        {"alpha", "Bold", "/a", 0},   {"alpha", "Bold", "/x", 0},
    };
    EXPECT_EQ(fonts, expected);
}

TEST(InstalledFonts, ScansSystemFoldersAndTheUsersFontFolder)
{
    // The temporary home has to be in place before installedFonts() runs, since the user's font
    // folder is looked up below it.
    TempHome home;
    const std::string userFonts = home.home() + "/.local/share/fonts";
    fs::create_directories(userFonts);
    writeFile(userFonts + "/Mine.ttf", readFile(veraFolder + "VeraMoBd.ttf"));
    const std::vector<InstalledFont> fonts = installedFonts();
    // The list also holds whatever fonts the machine has, so only its order and two known files
    // can be checked.
    ASSERT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
    auto has = [&](const std::string& path) {
        return std::any_of(fonts.begin(), fonts.end(), [&](const InstalledFont& f) { return f.path == path; });
    };
    EXPECT_TRUE(has(veraFolder + "Vera.ttf"));
    EXPECT_TRUE(has(userFonts + "/Mine.ttf"));
}
