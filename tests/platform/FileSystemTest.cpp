#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

TEST(FileSystem, CopyKeepsModesAndTimesAndEmptyFolders)
{
    TempFolder tmp;
    fs::create_directories(tmp / "src/a/b");
    fs::create_directories(tmp / "src/empty");
    writeFile(tmp / "src/a/b/x.sh", "#!/bin/sh\n");
    ::chmod((tmp / "src/a/b/x.sh").c_str(), 0750);
    struct timeval times[2] = {{1200000000, 0}, {1200000000, 0}};
    ::utimes((tmp / "src/a/b/x.sh").c_str(), times);
    ASSERT_TRUE(platform::copyFolderTree(tmp / "src", tmp / "dst"));
    struct stat st;
    ASSERT_EQ(::stat((tmp / "dst/a/b/x.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(st.st_mtime, 1200000000);
    EXPECT_EQ(readFile(tmp / "dst/a/b/x.sh"), "#!/bin/sh\n");
    EXPECT_TRUE(fs::is_directory(tmp / "dst/empty"));
}

TEST(FileSystem, CopyDoesNotFollowLinksOutOfTheSource)
{
    TempFolder tmp;
    fs::create_directories(tmp / "src");
    fs::create_directories(tmp / "outside/secrets");
    writeFile(tmp / "outside/secrets/key", "secret");
    fs::create_directory_symlink(tmp / "outside", tmp / "src/escape");
    fs::create_symlink(tmp / "outside/secrets/key", tmp / "src/key");
    writeFile(tmp / "src/ok.txt", "ok");
    ASSERT_TRUE(platform::copyFolderTree(tmp / "src", tmp / "dst"));
    EXPECT_EQ(readFile(tmp / "dst/ok.txt"), "ok");
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dst/escape")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dst/key")));
}

TEST(FileSystem, CopyReplacesALinkPlantedInTheDestination)
{
    TempFolder tmp;
    fs::create_directories(tmp / "src/sub");
    fs::create_directories(tmp / "dst");
    fs::create_directories(tmp / "victim");
    writeFile(tmp / "src/f.txt", "new");
    writeFile(tmp / "src/sub/g.txt", "new g");
    writeFile(tmp / "victim/f.txt", "precious");
    fs::create_symlink(tmp / "victim/f.txt", tmp / "dst/f.txt");
    fs::create_directory_symlink(tmp / "victim", tmp / "dst/sub");
    ASSERT_TRUE(platform::copyFolderTree(tmp / "src", tmp / "dst"));
    EXPECT_EQ(readFile(tmp / "victim/f.txt"), "precious");
    EXPECT_FALSE(fs::exists(tmp / "victim/g.txt"));
    EXPECT_FALSE(fs::is_symlink(tmp / "dst/f.txt"));
    EXPECT_EQ(readFile(tmp / "dst/f.txt"), "new");
    EXPECT_EQ(readFile(tmp / "dst/sub/g.txt"), "new g");
}

TEST(FileSystem, CopyReportsFailures)
{
    TempFolder tmp;
    EXPECT_FALSE(platform::copyFolderTree(tmp / "missing", tmp / "dst"));
    writeFile(tmp / "file", "x");
    EXPECT_FALSE(platform::copyFolderTree(tmp / "file", tmp / "dst"));
    fs::create_directories(tmp / "src/sub");
    writeFile(tmp / "src/sub/a", "a");
    writeFile(tmp / "src/b", "b");
    fs::create_directories(tmp / "dst");
    writeFile(tmp / "dst/sub", "a file where a folder must go");
    EXPECT_FALSE(platform::copyFolderTree(tmp / "src", tmp / "dst"));
    EXPECT_EQ(readFile(tmp / "dst/b"), "b"); // the copy went on after the failure
    EXPECT_FALSE(platform::copyFolderTree(tmp / "src", tmp / "dst/sub/x"));
}

TEST(FileSystem, ExclusiveCreationRefusesAnyExistingName)
{
    TempFolder tmp;
    const std::string fresh = tmp / "fresh";
    int fd = platform::createFileExclusive(fresh);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_LT(platform::createFileExclusive(fresh), 0);
    fs::create_symlink(tmp / "target-that-does-not-exist", tmp / "planted");
    EXPECT_LT(platform::createFileExclusive(tmp / "planted"), 0);
    EXPECT_FALSE(fs::exists(tmp / "target-that-does-not-exist"));
}

TEST(FileSystem, ReplacingFileCommitsOrLeavesTheTargetAlone)
{
    TempFolder tmp;
    const std::string target = tmp / "t.txt";
    writeFile(target, "old");
    ::chmod(target.c_str(), 0640);
    {
        platform::ReplacingFile f(target);
        ASSERT_NE(f.file(), nullptr);
        std::fputs("new", f.file());
        EXPECT_EQ(readFile(target), "old"); // nothing visible before commit
        EXPECT_TRUE(f.commit());
    }
    EXPECT_EQ(readFile(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    {
        platform::ReplacingFile f(target);
        ASSERT_NE(f.file(), nullptr);
        std::fputs("abandoned", f.file());
    } // destroyed without commit
    EXPECT_EQ(readFile(target), "new");
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(tmp.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    platform::ReplacingFile nowhere(tmp / "missing/t.txt");
    EXPECT_EQ(nowhere.file(), nullptr);
    EXPECT_FALSE(nowhere.commit());
}

TEST(FileSystem, ReadingTakesRegularFilesOnlyAndNeverBlocks)
{
    testsupport::TempFolder folder;
    const std::string file = folder / "photo.bin";
    testsupport::writeFile(file, "12345");
    const std::string fifo = folder / "pipe.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder / "link.bin";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    std::vector<unsigned char> bytes;
    EXPECT_TRUE(platform::readRegularFile(file, 100, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
    EXPECT_TRUE(platform::readRegularFile(link, 5, bytes));
    EXPECT_FALSE(platform::readRegularFile(file, 4, bytes));
    EXPECT_TRUE(bytes.empty());
    // No writer ever opens the FIFO: a blocking open would hang here.
    EXPECT_FALSE(platform::readRegularFile(fifo, 100, bytes));
    EXPECT_EQ(platform::openRegularFileForReading(fifo), -1);
    EXPECT_EQ(platform::openRegularFileForReading(folder.path()), -1);
    EXPECT_EQ(platform::openRegularFileForReading("/dev/zero"), -1);
    EXPECT_EQ(platform::openRegularFileForReading(folder / "missing"), -1);
    const int fd = platform::openRegularFileForReading(file);
    ASSERT_GE(fd, 0);
    char c = 0;
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, '1');
    ::close(fd);
}
