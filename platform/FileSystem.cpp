#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string randomSuffix()
{
    static thread_local std::mt19937_64 gen(std::random_device{}()
        ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 10; ++i)
        s += letters[gen() % (sizeof letters - 1)];
    return s;
}

// The longest name the folder takes ("" is the working folder).
size_t nameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 16 ? size_t(limit) : 255;
}

// A fresh name beside `name` in `folder` (which is "" or ends in "/"): "." + name + ".tmp"
// + ten random letters. Where that would pass the folder's name limit the copy of the name
// is shortened, at a character boundary of its UTF-8, so that any name the folder takes
// can be saved.
std::string temporarySibling(const std::string& folder, const std::string& name)
{
    const std::string suffix = ".tmp" + randomSuffix();
    const size_t limit = nameLimit(folder);
    size_t keep = name.size();
    if (1 + keep + suffix.size() > limit) {
        keep = limit > 1 + suffix.size() ? limit - 1 - suffix.size() : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return folder + "." + name.substr(0, keep) + suffix;
}

// The permission mask of the process, read without changing it: umask(2) only sets it,
// and setting it back would race with other threads that create files.
mode_t processUmask()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return mode_t(mask & 0777);
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies one regular file through a temporary sibling renamed over the target, so a
// planted link at the target is replaced and never written through.
bool copyRegularFile(const fs::path& from, const fs::path& to, const struct stat& st)
{
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const std::string temp = temporarySibling(to.parent_path().string() + "/", to.filename().string());
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (ok && ::fchmod(out, st.st_mode & 07777) != 0)
        ok = false;
    if (ok) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    if (::close(out) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool ensureFolder(const fs::path& p)
{
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        // A file or link in the way of a folder: a link is replaced, anything else fails.
        if (!S_ISLNK(st.st_mode) || ::unlink(p.c_str()) != 0)
            return false;
    }
    return ::mkdir(p.c_str(), 0777) == 0 || errno == EEXIST;
}

bool copyTree(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::directory_iterator it(from, fs::directory_options::none, ec);
    if (ec)
        return false;
    bool ok = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return false;
        const fs::path src = it->path();
        const fs::path dst = to / src.filename();
        struct stat st;
        if (::lstat(src.c_str(), &st) != 0) {
            ok = false;
            continue;
        }
        if (S_ISLNK(st.st_mode))
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (!ensureFolder(dst) || !copyTree(src, dst))
                ok = false;
        } else if (S_ISREG(st.st_mode)) {
            if (!copyRegularFile(src, dst, st))
                ok = false;
        }
        // Devices, sockets and pipes are not copied.
    }
    return ok && !ec;
}

} // namespace

bool copyFolderTree(const std::string& source, const std::string& destination)
{
    struct stat st;
    if (source.empty() || destination.empty() || ::stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (!fs::is_directory(destination, ec))
        return false;
    return copyTree(fs::path(source), fs::path(destination));
}

int createFileExclusive(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::string resolveSymbolicLinks(const std::string& path)
{
    std::string current = path;
    // The kernel's own limit on links followed in one lookup.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (current.empty() || ::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char link[4096];
        const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
        if (n <= 0 || size_t(n) >= sizeof link)
            return std::string();
        const std::string to(link, size_t(n));
        if (to[0] == '/') {
            current = to;
        } else {
            const size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + to;
        }
    }
    return std::string();
}

namespace {

// The kernel lets the superuser write any file; a file without any write permission was
// still made read-only on purpose, so a save does not replace it.
bool callerMayWrite(const std::string& path, const struct stat& st)
{
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// replaceRefusal for a path whose links are already resolved.
std::string refusalOfResolved(const std::string& target)
{
    if (target.empty())
        return "Its symbolic links never end in a file (a loop, or too many links).";
    if (target.back() == '/')
        return "It names a folder, not a file.";
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0)
        return std::string(); // a new file
    if (!S_ISREG(st.st_mode))
        return "It is not a regular file (a folder, a device, a pipe or a socket) and was left as it is.";
    if (!callerMayWrite(target, st))
        return "It is a read-only file and was left as it is.";
    return std::string();
}

// Gives the open temporary file the owner (where the caller may) and the permissions of
// the file it is to replace; a new file gets what the process would create it with.
void takeOverPermissions(int fd, const struct stat* replaced)
{
    if (!replaced) {
        (void)::fchmod(fd, 0666 & ~processUmask());
        return;
    }
    // Only the superuser may give a file away; for anyone else a different owner stays out
    // of reach. The owner goes first: changing it clears set-user and set-group bits.
    if (replaced->st_uid != ::geteuid() || replaced->st_gid != ::getegid())
        (void)::fchown(fd, replaced->st_uid, replaced->st_gid);
    (void)::fchmod(fd, replaced->st_mode & 07777);
}

} // namespace

std::string replaceRefusal(const std::string& path)
{
    return refusalOfResolved(resolveSymbolicLinks(path));
}

namespace {

// A fresh private temporary file beside target (0600 from its creation); with the owner
// and permissions of the file it will replace, when given, before its first byte. Null
// when it could not be made; tempPath names it otherwise.
std::FILE* createTemporaryBeside(const std::string& target, const struct stat* replaced, std::string& tempPath)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = temporarySibling(folder, name);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (replaced)
            takeOverPermissions(fd, replaced);
        if (std::FILE* file = ::fdopen(fd, "w"))
            return file;
        ::close(fd);
        ::unlink(tempPath.c_str());
        break;
    }
    tempPath.clear();
    return nullptr;
}

// How a file system that lacks a call says so (EPERM: hard links on FAT, exFAT and many
// user-space file systems).
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

std::atomic<int> refusedRename{0}, refusedLink{0};

int exclusiveRename(const std::string& from, const std::string& to)
{
    if (const int error = refusedRename.load()) {
        errno = error;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int hardLink(const std::string& from, const std::string& to)
{
    if (const int error = refusedLink.load()) {
        errno = error;
        return -1;
    }
    return ::link(from.c_str(), to.c_str());
}

// Gives the closed file at `from` the name `to` only when nothing stands at `to`: the
// rename refuses an existing name itself, so no check can go stale before it. A file system
// without that rename gets a hard link, which refuses an existing name the same way, and
// the temporary name is then removed. One without either (phones and network shares through
// user-space file systems, older exFAT drivers, cloud drives) gets the name made as a new
// empty file first, which refuses an existing name too, and the file renamed over that
// reservation of its own. False with errno EEXIST when something stands there.
bool renameAsNew(const std::string& from, const std::string& to)
{
    if (exclusiveRename(from, to) == 0)
        return true;
    if (!unsupported(errno))
        return false;
    if (hardLink(from, to) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (!unsupported(errno))
        return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat reserved;
    const bool known = ::fstat(fd, &reserved) == 0;
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // The reservation goes again, but only while it is still the empty file made here.
    const int error = errno;
    struct stat now;
    if (known && ::lstat(to.c_str(), &now) == 0 && now.st_dev == reserved.st_dev && now.st_ino == reserved.st_ino &&
        now.st_size == 0)
        ::unlink(to.c_str());
    errno = error;
    return false;
}

} // namespace

void refuseExclusiveRenamesForTesting(int renameError, int linkError)
{
    refusedRename = renameError;
    refusedLink = linkError;
}

ReplacingFile::ReplacingFile(const std::string& target) : target_(resolveSymbolicLinks(target))
{
    if (!refusalOfResolved(target_).empty()) {
        errno = EPERM;
        return;
    }
    // Private from the start; the permissions of the file it replaces come before the
    // first byte, a new file's only on commit.
    struct stat st;
    const bool replacing = ::stat(target_.c_str(), &st) == 0;
    file_ = createTemporaryBeside(target_, replacing ? &st : nullptr, tempPath_);
}

ReplacingFile::ReplacingFile(const std::string& target, NewFileOnly asNewFile)
    : target_(target), newFileOnly_(true), next_(std::move(asNewFile.next))
{
    if (target_.empty() || target_.back() == '/') {
        errno = EISDIR;
        return;
    }
    file_ = createTemporaryBeside(target_, nullptr, tempPath_);
}

ReplacingFile::~ReplacingFile()
{
    if (file_) {
        std::fclose(file_);
        ::unlink(tempPath_.c_str());
    }
}

int openRegularFileForReading(const std::string& path)
{
    if (path.empty())
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Regular files never block; later reads behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const int fd = openRegularFileForReading(path);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0 && uint64_t(st.st_size) <= uint64_t(maxBytes);
    if (ok) {
        try {
            bytes.resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool ReplacingFile::commit()
{
    if (!file_)
        return false;
    std::FILE* f = file_;
    file_ = nullptr;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (newFileOnly_) {
        takeOverPermissions(::fileno(f), nullptr);
        if (ok && ::fsync(::fileno(f)) != 0)
            ok = false;
        if (std::fclose(f) != 0)
            ok = false;
        if (ok && commitAsNewFile())
            return true;
        const int error = errno;
        ::unlink(tempPath_.c_str());
        errno = error;
        return false;
    }
    // What stands at the target now, which may have changed while the file was written:
    // its permissions are kept, and something that became a device, a pipe or a read-only
    // file meanwhile is still not replaced.
    if (ok && !refusalOfResolved(target_).empty()) {
        errno = EPERM;
        ok = false;
    }
    struct stat st;
    if (ok)
        takeOverPermissions(::fileno(f), ::stat(target_.c_str(), &st) == 0 ? &st : nullptr);
    if (ok && ::fsync(::fileno(f)) != 0)
        ok = false;
    if (std::fclose(f) != 0)
        ok = false;
    if (ok && ::rename(tempPath_.c_str(), target_.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(tempPath_.c_str());
    else
        committed_ = target_;
    return ok;
}

bool ReplacingFile::commitAsNewFile()
{
    for (std::string name = target_; !name.empty(); name = next_ ? next_(name) : std::string()) {
        if (renameAsNew(tempPath_, name)) {
            committed_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace platform
