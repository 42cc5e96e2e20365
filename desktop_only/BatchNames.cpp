#include "desktop_only/BatchNames.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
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

// The path up to its last "/", which it keeps ("" when it has none).
DMString folderOf(const DMString& path)
{
    const size_t slash = path.rfind('/');
    return slash == DMString::npos ? DMString() : DMString(path.substr(0, slash + 1));
}

// The name of a stem's n-th output: the stem alone for the first.
DMString numberedPath(const DMString& stem, int n, const DMString& extension)
{
    return n < 2 ? stem + "." + extension : stem + " (" + std::to_string(n) + ")." + extension;
}

// A name as the folder's file system compares it.
std::string nameKey(const DMString& name, NameCase names)
{
    return names == NameCase::Folded ? qs(name).toCaseFolded().toStdString() : std::string(name);
}

// The names (as keys) that the paths have in the folder; a path of another folder, however
// that is spelled, has none there.
void addNamesInFolder(const std::vector<DMString>& paths, const DMString& folder, NameCase names,
                      std::set<std::string>& keys)
{
    std::map<std::string, bool> sameFolder; // one look-up per folder spelling
    for (const DMString& path : paths) {
        const std::string pathFolder = folderOf(path);
        auto known = sameFolder.find(pathFolder);
        if (known == sameFolder.end())
            known = sameFolder.emplace(pathFolder, isSameFolder(DMString(pathFolder), folder)).first;
        if (known->second)
            keys.insert(nameKey(path.fileName(), names));
    }
}

}  // namespace

// An entry of the folder answers for certain: the same name with its case changed either
// reaches the same entry or nothing. An empty folder is told by its flags and its kind of
// file system; where that cannot tell (a network or user-space file system), names are taken
// as folding, which costs at most a numbered name where none was needed.
NameCase nameCaseOf(const DMString& folder)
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
            return NameCase::Exact;
        return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino ? NameCase::Folded : NameCase::Exact;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return NameCase::Folded;
    int flags = 0;
    const bool flagged = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    struct statfs info;
    const bool known = ::fstatfs(fd, &info) == 0;
    ::close(fd);
    if (flagged || !known)
        return NameCase::Folded;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2fc12fc1: // ZFS
        return NameCase::Exact;
    default:
        return NameCase::Folded;
    }
}

namespace {

int lstatLookup(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 ? 0 : errno;
}

BatchNameLookup nameLookup = lstatLookup;

}  // namespace

void setBatchNameLookupForTesting(BatchNameLookup lookup)
{
    nameLookup = lookup ? lookup : lstatLookup;
}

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
                                       const DMString& postfix, const DMString& extension,
                                       const std::vector<DMString>& reserved,
                                       std::vector<UncheckedOutput>* unchecked)
{
    return batchOutputPaths(inputs, outputFolder, postfix, extension, reserved,
                            nameCaseOf(joinableFolderPath(outputFolder)), unchecked);
}

std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension,
                                       const std::vector<DMString>& reserved, NameCase names,
                                       std::vector<UncheckedOutput>* unchecked)
{
    const DMString folder = joinableFolderPath(outputFolder);
    std::set<std::string> taken;
    addNamesInFolder(inputs, folder, names, taken);
    addNamesInFolder(reserved, folder, names, taken);
    std::vector<DMString> outputs;
    outputs.reserve(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const DMString stem = batchOutputStem(inputs[i], folder, postfix);
        DMString path;
        int error = EEXIST;
        for (int n = 1; n <= kMostBatchNameTries && error == EEXIST; ++n) {
            path = numberedPath(stem, n, extension);
            if (taken.count(nameKey(path.fileName(), names)) != 0)
                continue;
            // Whatever stands in the folder now (a file, a folder, a link, a device) keeps its
            // name: asking the file system itself applies its own rules of case. Only "nothing
            // there" frees a name; an answer that is neither (a folder that is a file or cannot
            // be searched, a name too long, a failing disk or network) holds for every number.
            const int found = nameLookup(path.c_str());
            error = found == 0 ? EEXIST : found == ENOENT ? 0 : found;
        }
        taken.insert(nameKey(path.fileName(), names));
        outputs.push_back(path);
        if (error != 0 && unchecked)
            unchecked->push_back({i, path, error});
    }
    return outputs;
}

DMString batchOutputStem(const DMString& input, const DMString& outputFolder, const DMString& postfix)
{
    return joinableFolderPath(outputFolder) + baseName(input.fileName()) + postfix;
}

DMString nextBatchOutputPath(const DMString& taken, const DMString& stem, const std::vector<DMString>& reserved)
{
    // taken is the stem, then nothing or " (n)", then "." and the extension.
    if (taken.size() <= stem.size() || taken.compare(0, stem.size(), stem) != 0)
        return DMString();
    const std::string rest = taken.substr(stem.size());
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos)
        return DMString();
    const DMString extension(rest.substr(dot + 1));
    const std::string number = rest.substr(0, dot);
    int n = 1;
    if (!number.empty()) {
        // " (" and up to nine digits and ")", so the number fits an int.
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const bool numbered = number.size() >= 4 && number.size() <= 12 && number.compare(0, 2, " (") == 0 &&
                              number.back() == ')' && std::all_of(number.begin() + 2, number.end() - 1, digit);
        n = numbered ? std::stoi(number.substr(2, number.size() - 3)) : 0;
        if (n < 2)
            return DMString();
    }
    const DMString folder = folderOf(stem);
    const NameCase names = nameCaseOf(folder);
    std::set<std::string> others;
    addNamesInFolder(reserved, folder, names, others);
    DMString next = numberedPath(stem, n + 1, extension);
    for (int k = n + 2; others.count(nameKey(next.fileName(), names)) != 0; ++k)
        next = numberedPath(stem, k, extension);
    return next;
}

bool isSameFolder(const DMString& a, const DMString& b)
{
    std::error_code error;
    const bool same = fs::equivalent(fs::path(std::string(a)), fs::path(std::string(b)), error);
    return !error && same;
}
