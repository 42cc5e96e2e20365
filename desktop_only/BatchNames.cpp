#include "desktop_only/BatchNames.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QString>

#include "dunmarrow_std_core/data/Files.h"
#include "media/FileTypes.h"

namespace fs = std::filesystem;

namespace {

QString qs(const DMString& text)
{
    return QString::fromUtf8(text.c_str());
}

// The name before its last "."; the whole name when the "." is first or last.
DMString baseName(const DMString& name)
{
    const size_t dot = name.rfind('.');
    if (dot == DMString::npos || dot == 0 || dot + 1 == name.size())
        return name;
    return DMString(name.substr(0, dot));
}

// Whether the folder takes names that differ only in case for one name. An entry of the
// folder answers that for certain: the same name with its case changed either reaches the
// same entry or nothing. An empty folder is told by its flags and its kind of file system;
// where that cannot tell (a network or user-space file system), names are taken as folding,
// which costs at most a numbered name where none was needed.
bool foldsCase(const DMString& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(std::string(folder), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const QString swapped = [&] {
            QString s = QString::fromUtf8(name.c_str());
            for (QChar& c : s)
                c = c.isUpper() ? c.toLower() : c.toUpper();
            return s;
        }();
        const std::string other = swapped.toStdString();
        if (other == name || QString::fromUtf8(name.c_str()).toStdString() != name)
            continue; // nothing to change, or a name that is not UTF-8
        struct stat mine, theirs;
        if (::lstat((folder + name).c_str(), &mine) != 0)
            continue;
        if (::lstat((folder + other).c_str(), &theirs) != 0)
            return false;
        return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    int flags = 0;
    const bool flagged = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    struct statfs info;
    const bool known = ::fstatfs(fd, &info) == 0;
    ::close(fd);
    if (flagged || !known)
        return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2fc12fc1: // ZFS
        return false;
    default:
        return true;
    }
}

}  // namespace

std::vector<DMString> batchInputFiles(const DMString& folder)
{
    const DMString joinable = joinableFolderPath(folder);
    std::vector<DMString> names;
    for (const DMString& name : listFiles(joinable))
        if (!name.empty() && name[0] != '.' && hasExtensionOfKind(name, 0))
            names.push_back(name);
    std::sort(names.begin(), names.end(), [](const DMString& a, const DMString& b) {
        const int order = qs(a).compare(qs(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    std::vector<DMString> paths;
    paths.reserve(names.size());
    for (const DMString& name : names)
        paths.push_back(joinable + name);
    return paths;
}

std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension)
{
    const DMString folder = joinableFolderPath(outputFolder);
    const bool folding = foldsCase(folder);
    const auto key = [folding](const DMString& name) {
        return folding ? qs(name).toCaseFolded().toStdString() : std::string(name);
    };
    std::set<std::string> taken;
    for (const DMString& input : inputs)
        if (isSameFolder(input.folderPath(), folder))
            taken.insert(key(input.fileName()));
    // Whatever stands in the folder now (a file, a folder, a link, a device) keeps its name:
    // asking the file system itself applies its own rules of case.
    const auto free = [&](const DMString& name) {
        struct stat st;
        return taken.count(key(name)) == 0 && ::lstat((folder + name).c_str(), &st) != 0 && errno == ENOENT;
    };
    std::vector<DMString> outputs;
    outputs.reserve(inputs.size());
    for (const DMString& input : inputs) {
        const DMString stem = baseName(input.fileName()) + postfix;
        DMString name = stem + "." + extension;
        for (int n = 2; !free(name); ++n)
            name = stem + " (" + std::to_string(n) + ")." + extension;
        taken.insert(key(name));
        outputs.push_back(folder + name);
    }
    return outputs;
}

bool isSameFolder(const DMString& a, const DMString& b)
{
    std::error_code error;
    const bool same = fs::equivalent(fs::path(std::string(a)), fs::path(std::string(b)), error);
    return !error && same;
}
