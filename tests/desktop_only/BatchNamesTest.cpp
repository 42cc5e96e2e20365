// The photos a folder batch collects and the names it writes: the postfix and type's
// extension after the name's last-dot stem, and a numbered name where two outputs, or an
// output and an original, would share one.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
