/*
 * Wraps the file system for the rest of the program, reporting failure through false, an empty
 * result, a null pointer or a failed stream. The overloads for the different string types pass C
 * strings to shared helpers, so they follow the same rules. Both temporary-file functions go
 * through createTempFile, which hands back an open descriptor that they must close. Folder lookups
 * come from the platform layer, and an empty answer there is passed on as empty.
 */
#include "dunmarrow_std_core/data/Files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include "dunmarrow_std_core/data/Base64.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

namespace fs = std::filesystem;

namespace {

bool isFolderPath(const char* path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder and a dangling link
    // does not.
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool isNonFolderPath(const char* path, int64_t* modificationTime)
{
    struct stat st;
    // Anything that exists and is not a folder passes, devices and pipes included. The time is
    // written only on success, so on false the caller's variable keeps its old value.
    if (!path || !*path || ::stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (modificationTime)
        *modificationTime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool createFolderPath(const char* path)
{
    if (!path || !*path)
        return false;
    if (isFolderPath(path))
        return true;
    std::error_code ec;
    // The error is ignored on purpose: the check afterwards decides. That also gives true when
    // another process creates the folder meanwhile, and false when a file occupies the path.
    fs::create_directories(fs::path(static_cast<const std::string&>(path)), ec);
    return isFolderPath(path);
}

DMString withSubPath(std::string folder, const DMString& subPath)
{
    // Without this test an unknown folder plus "x" would become "/x", a path at the file system's
    // root.
    if (folder.empty())
        return DMString();
    if (!subPath.empty())
        folder += "/" + subPath;
    return DMString(folder);
}

DMString withoutOneTrailingSeparator(DMString path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// Temporary names are guessable from the C runtime's generator; the exclusive create
// is what makes them safe, a private generator only keeps threads from sharing one.
char randomCapital()
{
    // Seeded once per thread, on the first call there; later calls continue the same sequence.
    static thread_local std::mt19937 gen(std::random_device{}()
        ^ static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return static_cast<char>('A' + gen() % 26);
}

// Creates a new temporary file exclusively; the open descriptor and its path, or -1.
int createTempFile(const DMString& extension, DMString& path)
{
    const DMString folder = tempFolderPath();
    if (folder.empty())
        return -1;
    const DMString base = folder + "/" + "tempFile";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        DMString candidate = base;
        for (int i = 0; i < 10; ++i)
            candidate += randomCapital();
        if (!extension.empty()) {
            // "png" and ".png" both end in ".png".
            if (extension[0] != '.')
                candidate += ".";
            candidate += extension;
        }
        int fd = platform::createFileExclusive(candidate);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        // Only a name already taken is worth another try; an error such as a missing folder or no
        // permission would repeat each time. errno must be read before any other call can change
        // it.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

bool isFolder(const GrowString& path) { return isFolderPath(path.c_str()); }
bool isFolder(const DMString& path) { return isFolderPath(path.c_str()); }
bool isFolder(const char* path) { return isFolderPath(path); }
bool isFile(const GrowString& path) { return isNonFolderPath(path.c_str(), nullptr); }

bool fileExists(const DMString& path, int64_t* modificationTime)
{
    return isNonFolderPath(path.c_str(), modificationTime);
}

bool createFolder(const GrowString& path) { return createFolderPath(path.c_str()); }
bool createFolder(const DMString& path) { return createFolderPath(path.c_str()); }
bool createFolder(const char* path) { return createFolderPath(path); }

bool deleteFileOrFolder(const GrowString& path)
{
    std::printf("haven't tested folders on windows for deleteFileOrFolder\n");
    // unlink removes a file or a symbolic link itself, not its target. A folder gives false;
    // removeFileOrFolder is the one that handles folders.
    return ::unlink(path.c_str()) == 0;
}

bool removeFileOrFolder(const DMString& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    // Handles a file, a link or an empty folder. A link to a folder is removed as a link, so the
    // recursive step below does not reach its target.
    if (fs::remove(fs::path(static_cast<const std::string&>(path)), ec))
        return true;
    ec.clear();
    const std::uintmax_t removed = fs::remove_all(fs::path(static_cast<const std::string&>(path)), ec);
    // A missing path removes 0 entries and gives false. So does an error halfway, although some of
    // the contents may already be gone by then.
    return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool copyFolderContents(const GrowString& source, const GrowString& destination)
{
    if (!isFolder(destination))
        createFolder(destination);
    const DMString from = withoutOneTrailingSeparator(DMString(source.c_str()));
    const DMString to = withoutOneTrailingSeparator(DMString(destination.c_str()));
    const bool ok = platform::copyFolderTree(from, to);
    // Printed whether or not the copy succeeded; only the returned value tells.
    std::printf("copying contents of %s into %s\n", from.c_str(), to.c_str());
    return ok;
}

DMString documentsFolder(const DMString& subPath) { return withSubPath(platform::documentsFolder(), subPath); }

DMString appDataFolder(const DMString& subPath, bool allUsers)
{
    return withSubPath(platform::appDataFolder(allUsers), subPath);
}

DMString executableFolder()
{
    const std::string exe = platform::executablePath();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return DMString();
    // "/opt/x/app" gives "/opt/x". For a program directly in the root the slash is kept, since
    // cutting it would leave an empty string, which means failure.
    return DMString(exe.substr(0, slash == 0 ? 1 : slash));
}

GrowString userDataFolder() { return GrowString(documentsFolder("com.dunmarrow.lumiyo/")); }

DMString tempFolderPath()
{
    DMString path(platform::tempFolder());
    path.useForwardSlashes();
    // Strips all trailing slashes, so callers can add exactly one. A bare "/" ends up empty, which
    // createTempFile treats as no folder.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

GrowString tempFolder()
{
    const std::string folder = platform::tempFolder();
    if (folder.empty())
        return GrowString("");
    return GrowString(DMString(folder.back() == '/' ? folder : folder + "/"));
}

// The file stays on disk to reserve its name; the caller reopens it by path and has to delete it.
DMString uniqueTempFilePath(const DMString& extension)
{
    DMString path;
    int fd = createTempFile(extension, path);
    if (fd < 0)
        return DMString();
    ::close(fd);
    return path;
}

DMString writeTempFileFromBase64(const std::string& text, const DMString& extension)
{
    std::vector<uint8_t> bytes;
    // Decoding comes before the file is created, so bad text leaves nothing to clean up. Empty
    // text decodes to no bytes and produces an empty file.
    if (!base64Decode(text, bytes))
        return DMString();
    DMString path;
    int fd = createTempFile(extension, path);
    if (fd < 0)
        return DMString();
    bool ok = true;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so the loop advances by what was taken. A call
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // close can report a write error that was held back until now, so its result counts too.
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(path.c_str());
        return DMString();
    }
    return path;
}

// The caller owns the returned stream and must close it with fclose.
std::FILE* openFile(const DMString& path, const DMString& mode)
{
    if (path.empty() || mode.empty())
        return nullptr;
    return std::fopen(path.c_str(), mode.c_str());
}

void openInputStream(std::ifstream& stream, const GrowString& path, std::ios_base::openmode mode)
{
    stream.open(path.c_str(), mode | std::ios_base::in);
}

void openInputStream(std::ifstream& stream, const DMString& path, std::ios_base::openmode mode)
{
    stream.open(path.c_str(), mode | std::ios_base::in);
}

void openOutputStream(std::ofstream& stream, const GrowString& path, std::ios_base::openmode mode)
{
    // Output alone, or with binary, empties an existing file; pass app to keep its contents and
    // write at the end.
    stream.open(path.c_str(), mode | std::ios_base::out);
}

void openOutputStream(std::ofstream& stream, const DMString& path, std::ios_base::openmode mode)
{
    stream.open(path.c_str(), mode | std::ios_base::out);
}

std::vector<DMString> listFolder(const DMString& folder)
{
    std::vector<DMString> out;
    if (folder.empty())
        return out;
    DMString prefix = folder;
    prefix.useForwardSlashes();
    if (prefix.empty() || prefix.back() != '/')
        prefix += "/";
    const QDir dir(QString::fromStdString(prefix));
    // With no filter given, Qt lists "." and ".." too, hence the skip below. A missing folder
    // gives an empty list.
    const QStringList names = dir.entryList();
    for (const QString& name : names) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        out.push_back(prefix + name.toUtf8().toStdString());
    }
    return out;
}

DMString joinableFolderPath(DMString folder)
{
    folder.useForwardSlashes();
    if (!folder.empty() && folder.back() != '/')
        folder += "/";
    return folder;
}

std::vector<DMString> listFiles(const DMString& folder)
{
    // Worker threads list folders; an unreadable folder must not throw out of them.
    std::vector<DMString> out;
    if (folder.empty())
        return out;
    std::error_code ec;
    fs::directory_iterator it(fs::path(static_cast<const std::string&>(folder)), ec);
    if (ec)
        return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::vector<DMString>();
        // A separate error code per entry: one whose type cannot be read is just left out and does
        // not end the listing. Links to regular files count as files.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            out.push_back(DMString(it->path().filename().string()));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // shows up here. The partial list is dropped rather than passed off as complete.
    if (ec)
        return std::vector<DMString>();
    return out;
}

DMString fileDialogFilter(const std::vector<DMString>& extensionLists)
{
    DMString filter = "File Types (";
    // Each list is copied because takeToken consumes it. {"jpg png", "tif"} gives "File Types (
    // *.jpg *.png *.tif)", and an empty list adds nothing.
    for (DMString list : extensionLists) {
        for (;;) {
            DMString token = list.takeToken(false);
            if (token.empty())
                break;
            filter += " *." + token;
        }
    }
    filter += ")";
    return filter;
}
