// The Presets folder read into sections: which files are presets, one level of
// sub-folders, the order of sections and presets, LUT presets and the favourites order.

#include "desktop_only/PresetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Reads preset folders made on the fly and checks the sections, the presets built from their files
// and the order of favourites. The scan goes by names and extensions alone, and contents are read
// later by createPresetFromFile, so the scan tests can put this one filter text into every file. A
// scanned file carries a path and a LUT flag, and the flag decides how it is turned into a mod.
// Filter files additionally need the mod prototypes, which a small holder creates and frees.
const char* const kFilter =
    "<filter version=\"4\"><mod name=\"Exposure\" version=\"1\" enabled=\"1\"></mod></filter>\n";
// A table of size 2 needs 2 x 2 x 2 = 8 rows, with red changing fastest. Each corner maps to
// itself, so the table leaves colours as they are.
const char* const kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Every section as "title: name name ...", the names being the files' names.
std::vector<std::string> shown(const std::vector<PresetSection>& sections)
{
    std::vector<std::string> lines;
    for (const PresetSection& section : sections) {
        // The title is written even when no presets follow, which makes an empty section visible
        // in the expected lists.
        std::string line = std::string(section.title.c_str()) + ":";
        for (const PresetFile& file : section.presets)
            line += " " + fs::path(file.path.c_str()).filename().string() + (file.isLut ? "(lut)" : "");
        lines.push_back(line);
    }
    return lines;
}

// Holds the prototype mods for one test. It has to be declared before the presets made with it, so
// that it is destroyed after them.
struct Prototypes {
    GrowArray<ImageMod*> mods, styles;
    Prototypes() { fillModPrototypes(mods, styles); }
    ~Prototypes()
    {
        for (int32_t i = 0; i < mods.count; ++i)
            delete mods[i];
    }
};

TEST(PresetLibrary, ListsPresetFilesOfTheFolderAndOneLevelOfSubFolders)
{
    TempFolder tmp;
    const std::string p = tmp / "Presets";
    // Looks/Old creates Looks too and gives a second level that must not be searched. A folder
    // with .lyf inside its name has to stay a folder and not be taken for a preset.
    for (const char* folder : {"Looks/Old", "empty", "Notes", "beta", "Alpha", "folder.lyf.d"})
        fs::create_directories(p + "/" + folder);
    for (const char* file : {"Warm.LYF", "Warm.lyf.bak", "Warm", "cool.lyf", "Grade.night.cube", "b.Cube",
                             "Looks/z.lyf", "Looks/A.lyf", "Looks/Old/Deep.lyf", "Notes/readme.txt",
                             "beta/x.lyf", "Alpha/y.cube", ".hidden.lyf", "folder.lyf.d/inside.lyf"})
        writeFile(p + "/" + file, kFilter);

    // Extensions match in any case, so Warm.LYF counts, while Warm.lyf.bak, the bare Warm and the
    // hidden file do not. Sorting ignores case as well, which puts cool before Grade. The folder
    // called empty gets no section, unlike Notes, which has a file in it.
    EXPECT_EQ(shown(scanPresetFolder(DMString(p))),
              (std::vector<std::string>{"My Presets: b.Cube(lut) cool.lyf Grade.night.cube(lut) Warm.LYF",
                                        "Alpha: y.cube(lut)", "beta: x.lyf", "folder.lyf.d: inside.lyf",
                                        "Looks: A.lyf z.lyf",
                                        // Only a text file: a header without presets, which the panel hides.
                                        "Notes:"}));
}

TEST(PresetLibrary, AMissingFolderGivesMyPresetsAlone)
{
    TempFolder tmp;
    // A folder that does not exist is no error: the first section is still there, without presets.
    EXPECT_EQ(shown(scanPresetFolder(DMString(tmp / "none"))), std::vector<std::string>{"My Presets:"});
}

TEST(PresetLibrary, PresetsOfFilterAndLutFiles)
{
    TempFolder tmp;
    Prototypes prototypes;
    writeFile(tmp / "Warm Look.lyf", kFilter);
    writeFile(tmp / "Broken.lyf", "not a filter <<<");
    writeFile(tmp / "Grade.night.cube", kCube);
    writeFile(tmp / "Noise.cube", "garbage");

    // The second value in the braces is the LUT flag. The result belongs to the caller, so each
    // one goes straight into a unique_ptr.
    std::unique_ptr<ImageMod> filter(createPresetFromFile({DMString(tmp / "Warm Look.lyf"), false}, prototypes.mods));
    EXPECT_STREQ(filter->label().c_str(), "Warm Look");
    EXPECT_STREQ(filter->sourcePath().c_str(), (tmp / "Warm Look.lyf").c_str());
    ASSERT_NE(asCompound(filter.get()), nullptr);
    EXPECT_EQ(asCompound(filter.get())->children.count, 1);

    // A file that does not read is still a preset, an empty one.
    std::unique_ptr<ImageMod> broken(createPresetFromFile({DMString(tmp / "Broken.lyf"), false}, prototypes.mods));
    // Checked before the count is read through it, since asCompound gives null for a mod that is
    // not a compound.
    ASSERT_NE(asCompound(broken.get()), nullptr);
    EXPECT_EQ(asCompound(broken.get())->children.count, 0);
    EXPECT_STREQ(broken->label().c_str(), "Broken");

    std::unique_ptr<ImageMod> lut(createPresetFromFile({DMString(tmp / "Grade.night.cube"), true}, prototypes.mods));
    // Only the last extension is removed, so the dot inside Grade.night survives.
    EXPECT_STREQ(lut->name.c_str(), "Grade.night");
    EXPECT_STREQ(lut->label().c_str(), "Grade.night");
    // No source path: a LUT preset never comes back as a favourite.
    EXPECT_EQ(lut->sourcePath().length(), 0);
    const ImageModCompound* lutCompound = asCompound(lut.get());
    ASSERT_NE(lutCompound, nullptr);
    // The LUT is wrapped in a compound with a single child, so both kinds of preset have the same
    // outer shape.
    ASSERT_EQ(lutCompound->children.count, 1);
    auto* cube = dynamic_cast<ImageModLUT3D*>(lutCompound->children[0]);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->label().c_str(), "Cube LUT");
    EXPECT_GT(cube->tableCount(), 0);

    std::unique_ptr<ImageMod> noise(createPresetFromFile({DMString(tmp / "Noise.cube"), true}, prototypes.mods));
    ASSERT_EQ(asCompound(noise.get())->children.count, 1);
    // Unreadable LUT text still gives the compound and its child, with an empty table in place of
    // an error.
    EXPECT_EQ(dynamic_cast<ImageModLUT3D*>(asCompound(noise.get())->children[0])->tableCount(), 0);
}

TEST(PresetLibrary, FavouritesFollowTheStoredOrder)
{
    // The expected results are positions in this list, so c.lyf is 3 and a.lyf is 0.
    const std::vector<GrowString> sources = {GrowString("/p/a.lyf"), GrowString(""), GrowString("/p/b.lyf"),
                                             GrowString("/p/S/c.lyf")};
    struct Row {
        GrowStringArray starred;
        std::vector<int> expected;
    } rows[] = {
        {{}, {}},
        {{GrowString("/p/S/c.lyf"), GrowString("/p/a.lyf")}, {3, 0}},
        // Stored twice, added twice.
        {{GrowString("/p/b.lyf"), GrowString("/p/b.lyf")}, {2, 2}},
        // Gone files and the empty path of a preset without a file come back as nothing.
        {{GrowString("/p/gone.lyf"), GrowString(""), GrowString("/p/a.lyf")}, {0}},
    };
    // The stored list sets the order, not the sources: c before a gives 3, 0. Paths that match no
    // preset are skipped without leaving a gap.
    for (const Row& row : rows)
        EXPECT_EQ(favoritePresetOrder(row.starred, sources), row.expected);
}

}  // namespace
