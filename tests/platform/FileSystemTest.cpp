#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

namespace {

// What identifies a node: a replaced node gets another inode, a rewritten one other bytes.
struct NodeState {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    dev_t special = 0;
};

NodeState stateOf(const std::string& path)
{
    struct stat st;
    NodeState s;
    if (::lstat(path.c_str(), &st) == 0)
        s = {st.st_dev, st.st_ino, mode_t(st.st_mode & S_IFMT), st.st_rdev};
    return s;
}

bool sameNode(const NodeState& a, const NodeState& b)
{
    return a.device == b.device && a.inode == b.inode && a.type == b.type && a.special == b.special;
}

size_t entryCount(const std::string& folder)
{
    size_t n = 0;
    for (auto& e : fs::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

// The one entry of the folder other than the given names: the temporary file of a save.
std::string temporaryFileIn(const std::string& folder, const std::set<std::string>& known)
{
    for (auto& e : fs::directory_iterator(folder))
        if (!known.count(e.path().filename().string()))
            return e.path().string();
    return std::string();
}

struct UmaskScope {
    mode_t saved;
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }
};

} // namespace

TEST(FileSystem, ReplacingFileLeavesAnythingButARegularFileAlone)
{
    TempFolder tmp;
    // A character device with the numbers of /dev/null, made here: a save through a link
    // to it must not rename a file over it (as the superuser that would replace the
    // machine's /dev/null had the link pointed there).
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::mknod((tmp / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    fs::create_directory(tmp / "folder");
    std::vector<std::string> nodes = {"fifo", "folder"};
    if (root)
        nodes.push_back("null");
    for (const std::string& node : nodes) {
        fs::create_symlink(tmp / node, tmp / (node + ".link"));
        fs::create_symlink(node + ".link", tmp / (node + ".link2")); // a relative chain
    }
    const size_t entries = entryCount(tmp.path());
    for (const std::string& node : nodes) {
        const NodeState before = stateOf(tmp / node);
        for (const std::string& name : {node, node + ".link", node + ".link2"}) {
            EXPECT_FALSE(platform::replaceRefusal(tmp / name).empty()) << name;
            platform::ReplacingFile f(tmp / name);
            EXPECT_EQ(f.file(), nullptr) << name;
            EXPECT_EQ(errno, EPERM) << name;
            if (f.file())
                std::fputs("replacement", f.file());
            EXPECT_FALSE(f.commit()) << name;
            EXPECT_TRUE(sameNode(stateOf(tmp / node), before)) << name << " replaced " << node;
            EXPECT_TRUE(fs::is_symlink(tmp / (node + ".link"))) << name;
            EXPECT_EQ(entryCount(tmp.path()), entries) << name << " left a file behind";
        }
    }
    // A loop of links never reaches a file to write.
    fs::create_symlink("loop.b", tmp / "loop.a");
    fs::create_symlink("loop.a", tmp / "loop.b");
    EXPECT_FALSE(platform::replaceRefusal(tmp / "loop.a").empty());
    EXPECT_EQ(platform::ReplacingFile(tmp / "loop.a").file(), nullptr);
    // Regular files, new ones and links to either may be saved.
    writeFile(tmp / "plain", "x");
    fs::create_symlink("plain", tmp / "plain.link");
    fs::create_symlink("nowhere", tmp / "dangling");
    for (const char* name : {"plain", "plain.link", "new-file", "dangling"})
        EXPECT_EQ(platform::replaceRefusal(tmp / name), "") << name;
}

TEST(FileSystem, TemporaryFileIsNeverMoreOpenThanTheFileItReplaces)
{
    TempFolder tmp;
    const UmaskScope mask(022);
    const std::string target = tmp / "private.txt";
    writeFile(target, "old secret");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(target.c_str(), 1234, 4321), 0);
    {
        platform::ReplacingFile f(target);
        ASSERT_NE(f.file(), nullptr);
        // Checked before the first byte is written.
        const std::string temp = temporaryFileIn(tmp.path(), {"private.txt"});
        ASSERT_FALSE(temp.empty());
        struct stat st;
        ASSERT_EQ(::stat(temp.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 4321u);
        }
        std::fputs("new secret", f.file());
        ASSERT_TRUE(f.commit());
    }
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(target), "new secret");

    // A shared file's replacement is shared from the start; a new file is private while
    // written and gets the mode of a new file (0666 less the umask) on commit.
    const std::string shared = tmp / "shared.txt";
    writeFile(shared, "old");
    ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
    {
        platform::ReplacingFile f(shared);
        ASSERT_NE(f.file(), nullptr);
        ASSERT_EQ(::stat(temporaryFileIn(tmp.path(), {"private.txt", "shared.txt"}).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    const UmaskScope newMask(027);
    const std::string fresh = tmp / "fresh.txt";
    {
        platform::ReplacingFile f(fresh);
        ASSERT_NE(f.file(), nullptr);
        ASSERT_EQ(::stat(temporaryFileIn(tmp.path(), {"private.txt", "shared.txt"}).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        std::fputs("fresh", f.file());
        ASSERT_TRUE(f.commit());
    }
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileSystem, EveryNameTheFolderTakesCanBeSavedAndCopied)
{
    TempFolder tmp;
    fs::create_directories(tmp / "src");
    // "é" is two bytes: a shortened temporary name must not cut it in half.
    const struct {
        size_t length;
        const char* fill;
    } rows[] = {{200, "a"}, {240, "a"}, {241, "a"}, {250, "b"}, {255, "c"}, {254, "\xc3\xa9"}};
    for (const auto& row : rows) {
        std::string name;
        while (name.size() < row.length)
            name += row.fill;
        const std::string target = tmp / name;
        {
            platform::ReplacingFile f(target);
            ASSERT_NE(f.file(), nullptr) << row.length;
            std::fputs("saved", f.file());
            EXPECT_TRUE(f.commit()) << row.length;
        }
        EXPECT_EQ(readFile(target), "saved") << row.length;
        writeFile(tmp / ("src/" + name), "copied");
    }
    ASSERT_TRUE(platform::copyFolderTree(tmp / "src", tmp / "dst"));
    EXPECT_EQ(entryCount(tmp / "dst"), std::size(rows));
    for (auto& e : fs::directory_iterator(tmp / "dst"))
        EXPECT_EQ(readFile(e.path().string()), "copied");
    EXPECT_EQ(entryCount(tmp.path()), std::size(rows) + 2); // the saved files, src and dst
}

// A batch output's file, whose name was chosen before something was put at it: whatever
// stands there when the file is committed (planted after the file was begun) keeps its
// bytes, its links and what they point at, and the file takes the next name nothing has.
// So too on a file system with neither the exclusive rename nor hard links (refused here as
// such file systems refuse them), where the name is first made as a new empty file and the
// file renamed over that; a refusal that is not "unsupported" fails the commit, leaving
// nothing behind.
TEST(FileSystem, ANewFileOnlyReplacesNothingAndWritesThroughNothing)
{
    const UmaskScope mask(022);
    // The names after "t.txt": "t (2).txt", "t (3).txt", then none.
    const platform::NextNewName next = [](const std::string& taken) -> std::string {
        const std::string folder = taken.substr(0, taken.rfind('/') + 1);
        const std::string name = taken.substr(folder.size());
        if (name == "t.txt")
            return folder + "t (2).txt";
        if (name == "t (2).txt")
            return folder + "t (3).txt";
        return std::string();
    };
    const struct {
        const char* name;
        std::vector<std::string> planted;  // at "t.txt", then at "t (2).txt", ...
        const char* committedAs;           // null: the commit fails
        int error = EEXIST;                // errno of a failed commit
        int renameError = 0, linkError = 0;  // the refusals of the file system; 0 none
    } rows[] = {
        {"nothing there", {}, "t.txt"},
        {"a plain file", {"file"}, "t (2).txt"},
        {"a link to a file outside the folder", {"link to victim"}, "t (2).txt"},
        {"a link to nothing", {"link to nowhere"}, "t (2).txt"},
        {"a folder", {"folder"}, "t (2).txt"},
        {"a pipe", {"pipe"}, "t (2).txt"},
        {"the next name taken too", {"file", "link to victim"}, "t (3).txt"},
        {"every name taken", {"file", "file", "link to nowhere"}, nullptr},
        {"without either: nothing there", {}, "t.txt", 0, EINVAL, EPERM},
        {"neither implemented nor supported", {}, "t.txt", 0, ENOSYS, EOPNOTSUPP},
        {"without either: a plain file", {"file"}, "t (2).txt", 0, EOPNOTSUPP, EINVAL},
        {"without either: a link to a file outside", {"link to victim"}, "t (2).txt", 0, EPERM, ENOSYS},
        {"without either: a link to nothing", {"link to nowhere"}, "t (2).txt", 0, EINVAL, EPERM},
        {"without either: every name taken", {"file", "folder", "pipe"}, nullptr, EEXIST, EINVAL, EPERM},
        // Refusals of another kind are the commit's answer.
        {"links refused for want of access", {}, nullptr, EACCES, EINVAL, EACCES},
        {"the rename fails on the disk", {}, nullptr, EIO, EIO, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder tmp;
        fs::create_directory(tmp / "out");
        writeFile(tmp / "victim.txt", "the victim's bytes");
        const std::string names[] = {"t.txt", "t (2).txt", "t (3).txt"};
        platform::ReplacingFile f(tmp / "out/t.txt", platform::ReplacingFile::NewFileOnly{next});
        ASSERT_NE(f.file(), nullptr);
        std::fputs("new", f.file());
        std::vector<NodeState> before;
        for (size_t i = 0; i < row.planted.size(); ++i) {
            const std::string at = tmp / ("out/" + names[i]);
            const std::string& kind = row.planted[i];
            if (kind == "file")
                writeFile(at, "planted " + std::to_string(i));
            else if (kind == "link to victim")
                fs::create_symlink(tmp / "victim.txt", at);
            else if (kind == "link to nowhere")
                fs::create_symlink(tmp / "nowhere.txt", at);
            else if (kind == "folder")
                fs::create_directory(at);
            else
                ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
            before.push_back(stateOf(at));
        }
        platform::refuseExclusiveRenamesForTesting(row.renameError, row.linkError);
        const bool committed = f.commit();
        const int error = errno;
        platform::refuseExclusiveRenamesForTesting(0, 0);
        EXPECT_EQ(committed, row.committedAs != nullptr);
        for (size_t i = 0; i < row.planted.size(); ++i) {
            const std::string at = tmp / ("out/" + names[i]);
            EXPECT_TRUE(sameNode(stateOf(at), before[i])) << names[i] << " was replaced";
            if (row.planted[i] == "file")
                EXPECT_EQ(readFile(at), "planted " + std::to_string(i));
            if (row.planted[i] == "link to victim")
                EXPECT_EQ(fs::read_symlink(at), fs::path(tmp / "victim.txt"));
        }
        EXPECT_EQ(readFile(tmp / "victim.txt"), "the victim's bytes");
        EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "nowhere.txt")));
        if (row.committedAs) {
            const std::string at = tmp / ("out/" + std::string(row.committedAs));
            EXPECT_EQ(f.committedPath(), at);
            EXPECT_EQ(readFile(at), "new");
            struct stat st;
            ASSERT_EQ(::lstat(at.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0644u);  // a new file's mode
        } else {
            EXPECT_EQ(error, row.error) << std::strerror(error);
            EXPECT_EQ(f.committedPath(), "");
        }
        // The planted entries and the new file: no temporary file, no empty reservation.
        EXPECT_EQ(entryCount(tmp / "out"), row.planted.size() + (committed ? 1 : 0));
    }
}

// Without a commit, or with a name that is a folder's, nothing is made.
TEST(FileSystem, ANewFileOnlyThatIsNotCommittedLeavesNothing)
{
    TempFolder tmp;
    {
        platform::ReplacingFile f(tmp / "t.txt", platform::ReplacingFile::NewFileOnly{});
        ASSERT_NE(f.file(), nullptr);
        std::fputs("abandoned", f.file());
    }
    EXPECT_EQ(entryCount(tmp.path()), 0u);
    platform::ReplacingFile folder(tmp.path() + "/", platform::ReplacingFile::NewFileOnly{});
    EXPECT_EQ(folder.file(), nullptr);
    EXPECT_FALSE(folder.commit());
    EXPECT_EQ(entryCount(tmp.path()), 0u);
}
