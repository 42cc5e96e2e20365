/*
 * Runs the file and folder helpers against the real file system, then looks at the disk through
 * std::filesystem, POSIX calls or the test support functions. Tests that write do so below a
 * TempFolder. Where a helper takes its location from the environment, the test sets TMPDIR or the
 * home folder first and calls the helper afterwards. Failures are expected as return values, such
 * as false, null, an empty path or an empty list, and not as exceptions.
 */
#include "dunmarrow_std_core/data/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

// Bare names of the direct entries, files and folders alike, without descending. The iterator is
// made without an error code, so a folder that cannot be opened throws.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

TEST(Files, AFolderPathIsMadeJoinable)
{
    // An empty folder stays empty, so a name joined to it remains relative instead of landing in
    // the root. Backslashes are converted before the end counts as closed: "a\" becomes "a/", not
    // "a//".
    const struct {
        const char* folder;
        const char* joinable;
    } rows[] = {
        {"", ""}, {"/", "/"}, {"a", "a/"}, {"a/", "a/"}, {"C:\\photos\\in", "C:/photos/in/"}, {"a\\", "a/"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(joinableFolderPath(DMString(row.folder))), row.joinable) << row.folder;
}

TEST(Files, CreateFolderMakesMissingParentsAndAcceptsExisting)
{
    TempFolder tmp;
    fs::create_directory(tmp / "a");
    // This file must survive the next call, which shows that an existing folder is accepted as it
    // is and not made anew.
    writeFile(tmp / "a/keep.txt", "k");
    EXPECT_TRUE(createFolder(tmp / "a"));
    EXPECT_EQ(readFile(tmp / "a/keep.txt"), "k");
    EXPECT_TRUE(createFolder(GrowString((tmp / "a/b/c").c_str())));
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    writeFile(tmp / "file", "x");
    // Something already exists at this path, but it is a regular file, so there is no folder to
    // report.
    EXPECT_FALSE(createFolder(tmp / "file"));
    EXPECT_FALSE(createFolder(DMString()));
}

TEST(Files, FileAndFolderTests)
{
    TempFolder tmp;
    writeFile(tmp / "f.txt", "x");
    fs::create_directory(tmp / "d");
    EXPECT_TRUE(isFile(GrowString((tmp / "f.txt").c_str())));
    EXPECT_FALSE(isFile(GrowString((tmp / "d").c_str())));
    EXPECT_FALSE(isFile(GrowString((tmp / "none").c_str())));
    EXPECT_TRUE(fileExists(tmp / "f.txt"));
    // Despite its general name, fileExists answers false for a folder, just as isFile does.
    EXPECT_FALSE(fileExists(tmp / "d"));
    EXPECT_TRUE(isFolder(tmp / "d"));
    EXPECT_TRUE(isFolder(GrowString((tmp / "d").c_str())));
    EXPECT_FALSE(isFolder(tmp / "f.txt"));
    EXPECT_FALSE(isFolder(tmp / "none"));
    EXPECT_FALSE(isFolder(""));
}

TEST(Files, FileExistsStoresTheModificationTime)
{
    TempFolder tmp;
    const std::string path = tmp / "f.txt";
    writeFile(path, "x");
    // The first entry is the access time and the second the modification time. A fixed value far
    // in the past makes the exact comparison possible and leaves any later write clearly newer.
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
    int64_t t = 0;
    ASSERT_TRUE(fileExists(path, &t));
    EXPECT_EQ(t, 1000000000);
    writeFile(path, "rewritten");
    ASSERT_TRUE(fileExists(path, &t));
    EXPECT_GT(t, 1000000000);
    // A marker value: when the file is missing, the caller's variable must keep what it held.
    int64_t untouched = 77;
    EXPECT_FALSE(fileExists(tmp / "none", &untouched));
    EXPECT_EQ(untouched, 77);
}

TEST(Files, RemoveFileOrFolder)
{
    TempFolder tmp;
    // The folder is not empty and has a second level, so removal has to be recursive.
    fs::create_directories(tmp / "tree/sub");
    writeFile(tmp / "tree/sub/f", "x");
    writeFile(tmp / "file", "x");
    fs::create_directory(tmp / "empty");
    EXPECT_TRUE(removeFileOrFolder(tmp / "tree"));
    EXPECT_TRUE(removeFileOrFolder(tmp / "file"));
    EXPECT_TRUE(removeFileOrFolder(tmp / "empty"));
    EXPECT_FALSE(removeFileOrFolder(tmp / "missing"));
    EXPECT_TRUE(namesIn(tmp.path()).empty());
}

TEST(Files, DeleteFileOrFolderDeletesAFile)
{
    TempFolder tmp;
    writeFile(tmp / "f", "x");
    // deleteFileOrFolder prints to stdout, so capture must start before the first call;
    // GetCapturedStdout ends it and returns the text of both calls, the failing one included.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(deleteFileOrFolder(GrowString((tmp / "f").c_str())));
    EXPECT_FALSE(fs::exists(tmp / "f"));
    EXPECT_FALSE(deleteFileOrFolder(GrowString((tmp / "f").c_str())));
    // The line comes with every call.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "haven't tested folders on windows for deleteFileOrFolder\n"
                                                      "haven't tested folders on windows for deleteFileOrFolder\n");
}

TEST(Files, KnownFoldersFollowHome)
{
    TempHome home;
    EXPECT_EQ(documentsFolder(), home.home() + "/Documents");
    EXPECT_EQ(documentsFolder("sub/x"), home.home() + "/Documents/sub/x");
    // This one ends in a slash and can be joined to a name directly; the other paths in this test
    // come without one.
    EXPECT_EQ(std::string(userDataFolder().c_str()), home.home() + "/Documents/com.dunmarrow.lumiyo/");
    EXPECT_EQ(appDataFolder("p", false), home.home() + "/.local/share/p");
    EXPECT_FALSE(fs::exists(home.home() + "/Documents")); // nothing is created here
}

TEST(Files, ExecutableFolderHasNoTrailingSlash)
{
    const DMString folder = executableFolder();
    // Stops the test here if the path is empty, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // On Linux /proc/self/exe is a link to the running program, which gives an answer independent
    // of the helper.
    EXPECT_EQ(static_cast<const std::string&>(folder), fs::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(Files, TempFolderForms)
{
    TempFolder tmp;
    ScopedEnv env;
    // The variable is set with a trailing slash on purpose: tempFolderPath has to drop it, and
    // tempFolder has to end in exactly one.
    env.set("TMPDIR", tmp.path() + "/");
    EXPECT_EQ(tempFolderPath(), tmp.path());
    EXPECT_EQ(std::string(tempFolder().c_str()), tmp.path() + "/");
}

// An extension as the caller passes it, and the regular expression for the end of the resulting
// name. "png" and ".png" must give the same ending, and an empty extension adds no dot.
struct TempNameCase {
    const char* extension;
    const char* pattern;
};

class UniqueTempFileTest : public ::testing::TestWithParam<TempNameCase> {};

TEST_P(UniqueTempFileTest, NameFormAndExclusiveCreation)
{
    TempFolder tmp;
    ScopedEnv env;
    env.set("TMPDIR", tmp.path());
    const DMString path = uniqueTempFilePath(GetParam().extension);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::regex_match(path, std::regex(tmp.path() + "/tempFile[A-Z]{10}" + GetParam().pattern)))
        << path;
    struct stat st;
    // lstat does not follow links, so a symbolic link at this path would fail the regular-file
    // check. The file must already exist when the name is returned, which is what reserves it.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u); // private to the user
    EXPECT_EQ(st.st_size, 0);
    // The first file is still there, so a second call with the same extension must come up with
    // another name.
    EXPECT_NE(uniqueTempFilePath(GetParam().extension), path);
}

INSTANTIATE_TEST_SUITE_P(Extensions, UniqueTempFileTest,
    ::testing::Values(TempNameCase{"png", "\\.png"}, TempNameCase{".png", "\\.png"}, TempNameCase{"", ""}));

TEST(Files, UniqueTempFileFailsWithoutAUsableFolder)
{
    TempFolder tmp;
    ScopedEnv env;
    // The helper is expected neither to create this folder nor to fall back to another one; it
    // answers with an empty path.
    env.set("TMPDIR", tmp / "missing");
    EXPECT_EQ(uniqueTempFilePath("png"), DMString());
}

TEST(Files, WriteTempFileFromBase64)
{
    TempFolder tmp;
    ScopedEnv env;
    env.set("TMPDIR", tmp.path());
    const DMString path = writeTempFileFromBase64("aGVsbG8gd29ybGQ=", "bin");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(readFile(path), "hello world");
    EXPECT_EQ(path.extension(), "bin");

    // Bad text: no path and nothing left in the folder.
    const size_t before = namesIn(tmp.path()).size();
    // The line break inside the text is enough to have it refused as a whole; the decoder does not
    // skip white space.
    EXPECT_EQ(writeTempFileFromBase64("aGVs\nbG8=", "bin"), DMString());
    EXPECT_EQ(namesIn(tmp.path()).size(), before);

    env.set("TMPDIR", tmp / "missing");
    // The text is valid this time, so only the missing folder can make the call fail.
    EXPECT_EQ(writeTempFileFromBase64("aGVsbG8=", "bin"), DMString());
}

TEST(Files, OpenFileAndStreams)
{
    TempFolder tmp;
    std::FILE* f = openFile(tmp / "f.bin", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
    EXPECT_EQ(openFile(tmp / "none/f", "rb"), nullptr);

    std::ifstream in;
    openInputStream(in, GrowString((tmp / "f.bin").c_str()), std::ios::binary);
    std::string s;
    in >> s;
    EXPECT_EQ(s, "abc");
    std::ofstream out;
    openOutputStream(out, DMString(tmp / "g.txt"), std::ios::trunc);
    out << "xyz";
    // Closing flushes the buffer; without it the read below could find an empty file.
    out.close();
    EXPECT_EQ(readFile(tmp / "g.txt"), "xyz");
    std::ifstream missing;
    openInputStream(missing, DMString(tmp / "none"), std::ios::binary);
    // A failed open shows only in the state of the stream, so callers have to test it.
    EXPECT_FALSE(missing.good());
}

TEST(Files, ListFolderGivesFullSortedPaths)
{
    TempFolder tmp;
    writeFile(tmp / "b.txt", "");
    writeFile(tmp / "A.txt", "");
    writeFile(tmp / ".hidden", "");
    fs::create_directory(tmp / "c");
    // Folders are listed along with files, but the dot file is left out.
    const std::vector<DMString> expected = {tmp / "A.txt", tmp / "b.txt", tmp / "c"};
    EXPECT_EQ(listFolder(tmp.path()), expected);
    // The trailing slash must not lead to doubled slashes in the results.
    EXPECT_EQ(listFolder(tmp.path() + "/"), expected);
    EXPECT_TRUE(listFolder(tmp / "missing").empty());
    EXPECT_TRUE(listFolder(DMString()).empty());
}

TEST(Files, ListFilesSkipsFoldersAndMissingFolders)
{
    TempFolder tmp;
    writeFile(tmp / "one.ttf", "");
    writeFile(tmp / "two", "");
    fs::create_directory(tmp / "sub");
    std::vector<DMString> names = listFiles(tmp.path());
    // The test sorts first and so does not depend on the order listFiles returns. Unlike
    // listFolder, it gives bare names without the folder.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<DMString>{"one.ttf", "two"}));
    EXPECT_TRUE(listFiles(tmp / "missing").empty());
    EXPECT_TRUE(listFiles(tmp / "one.ttf").empty());
    EXPECT_TRUE(listFiles(DMString()).empty());
}

TEST(Files, UnreadableFolderListsAsEmpty)
{
    TempFolder tmp;
    const std::string locked = tmp / "locked";
    fs::create_directory(locked);
    // With a file inside, an empty listing cannot simply mean an empty folder.
    writeFile(locked + "/f", "x");
    ::chmod(locked.c_str(), 0700);
    ::chmod(tmp.path().c_str(), 0755);
    // As another user (a child process that gave up its rights), the folder cannot
    // be enumerated: the listing is empty and nothing is thrown.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0)
                std::exit(3);
            try {
                // The exit code carries the result out of the child process: 0 for an empty
                // listing, 1 if entries were seen, 3 above if the user could not be changed.
                std::exit(listFiles(locked).empty() ? 0 : 1);
            } catch (...) {
                // An exception gets a code of its own, so it cannot pass for an empty listing.
                std::exit(2);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Files, CopyFolderContentsCopiesTheTree)
{
    TempFolder tmp;
    fs::create_directories(tmp / "src/sub/empty");
    writeFile(tmp / "src/top.txt", "top");
    writeFile(tmp / "src/sub/inner.txt", "inner");
    writeFile(tmp / "outside.txt", "secret");
    // The link points outside the source tree; copying must neither recreate it nor copy the file
    // behind it.
    fs::create_symlink(tmp / "outside.txt", tmp / "src/link.txt");
    fs::create_directory(tmp / "dst");
    writeFile(tmp / "dst/top.txt", "old");

    // The source has a trailing slash here and none in the second copy; both forms put the
    // contents straight into the target. The old top.txt there is overwritten.
    EXPECT_TRUE(copyFolderContents(GrowString((tmp / "src/").c_str()), GrowString((tmp / "dst").c_str())));
    EXPECT_EQ(readFile(tmp / "dst/top.txt"), "top");
    EXPECT_EQ(readFile(tmp / "dst/sub/inner.txt"), "inner");
    EXPECT_TRUE(fs::is_directory(tmp / "dst/sub/empty"));
    // symlink_status looks at the entry itself, so even a dangling link in the target would be
    // found.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dst/link.txt")));

    // Neither "new" nor "deep" exists yet, so the copy has to create both levels.
    EXPECT_TRUE(copyFolderContents(GrowString((tmp / "src").c_str()), GrowString((tmp / "new/deep").c_str())));
    EXPECT_EQ(readFile(tmp / "new/deep/top.txt"), "top");
    EXPECT_FALSE(copyFolderContents(GrowString((tmp / "missing").c_str()), GrowString((tmp / "x").c_str())));
}

struct FilterCase {
    std::vector<DMString> lists;
    const char* expected;
};

class FileDialogFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileDialogFilterTest, Builds)
{
    // Each blank-separated word becomes " *." plus the word, which explains the space after the
    // opening bracket. Extra blanks add no empty pattern, and no lists at all leave "()".
    EXPECT_EQ(fileDialogFilter(GetParam().lists), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileDialogFilterTest,
    ::testing::Values(FilterCase{{"jpg"}, "File Types ( *.jpg)"},
                      FilterCase{{"jpg jpeg", "png"}, "File Types ( *.jpg *.jpeg *.png)"},
                      FilterCase{{"  lyf  "}, "File Types ( *.lyf)"}, FilterCase{{}, "File Types ()"}));
