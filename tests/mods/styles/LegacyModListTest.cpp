/*
 * Checks the effects that legacyModList yields, first as a list (order, names, versions, entry
 * counts) and then as the prototypes a filter file is read with. Each test fills its own registry
 * from that list. The file tests write a stack of mods to a temporary folder, read it back against
 * the registry's prototypes and compare status, class, entries, bytes or rendered samples. The
 * lists given to the writer only point at mods held elsewhere, so those holders must outlive them,
 * while mods that come back from the reader are freed through Owned.
 */
#include "mods/styles/LegacyModList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

#include "mods/FilterFile.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/ModRegistry.h"
#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModGrainLegacy.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/mods/tone_color/ToneTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace tonetest;

// The main window's registry as far as the legacy list fills it.
class LegacyRegistry {
public:
    LegacyRegistry()
    {
        GrowArray<ImageMod*> list;
        legacyModList(list);
        for (int i = 0; i < list.count; ++i)
            registry.addPrototype(list.items[i]);
    }
    const GrowArray<ImageMod*>& prototypes() const { return registry.prototypes(); }
    ModRegistry registry;
};

// Reads in binary mode so that two files are compared byte for byte, without line-ending
// translation. A file that can't be opened gives an empty string, and two of those would compare
// equal, so callers first assert that the write succeeded.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream is flushed and closed on return, so the text is there
// for a reader opened right afterwards.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Takes over the raw pointers of a list that was read and deletes the mods with itself. Wrap a
// list only once, and never one whose mods have another owner, or they are deleted twice.
struct Owned {
    std::vector<std::unique_ptr<ImageMod>> mods;
    explicit Owned(const GrowArray<ImageMod*>& list)
    {
        for (int i = 0; i < list.count; ++i)
            mods.emplace_back(list.items[i]);
    }
};

TEST(LegacyModList, TheListInRegistrationOrder)
{
    struct Row {
        const char* name;
        const char* label;
        int version;
        int entries;
    };
    // The row index is the position in the list, so a new effect needs its row at the same place.
    // A null name skips the comparisons with the row; those two positions, 3 and 20, are checked
    // by class instead.
    const Row rows[] = {
        {"Luminance Contrast", "Luminance Contrast", 1, 2},
        {"Shadows", "Shadows", 2, 1},
        {"Highlights", "Highlights", 2, 1},
        {nullptr, nullptr, 0, 0}, // the crop
        {"RGB Curve", "RGB Curve", 1, 2},
        {"Curves", "Luminance Curve", 1, 2},
        {"Noise", "Grain", 4, 3},
        {"Selective Saturation", "Selective Saturation", 1, 3},
        {"Color Correction", "Color Correction", 1, 4},
        {"White Balance", "White Balance", 1, 2},
        {"Gamma", "Exposure", 2, 1},
        {"Tint", "Tint", 1, 2},
        {"Colorize", "Colorize", 1, 2},
        {"Color Filter", "Color Filter", 1, 2},
        {"Dye", "Dye", 2, 2},
        {"RGB Swap", "RGB Swap", 1, 3},
        {"Discolor", "Discolor", 1, 5},
        {"Contrast Saturation", "Contrast", 1, 2},
        {"Greyscale Channel Mixer", "Greyscale Mixer", 1, 3},
        {"Lab Curves", "L,a,b Curves", 1, 4},
        {nullptr, nullptr, 0, 0}, // the older spot mask
    };
    LegacyRegistry legacy;
    const GrowArray<ImageMod*>& list = legacy.prototypes();
    // Must stop the test on a mismatch, because the code below indexes both the list and the rows
    // by the same number.
    ASSERT_EQ(list.count, int(std::size(rows)));
    EXPECT_EQ(typeid(*list.items[3]), typeid(ImageModCrop));
    EXPECT_EQ(typeid(*list.items[20]), typeid(ImageModSpotSelectorLegacy));
    std::set<std::string> names;
    for (int i = 0; i < list.count; ++i) {
        const ImageMod& mod = *list.items[i];
        // Stands before the skip so that the names of the two unlisted rows must be unique too.
        EXPECT_TRUE(names.insert(mod.name.c_str()).second) << "twice: " << mod.name.c_str();
        if (!rows[i].name)
            continue;
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(mod.name.c_str(), rows[i].name);
        EXPECT_STREQ(mod.label().c_str(), rows[i].label);
        EXPECT_EQ(mod.version, rows[i].version);
        EXPECT_EQ(mod.parameterCount(), rows[i].entries);
        EXPECT_GT(mod.description.length(), 1);
        EXPECT_EQ(mod.kind(), KindEffect);
        EXPECT_EQ(mod.stage(), StageEffect);
        // Each creates its own class with the same entries.
        std::unique_ptr<ImageMod> fresh(mod.createInstance());
        EXPECT_EQ(typeid(*fresh), typeid(mod));
        EXPECT_TRUE(fresh->equals(mod));
    }
    // The set holds names, not labels: the effect labelled Grain is in it as Noise.
    EXPECT_EQ(names.count("Grain Legacy"), 0u);
}

TEST(LegacyModList, AFileOfEveryLegacyEffectReadsAndWritesBackIdentically)
{
    testsupport::TempFolder folder;
    LegacyRegistry legacy;
    // Every legacy prototype, with a hidden entry changed so that it must travel too.
    std::vector<std::unique_ptr<ImageMod>> stack;
    GrowArray<ImageMod*> list;
    for (int i = 0; i < legacy.prototypes().count; ++i) {
        // Works on clones, so the change below leaves the prototypes the reader uses as they were.
        stack.emplace_back(legacy.prototypes().items[i]->clone());
        ImageMod& mod = *stack.back();
        for (int k = 0; k < mod.parameterCount(); ++k) {
            ModParameter* p = mod.parameterAt(k);
            // Hidden entries that aren't floats keep their values. 0.625 is 5/8, exact in binary,
            // so writing it as decimal text need not round it.
            if (!p->visible && p->asFloat())
                p->asFloat()->value = 0.625f;
        }
        list.push(&mod);
    }
    const std::string first = folder / "legacy.lyf", second = folder / "again.lyf";
    ASSERT_TRUE(writeFilterFile(list, GrowString(first.c_str())));
    int32_t status = -1;
    Owned read(readFilterFile(GrowString(first.c_str()), legacy.prototypes(), &status));
    EXPECT_EQ(status, FilterFileRead);
    ASSERT_EQ(read.mods.size(), stack.size());
    GrowArray<ImageMod*> again;
    for (size_t i = 0; i < stack.size(); ++i) {
        EXPECT_EQ(typeid(*read.mods[i]), typeid(*stack[i]));
        EXPECT_TRUE(read.mods[i]->equals(*stack[i])) << stack[i]->name.c_str();
        again.push(read.mods[i].get());
    }
    // Writes the mods just read, so the byte comparison also covers differences in the written
    // text that equals might not see.
    ASSERT_TRUE(writeFilterFile(again, GrowString(second.c_str())));
    EXPECT_EQ(readAll(first), readAll(second));
}

TEST(LegacyModList, GrainLegacyIsNotAnEffectTheReaderKnows)
{
    testsupport::TempFolder folder;
    LegacyRegistry legacy;
    ImageModGrainLegacy grain;
    GrowArray<ImageMod*> list;
    list.push(&grain);
    const std::string path = folder / "grain.lyf";
    // Writing succeeds although no prototype matches the mod; it is the read below that reports
    // the file as invalid.
    ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str())));
    int32_t status = -1;
    Owned read(readFilterFile(GrowString(path.c_str()), legacy.prototypes(), &status));
    EXPECT_EQ(status, FilterFileInvalid);
}

TEST(LegacyModList, AModWithoutAVersionRendersTheOldAlgorithm)
{
    testsupport::TempFolder folder;
    LegacyRegistry legacy;
    // The two stacks pair up by index: same effect, same settings, only the version differs. Keep
    // their order in step, since the loop below compares them position by position.
    std::vector<std::unique_ptr<ImageMod>> newer, older;
    newer.emplace_back(new ImageModGammaLegacy(1.4f, 2));
    newer.emplace_back(new ImageModHighlights(1.6f, 0.0f, 2));
    newer.emplace_back(new ImageModShadows(0.4f, 2));
    newer.emplace_back(new ImageModNoise(60.0f, 20.0f, 0.0f, 4));
    newer.emplace_back(new ImageModDye(2, 0.7f, ColorRGBA(40.0f, 90.0f, 250.0f, 255.0f)));
    older.emplace_back(new ImageModGammaLegacy(1.4f, 1));
    older.emplace_back(new ImageModHighlights(1.6f, 0.0f, 1));
    older.emplace_back(new ImageModShadows(0.4f, 1));
    older.emplace_back(new ImageModNoise(60.0f, 20.0f, 0.0f, 1));
    older.emplace_back(new ImageModDye(1, 0.7f, ColorRGBA(40.0f, 90.0f, 250.0f, 255.0f)));
    GrowArray<ImageMod*> list;
    for (auto& m : newer)
        list.push(m.get());
    const std::string path = folder / "versions.lyf";
    ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str())));
    const std::string withVersions = readAll(path);
    // The same file as an old program wrote it: "mod" elements without a version.
    const std::string without = std::regex_replace(withVersions, std::regex("(<mod [^>]*?) version=\"[0-9]+\""), "$1");
    // If the pattern matched nothing, the file would keep its versions and the test would no
    // longer cover their absence. The captured part before the attribute is put back, so only the
    // attribute itself is dropped.
    ASSERT_NE(without, withVersions);
    writeText(path, without);
    int32_t status = -1;
    Owned read(readFilterFile(GrowString(path.c_str()), legacy.prototypes(), &status));
    EXPECT_EQ(status, FilterFileRead);
    // Guards the indexing of both stacks in the loop below.
    ASSERT_EQ(read.mods.size(), older.size());
    const FloatImage input = toFloat(randomByteImage(40, 20, 3, 3));
    for (size_t i = 0; i < older.size(); ++i) {
        SCOPED_TRACE(older[i]->name.c_str());
        EXPECT_EQ(read.mods[i]->version, 1);
        EXPECT_TRUE(read.mods[i]->equals(*older[i]));
        // Rendering works in place, so each of the three mods gets its own copy of the input.
        FloatImage a(input), b(input), c(input);
        read.mods[i]->renderFloat(a, nullptr);
        older[i]->renderFloat(b, nullptr);
        newer[i]->renderFloat(c, nullptr);
        EXPECT_TRUE(sameSamples(a, b));
        // Without this difference, the match with the older mod wouldn't show which algorithm had
        // run.
        EXPECT_FALSE(sameSamples(a, c)) << "the two versions render alike";
        // A new instance of the same effect is of the current version.
        EXPECT_EQ(std::unique_ptr<ImageMod>(legacy.registry.createInstance(older[i]->name))->version,
                  i == 3 ? 4 : 2);
    }
}

} // namespace
