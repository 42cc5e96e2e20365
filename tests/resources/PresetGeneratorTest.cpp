// The build-time preset generator: a table naming what does not exist, or a value outside
// an entry's limits, is refused with the table's line and stops the build; the shipped
// table builds the archive that is in the resource tree, byte for byte, on every run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QFile>

#include <gtest/gtest.h>

#include "mods/ImageMod.h"
#include "resources/presets/PresetTable.h"
#include "tests/resources/PresetRegistry.h"

namespace {

namespace fs = std::filesystem;

// Checks the preset generator both as a library, where parseTable and buildStack must throw a
// TableError for each faulty table, and as a separate program run through the shell. GeneratorRun
// gives each program test its own temporary folder for the table, the output and the log, and
// removes it at the end. A run replaces the printed text, so a test reads it before starting
// another. The last test compares a fresh archive with the one in the resources.
class GeneratorRun {
public:
    GeneratorRun()
    {
        std::string pattern = (fs::temp_directory_path() / "lumiyo-generator-test-XXXXXX").string();
        // If no folder can be made, folder stays empty, and the destructor takes that as nothing
        // to delete.
        if (::mkdtemp(pattern.data()))
            folder = pattern;
    }
    ~GeneratorRun()
    {
        // The error_code form is used because an exception leaving a destructor would end the
        // whole test program.
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }

    // Runs the generator on the table text; answers its exit status, with what it printed.
    int run(const std::string& table, const std::string& output = "out.dux")
    {
        const std::string tablePath = folder + "/table.txt";
        // The temporary stream is closed when this statement ends, so the generator finds the full
        // table.
        std::ofstream(tablePath) << table;
        return runOn(tablePath, output);
    }
    int runOn(const std::string& tablePath, const std::string& output)
    {
        // The single quotes keep paths with spaces in one piece. Standard error is redirected
        // after standard output, so both end up in the log.
        const std::string command = std::string("'") + LUMIYO_PRESET_GENERATOR + "' '" + tablePath + "' '" + folder
                                    + "/" + output + "' > '" + folder + "/log.txt' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(folder + "/log.txt");
        printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // std::system returns a wait status, not the exit code itself. A generator ended by a
        // signal has no exit code and gives -1, which matches neither 0 nor 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string bytes(const std::string& output) const
    {
        // A missing file reads as an empty string, so the caller checks for that separately.
        std::ifstream in(folder + "/" + output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder;
    std::string printed;
};

// One faulty table with the line, counted from 1, and the part of the message that its error must
// carry.
struct BadTable {
    const char* fault;
    const char* table;
    int line;
    const char* message; // part of the error
};

const BadTable kBadTables[] = {
    {"unknown effect", "section S\npreset P\n  Exposure Boost: Amount = 1\n", 3, "no effect is named \"Exposure Boost\""},
    {"unknown entry", "section S\npreset P\n  Exposure: Strength = 1\n", 3, "\"Exposure\" has no entry \"Strength\""},
    {"amount above its limit", "section S\npreset P\n  Exposure: Amount = 2.5\n", 3, "\"Amount\": 2.5 lies outside 0..2"},
    {"amount below its limit", "section S\npreset P\n  Grain: Scale = -1\n", 3, "lies outside 0..100"},
    {"colour beyond 255", "section S\npreset P\n  Colorize Basic: Color = 300 0 0\n", 3, "lies outside 0..255"},
    {"option that does not exist", "section S\npreset P\n  Aspect Ratio: Aspect = 4:5\n", 3, "has no option \"4:5\""},
    {"curve falling back", "section S\npreset P\n  Tone Curve: Curve = 0 0 0.6 0.5 0.4 0.7 1 1\n", 3,
     "curve points must rise in x"},
    {"number that is not one", "section S\npreset P\n  Exposure: Amount = bright\n", 3, "is not a list of numbers"},
    {"file entry", "section S\npreset P\n  Custom File Border: File = /etc/passwd\n", 3,
     "cannot be set in a built-in preset"},
    {"entry set twice", "section S\npreset P\n  Exposure: Amount = 1.1; Amount = 1.2\n", 3, "is set twice"},
    {"count not the stated one", "section S = 2\npreset P\n  Exposure: Amount = 1.1\n", 1, "holds 1 presets, not the 2"},
    {"name twice in a section", "section S\npreset P\n  Exposure: Amount = 1.1\npreset P\n  Exposure: Amount = 1.2\n", 4,
     "\"P\" appears twice in \"S\""},
    {"group left open", "section S\npreset P\n  group G\n    Exposure: Amount = 1.1\n", 3, "group opened here is not closed"},
    {"group named like an effect", "section S\npreset P\n  group Exposure\n    Contrast: Amount = 1.1\n  end\n", 3,
     "is named like an effect"},
    {"name that is a path", "section S\npreset ../P\n  Exposure: Amount = 1.1\n", 2, "holds a character a file name cannot"},
    {"preset without tiles", "section S\npreset P\npreset Q\n  Exposure: Amount = 1.1\n", 2, "preset \"P\" holds no tiles"},
};


size_t firstDifference(const std::string& a, const std::string& b)
{
    // For equal strings the result is their length; if one is the start of the other, it is the
    // shorter length, so "abc" and "abcd" give 3.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

TEST(PresetGenerator, ABrokenTableIsRefusedWithItsLine)
{
    for (const BadTable& c : kBadTables) {
        SCOPED_TRACE(c.fault);
        // Parsing and building share one try block, since a fault may come to light in either
        // step.
        try {
            const presets::Table table = presets::parseTable(c.table);
            for (const presets::Section& section : table.sections)
                for (const presets::Preset& preset : section.presets) {
                    // buildStack hands over the mods it returns, so they are deleted here even
                    // though a faulty table should not get this far.
                    GrowArray<ImageMod*> mods = presets::buildStack(preset, presetRegistry());
                    for (int32_t i = 0; i < mods.count; ++i)
                        delete mods.items[i];
                }
            // Reached only when neither step threw, which means the fault went unnoticed.
            ADD_FAILURE() << "the table was accepted";
        } catch (const presets::TableError& e) {
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The build stops: the generator fails, says where, and leaves no archive behind.
TEST(PresetGenerator, ABrokenTableFailsTheGeneratorAndWritesNoArchive)
{
    GeneratorRun run;
    ASSERT_FALSE(run.folder.empty());
    EXPECT_EQ(run.run("section S\npreset P\n  Exposure: Amount = 2.5\n"), 1) << run.printed;
    // The search starts at the file name because the folder in front of it differs from run to
    // run.
    EXPECT_NE(run.printed.find("table.txt:3: error: \"Amount\": 2.5 lies outside 0..2"), std::string::npos) << run.printed;
    EXPECT_FALSE(fs::exists(run.folder + "/out.dux"));
    // An unfinished output under its temporary name must not remain either.
    EXPECT_FALSE(fs::exists(run.folder + "/out.dux.partial"));
}

// The build made the resource with one run of the generator; this is another.
TEST(PresetGenerator, TheShippedTableBuildsTheBuiltInArchiveByteForByte)
{
    GeneratorRun run;
    // The shipped table is read at its own path, not through a copy in the temporary folder.
    ASSERT_EQ(run.runOn(LUMIYO_PRESET_TABLE, "again.dux"), 0) << run.printed;
    const std::string again = run.bytes("again.dux");
    EXPECT_FALSE(again.empty());

    QFile resource(":/prefs/default_favorite_filters.dux");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    const std::string shipped(bytes.constData(), size_t(bytes.size()));
    // The strings are compared inside EXPECT_TRUE so that a failure prints one byte offset instead
    // of two whole binary archives.
    EXPECT_TRUE(again == shipped) << "the built-in archive differs from the table's at byte " << firstDifference(again, shipped);
}
