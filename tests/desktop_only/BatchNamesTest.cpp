// The photos a folder batch collects and the names it writes: the postfix and type's
// extension after the name's last-dot stem, and a numbered name where two outputs, or an
// output and an original, would share one.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "desktop_only/BatchNames.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

std::vector<std::string> fileNames(const std::vector<DMString>& paths)
{
    std::vector<std::string> names;
    for (const DMString& path : paths)
        names.push_back(path.fileName());
    return names;
}

// What the stand-in look-up answers, by file name; other names are looked up for real.
std::map<std::string, int> injectedAnswers;
int lookupCount = 0;

int injectedLookup(const char* path)
{
    ++lookupCount;
    const auto it = injectedAnswers.find(fs::path(path).filename().string());
    if (it != injectedAnswers.end())
        return it->second;
    struct stat st;
    return ::lstat(path, &st) == 0 ? 0 : errno;
}

int everyNameTaken(const char*)
{
    ++lookupCount;
    return 0;
}

// The real look-up again at the end of a test, however it ends.
struct LookupScope {
    explicit LookupScope(BatchNameLookup lookup) { setBatchNameLookupForTesting(lookup); }
    ~LookupScope()
    {
        setBatchNameLookupForTesting(nullptr);
        injectedAnswers.clear();
    }
};

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST(BatchNames, OnlyThePhotosDirectlyInTheFolderAreCollectedInNameOrder)
{
    TempFolder folder;
    fs::create_directories(folder / "sub.jpg");
    for (const char* name : {"IMG_2.cr2", "notes.txt", "IMG_1.JPG", "clip.mp4", ".hidden.jpg", "b.PNG", "c.jpg",
                             "C.jpg", "archive.tar.jpg", "trailing.", "noextension", "sub.jpg/inside.jpg"})
        writeFile(folder / name, "x");
    const std::vector<DMString> inputs = batchInputFiles(DMString(folder.path()));
    EXPECT_EQ(fileNames(inputs), (std::vector<std::string>{"archive.tar.jpg", "b.PNG", "C.jpg", "c.jpg", "IMG_1.JPG",
                                                           "IMG_2.cr2"}));
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(std::string(inputs[0]), folder / "archive.tar.jpg");
    // A folder given with its trailing "/" lists the same paths.
    EXPECT_EQ(batchInputFiles(DMString(folder.path() + "/")), inputs);
    EXPECT_TRUE(batchInputFiles(DMString(folder / "missing")).empty());
}

TEST(BatchNames, OutputsTakeThePostfixAndNeverShareAName)
{
    TempFolder folder;
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    const DMString in(folder / "in/"), out(folder / "out");
    const struct {
        const char* name;
        std::vector<const char*> inputs;
        const DMString& outputFolder;
        const char* postfix;
        const char* extension;
        std::vector<std::string> expected;
    } rows[] = {
        {"postfix and the type's extension", {"IMG_1.JPG"}, out, "_batch", "png", {"IMG_1_batch.png"}},
        {"no postfix", {"IMG_1.JPG"}, out, "", "png", {"IMG_1.png"}},
        {"only the last dot ends the name", {"archive.tar.jpg"}, out, "_batch", "jpg", {"archive.tar_batch.jpg"}},
        {"one name from two types", {"A.jpg", "A.png", "A.tif"}, out, "_batch", "png",
         {"A_batch.png", "A_batch (2).png", "A_batch (3).png"}},
        {"a numbered name already taken", {"A (2).tif", "A.jpg", "A.png"}, out, "", "png",
         {"A (2).png", "A.png", "A (3).png"}},
        {"names differing in case are two files", {"a.jpg", "A.jpg"}, out, "_b", "png", {"a_b.png", "A_b.png"}},
        {"an original of the output folder is never written over", {"A.png", "A_batch.png"}, in, "_batch", "png",
         {"A_batch (2).png", "A_batch_batch.png"}},
        {"originals of another folder do not count", {"A.png", "A_batch.png"}, out, "_batch", "png",
         {"A_batch.png", "A_batch_batch.png"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DMString> inputs;
        for (const char* name : row.inputs)
            inputs.push_back(in + name);
        const std::vector<DMString> outputs = batchOutputPaths(inputs, row.outputFolder, row.postfix, row.extension);
        EXPECT_EQ(fileNames(outputs), row.expected);
        for (const DMString& path : outputs)
            EXPECT_EQ(std::string(path.folderPath()), std::string(row.outputFolder) +
                                                          (row.outputFolder.back() == '/' ? "" : "/"));
    }
}

TEST(BatchNames, NothingInTheOutputFolderIsWrittenOverOrThrough)
{
    TempFolder folder;
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out/F_b.png");
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg", "G.jpg", "H.jpg"})
        writeFile(folder / ("in/" + std::string(name)), "original");
    writeFile(folder / "out/A_b.png", "someone's file");
    writeFile(folder / "out/A_b (2).png", "another");
    fs::create_symlink(folder / "in/B.jpg", folder / "out/B_b.png"); // a link to an original
    fs::create_symlink("nowhere", folder / "out/C_b.png");
    ASSERT_EQ(::mkfifo((folder / "out/D_b.png").c_str(), 0600), 0);
    if (::geteuid() == 0)
        ASSERT_EQ(::mknod((folder / "out/E_b.png").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    else
        writeFile(folder / "out/E_b.png", "stands in for a device");
    // This file system tells the cases apart, so another case is another name.
    writeFile(folder / "out/G_B.PNG", "other case");
    std::vector<DMString> inputs;
    for (const char* name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg", "G.jpg", "H.jpg"})
        inputs.push_back(DMString(folder / ("in/" + std::string(name))));
    EXPECT_EQ(fileNames(batchOutputPaths(inputs, DMString(folder / "out"), "_b", "png")),
              (std::vector<std::string>{"A_b (3).png", "B_b (2).png", "C_b (2).png", "D_b (2).png", "E_b (2).png",
                                        "F_b (2).png", "G_b.png", "H_b.png"}));
    // Into the input folder without a postfix: every original keeps its name.
    EXPECT_EQ(fileNames(batchOutputPaths({inputs[0], inputs[1]}, DMString(folder / "in"), "", "jpg")),
              (std::vector<std::string>{"A (2).jpg", "B (2).jpg"}));
}

// The outputs of jobs still queued (an earlier batch's) are names taken, in the output
// folder however it is spelled; a name reserved in another folder is not.
TEST(BatchNames, NamesTheQueueIsStillToWriteAreTaken)
{
    TempFolder folder;
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "elsewhere");
    fs::create_symlink(folder / "out", folder / "link");
    const std::vector<DMString> inputs = {DMString(folder / "in/a.jpg"), DMString(folder / "in/b.jpg"),
                                          DMString(folder / "in/c.jpg")};
    const struct {
        const char* name;
        std::vector<std::string> reserved;
        std::vector<std::string> expected;
    } rows[] = {
        {"none", {}, {"a_b.png", "b_b.png", "c_b.png"}},
        {"an earlier batch's", {folder / "out/a_b.png", folder / "out/b_b.png"},
         {"a_b (2).png", "b_b (2).png", "c_b.png"}},
        {"two earlier batches'", {folder / "out/a_b.png", folder / "out/a_b (2).png"},
         {"a_b (3).png", "b_b.png", "c_b.png"}},
        {"through a link to the folder", {folder / "link/c_b.png"}, {"a_b.png", "b_b.png", "c_b (2).png"}},
        {"the folder with its trailing slash", {folder / "out//b_b.png"}, {"a_b.png", "b_b (2).png", "c_b.png"}},
        {"another folder's", {folder / "elsewhere/a_b.png"}, {"a_b.png", "b_b.png", "c_b.png"}},
        {"another case is another name here", {folder / "out/A_B.png"}, {"a_b.png", "b_b.png", "c_b.png"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DMString> reserved;
        for (const std::string& path : row.reserved)
            reserved.push_back(DMString(path));
        EXPECT_EQ(fileNames(batchOutputPaths(inputs, DMString(folder / "out"), "_b", "png", reserved)), row.expected);
    }
}

// A folder whose file system ignores case (told here, since this one does not): names that
// differ only in case are one name, whether given by the batch, carried by an input or
// reserved.
TEST(BatchNames, WhereTheFolderIgnoresCaseNamesDifferingInCaseAreOne)
{
    TempFolder folder;
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    const DMString in(folder / "in/"), out(folder / "out/");
    const struct {
        const char* name;
        std::vector<const char*> inputs;
        const DMString& outputFolder;
        const char* postfix;
        std::vector<std::string> reserved;
        NameCase names;
        std::vector<std::string> expected;
    } rows[] = {
        {"two inputs, one name", {"a.jpg", "A.jpg"}, out, "_b", {}, NameCase::Folded, {"a_b.png", "A_b (2).png"}},
        {"the same told apart", {"a.jpg", "A.jpg"}, out, "_b", {}, NameCase::Exact, {"a_b.png", "A_b.png"}},
        {"an original in another case", {"IMG.png", "img_BATCH.PNG"}, in, "_batch", {}, NameCase::Folded,
         {"IMG_batch (2).png", "img_BATCH_batch.png"}},
        {"reserved in another case", {"a.jpg"}, out, "_b", {folder / "out/A_B.PNG"}, NameCase::Folded,
         {"a_b (2).png"}},
        {"non-ASCII letters fold too", {"\xc3\x89t\xc3\xa9.jpg"}, out, "", {folder / "out/\xc3\xa9T\xc3\x89.PNG"},
         NameCase::Folded, {"\xc3\x89t\xc3\xa9 (2).png"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DMString> inputs, reserved;
        for (const char* name : row.inputs)
            inputs.push_back(in + name);
        for (const std::string& path : row.reserved)
            reserved.push_back(DMString(path));
        EXPECT_EQ(fileNames(batchOutputPaths(inputs, row.outputFolder, row.postfix, "png", reserved, row.names)),
                  row.expected);
    }
    // Files of the folder are asked of the file system itself, which tells the cases apart here.
    writeFile(folder / "out/A_B.PNG", "x");
    EXPECT_EQ(nameCaseOf(out), NameCase::Exact);
}

// An output whose name was taken by the time it is written moves on to the next of its
// stem's numbered names that no other queued job has.
TEST(BatchNames, TheNameAfterATakenOneSkipsReservedNames)
{
    TempFolder folder;
    fs::create_directories(folder / "out");
    const DMString stem(folder / "out/p_b");
    const struct {
        std::string taken;
        std::vector<std::string> reserved;
        std::string next;  // "" none
    } rows[] = {
        {"p_b.png", {}, "p_b (2).png"},
        {"p_b (2).png", {}, "p_b (3).png"},
        {"p_b (9).png", {}, "p_b (10).png"},
        {"p_b.png", {"p_b (2).png", "p_b (3).png", "q_b (4).png"}, "p_b (4).png"},
        {"p_b.png", {"p_b.png"}, "p_b (2).png"},  // the taken name is not a next one
        {"p_b (2).tif", {"p_b (3).png"}, "p_b (3).tif"},
        // Not one of the stem's names: no next one.
        {"q_b.png", {}, ""},
        {"p_b", {}, ""},
        {"p_b (1).png", {}, ""},
        {"p_b (x).png", {}, ""},
        {"p_b(2).png", {}, ""},
        {"p_b (2)(3).png", {}, ""},
        {"p_b (99999999999).png", {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.taken);
        std::vector<DMString> reserved;
        for (const std::string& name : row.reserved)
            reserved.push_back(DMString(folder / ("out/" + name)));
        const DMString next = nextBatchOutputPath(DMString(folder / ("out/" + row.taken)), stem, reserved);
        EXPECT_EQ(std::string(next), row.next.empty() ? std::string() : folder / ("out/" + row.next));
    }
    // The stem of an input's outputs.
    EXPECT_EQ(std::string(batchOutputStem(DMString(folder / "in/archive.tar.jpg"), DMString(folder / "out"), "_b")),
              folder / "out/archive.tar_b");
    EXPECT_EQ(std::string(batchOutputStem(DMString(folder / "in/.hidden"), DMString(folder / "out/"), "")),
              folder / "out/.hidden");
}

// A look-up that answers neither "something is there" nor "nothing is" ends that output's
// search at once (the program before this numbered on for ever on the GUI thread): the
// output is listed with the answer and keeps the name looked up, which no other output then
// takes; the other outputs are named as usual.
TEST(BatchNames, ANameTheFileSystemCannotCheckEndsItsSearch)
{
    TempFolder folder;
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    writeFile(folder / "plain.txt", "a file where the output folder should be");
    // 82 three-byte characters: 246 bytes, 256 with "_batch.png", over the limit of 255.
    const std::string longStem = repeated("\xe5\x86\x99", 82);
    struct Unchecked {
        size_t input;
        std::string name;
        int error;
    };
    const struct {
        const char* name;
        std::string outputFolder;
        std::vector<std::string> inputs;
        std::map<std::string, int> answers;  // injected, by name
        std::vector<std::string> expected;
        std::vector<Unchecked> unchecked;
    } rows[] = {
        {"a folder that is a file", folder / "plain.txt", {"a.jpg", "b.jpg"}, {},
         {"a_batch.png", "b_batch.png"}, {{0, "a_batch.png", ENOTDIR}, {1, "b_batch.png", ENOTDIR}}},
        {"a name over the limit", folder / "out", {longStem + ".jpg", "a.jpg"}, {},
         {longStem + "_batch.png", "a_batch.png"}, {{0, longStem + "_batch.png", ENAMETOOLONG}}},
        {"an input/output error", folder / "out", {"a.jpg", "b.jpg"}, {{"a_batch.png", EIO}},
         {"a_batch.png", "b_batch.png"}, {{0, "a_batch.png", EIO}}},
        {"a folder that cannot be searched", folder / "out", {"a.jpg"}, {{"a_batch.png", EACCES}},
         {"a_batch.png"}, {{0, "a_batch.png", EACCES}}},
        {"a stale network name after a taken one", folder / "out", {"c.jpg"},
         {{"c_batch.png", 0}, {"c_batch (2).png", ESTALE}}, {"c_batch (2).png"}, {{0, "c_batch (2).png", ESTALE}}},
        {"the name looked up is kept from the next output", folder / "out", {"a.jpg", "a.png"},
         {{"a_batch.png", EIO}}, {"a_batch.png", "a_batch (2).png"}, {{0, "a_batch.png", EIO}}},
    };
    const LookupScope scope(injectedLookup);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        injectedAnswers = row.answers;
        std::vector<DMString> inputs;
        for (const std::string& name : row.inputs)
            inputs.push_back(DMString(folder / ("in/" + name)));
        std::vector<UncheckedOutput> unchecked;
        const std::vector<DMString> outputs =
            batchOutputPaths(inputs, DMString(row.outputFolder), "_batch", "png", {}, &unchecked);
        EXPECT_EQ(fileNames(outputs), row.expected);
        ASSERT_EQ(unchecked.size(), row.unchecked.size());
        for (size_t i = 0; i < unchecked.size(); ++i) {
            EXPECT_EQ(unchecked[i].input, row.unchecked[i].input);
            EXPECT_EQ(std::string(unchecked[i].path), row.outputFolder + "/" + row.unchecked[i].name);
            EXPECT_EQ(unchecked[i].error, row.unchecked[i].error) << std::strerror(unchecked[i].error);
        }
    }
}

// A folder where every name is taken (as a file system that answers "there" for every
// name would have it) gives up after ten thousand names rather than counting on.
TEST(BatchNames, TheNumbersTriedAreBounded)
{
    TempFolder folder;
    const LookupScope scope(everyNameTaken);
    lookupCount = 0;
    std::vector<UncheckedOutput> unchecked;
    const std::vector<DMString> outputs = batchOutputPaths({DMString(folder / "in/x.jpg")}, DMString(folder.path()),
                                                           "_b", "png", {}, &unchecked);
    EXPECT_EQ(lookupCount, 10000);
    ASSERT_EQ(unchecked.size(), 1u);
    EXPECT_EQ(unchecked[0].error, EEXIST);
    EXPECT_EQ(std::string(unchecked[0].path.fileName()), "x_b (10000).png");
    EXPECT_EQ(fileNames(outputs), (std::vector<std::string>{"x_b (10000).png"}));
}

TEST(BatchNames, OneFolderIsKnownHoweverItIsSpelled)
{
    TempFolder folder;
    fs::create_directories(folder / "a/b");
    fs::create_symlink(folder / "a", folder / "link");
    const struct {
        std::string first, second;
        bool same;
    } rows[] = {
        {folder / "a", folder / "a/", true},
        {folder / "a", folder / "a/b/..", true},
        {folder / "link/", folder / "a", true},
        {folder / "a", folder / "a/b", false},
        {folder / "missing", folder / "missing", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isSameFolder(DMString(row.first), DMString(row.second)), row.same) << row.first << " " << row.second;
}

}  // namespace
