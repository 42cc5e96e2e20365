// The photos a folder batch collects and the names it writes: the postfix and type's
// extension after the name's last-dot stem, and a numbered name where two outputs, or an
// output and an original, would share one.

#include <filesystem>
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
