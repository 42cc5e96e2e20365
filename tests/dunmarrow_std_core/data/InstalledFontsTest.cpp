#include "dunmarrow_std_core/data/InstalledFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

const std::string veraFolder = "/usr/share/fonts/truetype/ttf-bitstream-vera/";

uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16)
        | (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

void putBe32(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// A TrueType collection of whole single-face files: each file's tables stay where
// they were, moved by the file's offset in the collection.
std::string makeCollection(const std::vector<std::string>& fonts)
{
    const uint32_t n = uint32_t(fonts.size());
    std::string out(12 + 4 * n, '\0');
    out.replace(0, 4, "ttcf");
    putBe32(out, 4, 0x00010000);
    putBe32(out, 8, n);
    for (uint32_t i = 0; i < n; ++i) {
        while (out.size() % 4)
            out += '\0';
        const uint32_t base = uint32_t(out.size());
        putBe32(out, 12 + 4 * i, base);
        std::string font = fonts[i];
        const unsigned tables = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
        for (unsigned t = 0; t < tables; ++t) {
            const size_t rec = 12 + 16 * t + 8;
            putBe32(font, rec, be32(font, rec) + base);
        }
        out += font;
    }
    return out;
}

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
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.TTF", "a.ttf", "c.Otf"}));
}

TEST(InstalledFonts, CollectionGivesEveryFaceWithItsIndex)
{
    TempFolder tmp;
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
    std::sort(fonts.begin(), fonts.end());
    const std::vector<InstalledFont> expected = {
        {"Zeta", "Regular", "/y", 0}, {"Zeta", "Regular", "/y", 1}, {"alpha", "Bol", "/z", 0},
        {"alpha", "Bold", "/a", 0},   {"alpha", "Bold", "/x", 0},
    };
    EXPECT_EQ(fonts, expected);
}

TEST(InstalledFonts, ScansSystemFoldersAndTheUsersFontFolder)
{
    TempHome home;
    const std::string userFonts = home.home() + "/.local/share/fonts";
    fs::create_directories(userFonts);
    writeFile(userFonts + "/Mine.ttf", readFile(veraFolder + "VeraMoBd.ttf"));
    const std::vector<InstalledFont> fonts = installedFonts();
    ASSERT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
    auto has = [&](const std::string& path) {
        return std::any_of(fonts.begin(), fonts.end(), [&](const InstalledFont& f) { return f.path == path; });
    };
    EXPECT_TRUE(has(veraFolder + "Vera.ttf"));
    EXPECT_TRUE(has(userFonts + "/Mine.ttf"));
}
