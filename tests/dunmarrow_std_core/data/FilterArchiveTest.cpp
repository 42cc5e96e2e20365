/*
 * Builds archives in memory, unpacks them into a temporary folder and compares the resulting tree
 * as a whole, so a stray file fails a test just as a missing one does. A tree is a map from
 * relative path to file bytes, with "/" as the value for a folder. An archive is a plain run of
 * records without header or trailer, so joining records makes a larger archive and cutting the
 * bytes makes a damaged one. The cases cover naming, nesting, damage, names that point outside the
 * target and links already present in it.
 */
#include "dunmarrow_std_core/data/FilterArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FolderTree.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// One complete record: a 4-byte tag, a 4-byte name length, the name, a 4-byte data length and the
// data. For "a.lyf" and "x" that is 4 + 4 + 5 + 4 + 1 = 18 bytes.
std::string fileRecord(const std::string& name, const std::string& data)
{
    std::string bytes;
    appendFilterArchiveFile(bytes, name, data);
    return bytes;
}

// The tag of an archive that holds no files. It differs from zero bytes in its effect: extracting
// it creates the base folder, while zero bytes create nothing.
const std::string kEmpty = "EMTY";

using Tree = std::map<std::string, std::string>;

struct ExtractCase {
    const char* what;
    std::string archive;
    Tree before;  // files already in the base folder (created with it)
    bool overwrite;
    Tree after;   // the base folder afterwards; empty: the base folder does not exist
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// its raw bytes.
void PrintTo(const ExtractCase& c, std::ostream* os)
{
    *os << c.what;
}

class FilterArchiveExtract : public testing::TestWithParam<ExtractCase> {};

TEST_P(FilterArchiveExtract, LeavesExactlyTheExpectedTree)
{
    const ExtractCase& c = GetParam();
    TempFolder tmp;
    const std::string base = tmp / "base";
    for (const auto& [rel, bytes] : c.before) {
        // Earlier files may sit in sub-folders, and writing them needs the parent first. A case
        // without earlier files leaves the base folder missing on purpose.
        fs::create_directories(fs::path(base + "/" + rel).parent_path());
        writeFile(base + "/" + rel, bytes);
    }
    writeFile(tmp / "in.dux", c.archive);

    extractFilterArchive(GrowString((tmp / "in.dux").c_str()), GrowString(base.c_str()), c.overwrite);

    EXPECT_EQ(testsupport::folderTree(base), c.after);
    // The tree alone cannot tell an empty base folder from a missing one, so existence is checked
    // separately. The base must be there if files are expected, if the test made it beforehand, or
    // if the archive is a lone EMTY.
    EXPECT_EQ(fs::exists(base), !c.after.empty() || !c.before.empty() || c.archive == kEmpty);
    // Nothing beside the base folder: the archive and the base are all there is.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    const std::vector<std::string> expected = fs::exists(base) ? std::vector<std::string>{"base", "in.dux"}
                                                              : std::vector<std::string>{"in.dux"};
    EXPECT_EQ(beside, expected);
}

// Wraps the record for deep.lyf in as many archives named n.dux as depth says; depth 0 gives the
// bare record.
std::string nestedArchive(int depth)
{
    std::string inner = fileRecord("deep.lyf", "d");
    for (int i = 0; i < depth; ++i)
        inner = fileRecord("n.dux", inner);
    return inner;
}

// The folders of n nested archives "n.dux" unpacked into one another.
std::string nestedFolders(int n)
{
    // The path starts with one level, so the loop adds n - 1 more: 3 gives "n/n/n". Callers pass 1
    // or more.
    std::string path = "n";
    for (int i = 1; i < n; ++i)
        path += "/n";
    return path;
}

// Expected result for an archive nested two levels beyond the limit. With a limit of 2 and depth
// 4, unpacking makes n and n/n; the n.dux found there stays a file, and it still holds one wrapped
// level, which is nestedArchive(1).
Tree deepTree()
{
    Tree t;
    for (int i = 1; i <= filterArchiveMaxNesting; ++i)
        t[nestedFolders(i)] = "/";
    // Past the limit the next archive stays as it was written.
    t[nestedFolders(filterArchiveMaxNesting) + "/n.dux"] = nestedArchive(1);
    return t;
}

// Starts a record by hand so that the claimed name length can disagree with the bytes that follow.
// The length is written lowest byte first.
std::string withNameLength(uint32_t claimed, const std::string& rest)
{
    std::string bytes = "FILE";
    for (int i = 0; i < 4; ++i)
        bytes += char((claimed >> (8 * i)) & 0xff);
    return bytes + rest;
}

const std::string kLooks = fileRecord("a.lyf", "A") + fileRecord("b.lyf", "B");

// In the counting case the first a.lyf becomes a_1, the second finds a_2 taken and becomes a_3,
// and the third goes on to a_4, while b.lyf is free and keeps its name. The cuts count header
// bytes: a.lyf has 4 + 4 + 5 + 4 = 17 before its data, so 20 leaves 3 of 10 data bytes and 15
// splits the data length.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterArchiveExtract,
    testing::Values(
        ExtractCase{"zero bytes", "", {}, true, {}},
        ExtractCase{"EMTY alone", kEmpty, {}, true, {}},
        ExtractCase{"a file in a new sub-folder", fileRecord("Sec/x.lyf", "xx"), {}, true,
                    {{"Sec", "/"}, {"Sec/x.lyf", "xx"}}},
        ExtractCase{"nested archive becomes its folder", fileRecord("Looks.dux", kLooks) + fileRecord("top.lyf", "T"),
                    {}, true, {{"Looks", "/"}, {"Looks/a.lyf", "A"}, {"Looks/b.lyf", "B"}, {"top.lyf", "T"}}},
        ExtractCase{"overwrite off finds the next free number", fileRecord("a.lyf", "new"),
                    {{"a.lyf", "old"}, {"a_1.lyf", "old1"}}, false,
                    {{"a.lyf", "old"}, {"a_1.lyf", "old1"}, {"a_2.lyf", "new"}}},
        ExtractCase{"each name keeps counting from its last number",
                    fileRecord("a.lyf", "1") + fileRecord("a.lyf", "2") + fileRecord("b.lyf", "b") +
                        fileRecord("a.lyf", "3"),
                    {{"a.lyf", "old"}, {"a_2.lyf", "old2"}}, false,
                    {{"a.lyf", "old"}, {"a_1.lyf", "1"}, {"a_2.lyf", "old2"}, {"a_3.lyf", "2"}, {"a_4.lyf", "3"},
                     {"b.lyf", "b"}}},
        ExtractCase{"overwrite on replaces", fileRecord("a.lyf", "new"), {{"a.lyf", "old"}, {"b.lyf", "keep"}}, true,
                    {{"a.lyf", "new"}, {"b.lyf", "keep"}}},
        ExtractCase{"the number goes into the file name, not a dotted folder", fileRecord("Film.Tone/a.lyf", "new"),
                    {{"Film.Tone/a.lyf", "old"}}, false,
                    {{"Film.Tone", "/"}, {"Film.Tone/a.lyf", "old"}, {"Film.Tone/a_1.lyf", "new"}}},
        ExtractCase{"a name without extension gets no trailing dot", fileRecord("notes", "new"),
                    {{"notes", "old"}}, false, {{"notes", "old"}, {"notes_1", "new"}}},
        ExtractCase{"truncated last record leaves no file",
                    fileRecord("ok.lyf", "ok") + fileRecord("cut.lyf", "0123456789").substr(0, 4 + 4 + 7 + 4 + 3),
                    {}, true, {{"ok.lyf", "ok"}}},
        ExtractCase{"a truncated record keeps the file it would replace",
                    fileRecord("a.lyf", "0123456789").substr(0, 20), {{"a.lyf", "saved"}}, true, {{"a.lyf", "saved"}}},
        ExtractCase{"a record cut inside its data length", fileRecord("a.lyf", "x").substr(0, 15), {}, true, {}},
        ExtractCase{"a name longer than the stream ends it", withNameLength(0xffffffffu, "abc"), {}, true, {}},
        ExtractCase{"an unknown tag is skipped as four bytes", "JUNK" + fileRecord("a.lyf", "A"), {}, true,
                    {{"a.lyf", "A"}}},
        ExtractCase{"a trailing partial tag is ignored", fileRecord("a.lyf", "A") + "FI", {}, true, {{"a.lyf", "A"}}},
        ExtractCase{"a name over the limit is refused, the next entry extracts",
                    fileRecord(std::string(filterArchiveMaxNameBytes + 1, 'n'), "X") + fileRecord("b.lyf", "B"), {},
                    true, {{"b.lyf", "B"}}},
        ExtractCase{"nesting stops at its limit", nestedArchive(filterArchiveMaxNesting + 2), {}, true, deepTree()}),
    [](const testing::TestParamInfo<ExtractCase>& info) {
        // Test names may hold only letters, digits and underscores, so "EMTY alone" becomes
        // EMTY_alone. Descriptions must stay distinct after this change, because GoogleTest
        // rejects duplicate names.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Each hostile name sits between two good entries, which both extract.
class FilterArchiveHostileName : public testing::TestWithParam<std::string> {};

TEST_P(FilterArchiveHostileName, IsRefusedAndTheRestExtracts)
{
    TempFolder tmp;
    // The base lies two levels down, so a name that climbs out with ".." lands in a part of the
    // temporary folder that the tree check below covers.
    const std::string base = tmp / "box/base";
    fs::create_directories(base);
    writeFile(tmp / "in.dux", fileRecord("first.lyf", "1") + fileRecord(GetParam(), "evil") + fileRecord("last.lyf", "2"));

    extractFilterArchive(GrowString((tmp / "in.dux").c_str()), GrowString(base.c_str()), true);

    // The tree of the whole temporary folder is compared, not just the base. It also shows that a
    // refused name leaves no half-made folder such as "a" behind.
    EXPECT_EQ(testsupport::folderTree(tmp.path()), (Tree{{"box", "/"}, {"box/base", "/"}, {"box/base/first.lyf", "1"},
                                      {"box/base/last.lyf", "2"}, {"in.dux", readFile(tmp / "in.dux")}}));
    // An absolute name would be written outside the temporary folder, where the tree check cannot
    // see it.
    if (!GetParam().empty() && GetParam()[0] == '/')
        EXPECT_FALSE(fs::exists(fs::symlink_status(GetParam())));
}

// Backslashes count as separators too, and empty path parts are refused like "..". The name with a
// NUL inside needs its explicit length, since a plain literal would end at the NUL and arrive as
// the harmless name "a".
INSTANTIATE_TEST_SUITE_P(Names, FilterArchiveHostileName,
                         testing::Values("../x", "/tmp/lumiyo-archive-escape", "a/../../x", "..", "a/..", "a\\..\\..\\x",
                                         "a//b", "a/", "", std::string("a\0b", 3), "sub/../../x.dux"));

TEST(FilterArchive, NeverWritesThroughALinkBelowTheBase)
{
    TempFolder tmp;
    const std::string base = tmp / "base";
    fs::create_directories(base);
    fs::create_directories(tmp / "outside");
    writeFile(tmp / "outside/victim", "victim");
    // Three links cover three ways out: a folder link in the middle of an entry's path, a file
    // link at an entry's own name, and a folder link where the nested archive Looks.dux would
    // unpack.
    fs::create_directory_symlink(tmp / "outside", base + "/escape");
    fs::create_symlink(tmp / "outside/victim", base + "/link.lyf");
    fs::create_directory_symlink(tmp / "outside", base + "/Looks");
    writeFile(tmp / "in.dux", fileRecord("escape/x.lyf", "evil") + fileRecord("link.lyf", "new")
                                  + fileRecord("Looks.dux", fileRecord("y.lyf", "evil")) + fileRecord("ok.lyf", "ok"));

    extractFilterArchive(GrowString((tmp / "in.dux").c_str()), GrowString(base.c_str()), true);

    // One comparison catches both kinds of damage: a new file written through a folder link and
    // changed contents of victim.
    EXPECT_EQ(testsupport::folderTree(tmp / "outside"), (Tree{{"victim", "victim"}}));
    // The last entry must still extract, so refusing an earlier one does not end the run.
    EXPECT_EQ(readFile(base + "/ok.lyf"), "ok");
    // The link at the file's own name is replaced by the file, not written through.
    EXPECT_FALSE(fs::is_symlink(base + "/link.lyf"));
    EXPECT_EQ(readFile(base + "/link.lyf"), "new");
}

TEST(FilterArchive, NestedArchivesAreRemovedQuietly)
{
    TempFolder tmp;
    std::string archive;
    for (int i = 0; i < 3; ++i)
        archive += fileRecord("Looks" + std::to_string(i) + ".dux", kLooks);
    writeFile(tmp / "in.dux", archive);
    testing::internal::CaptureStdout();
    extractFilterArchive(GrowString((tmp / "in.dux").c_str()), GrowString((tmp / "base").c_str()), true);
    // deleteFileOrFolder prints a line on every call, so empty output shows that the nested
    // archives are not removed through it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // No .dux file may remain beside the three folders.
    EXPECT_EQ(testsupport::folderTree(tmp / "base"),
              (Tree{{"Looks0", "/"}, {"Looks0/a.lyf", "A"}, {"Looks0/b.lyf", "B"}, {"Looks1", "/"},
                    {"Looks1/a.lyf", "A"}, {"Looks1/b.lyf", "B"}, {"Looks2", "/"}, {"Looks2/a.lyf", "A"},
                    {"Looks2/b.lyf", "B"}}));
}

TEST(FilterArchive, IntoCreatesTheTargetEvenForNothingAndAnswersFalse)
{
    TempFolder tmp;
    writeFile(tmp / "in.dux", "");
    // The target comes first and the archive second here, the reverse of extractFilterArchive.
    // Unlike that function, this one creates the target, with its missing parents, even for zero
    // bytes.
    EXPECT_FALSE(extractFilterArchiveInto(GrowString((tmp / "a/b").c_str()), GrowString((tmp / "in.dux").c_str()), true));
    EXPECT_TRUE(fs::is_directory(tmp / "a/b"));
    // A missing archive extracts nothing and does not fail.
    EXPECT_FALSE(extractFilterArchiveInto(GrowString((tmp / "c").c_str()), GrowString((tmp / "none.dux").c_str()), true));
    EXPECT_EQ(testsupport::folderTree(tmp / "c"), Tree{});
}

TEST(FilterArchive, RecordsAreLittleEndianWithoutPadding)
{
    std::string bytes;
    // Both functions append to the same string, so the second must keep the tag the first one
    // wrote.
    appendFilterArchiveEmpty(bytes);
    appendFilterArchiveFile(bytes, "ab", "xyz");
    // The explicit length, 4 + 4 + 4 + 2 + 4 + 3 = 21, is needed because the literal contains zero
    // bytes and would otherwise end at the first. The name length 2 is stored as 02 00 00 00, and
    // the EMTY record is its tag alone.
    EXPECT_EQ(bytes, std::string("EMTYFILE\x02\0\0\0ab\x03\0\0\0xyz", 4 + 4 + 4 + 2 + 4 + 3));
}

}  // namespace
