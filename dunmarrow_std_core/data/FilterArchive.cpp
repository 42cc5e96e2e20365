// The archive is outside input: the built-in one is ours, but the same reader takes
// whatever file it is given, so every length is checked against what the stream still
// holds before anything is created, and no name may reach outside the base folder.

#include "dunmarrow_std_core/data/FilterArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dunmarrow_std_core/data/Files.h"
#include "platform/FileSystem.h"

namespace {

// The archive file with how many bytes are left of it.
class ArchiveStream {
public:
    explicit ArchiveStream(const GrowString& path)
    {
        const int fd = platform::openRegularFileForReading(path.c_str());
        if (fd < 0)
            return;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !(file_ = ::fdopen(fd, "rb"))) {
            ::close(fd);
            return;
        }
        remaining_ = uint64_t(st.st_size);
    }
    ~ArchiveStream()
    {
        if (file_)
            std::fclose(file_);
    }
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    uint64_t remaining() const { return remaining_; }

    // Reads exactly n bytes; false (the stream then counts as ended) when fewer are left.
    bool read(void* into, size_t n)
    {
        if (n > remaining_ || std::fread(into, 1, n, file_) != n) {
            remaining_ = 0;
            return false;
        }
        remaining_ -= n;
        return true;
    }

    bool readU32(uint32_t& value)
    {
        unsigned char b[4];
        if (!read(b, 4))
            return false;
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }

    // Hands the next n bytes (n <= remaining) to the sink in pieces.
    template <typename Sink>
    bool copy(uint64_t n, Sink&& sink)
    {
        char buffer[65536];
        while (n > 0) {
            const size_t piece = size_t(n < sizeof buffer ? n : sizeof buffer);
            if (!read(buffer, piece))
                return false;
            sink(buffer, piece);
            n -= piece;
        }
        return true;
    }

private:
    std::FILE* file_ = nullptr;
    uint64_t remaining_ = 0;
};

// A relative path that stays below the folder it is joined to: no leading "/" and no
// empty or ".." component, no "\\" (another platform's separator) and no NUL.
bool isSafeEntryName(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// Whether a folder between the base and the entry's file is a symbolic link, through
// which the file would land somewhere else.
bool passesThroughLink(const std::string& base, const std::string& name)
{
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        struct stat st;
        const std::string folder = base + name.substr(0, slash);
        if (::lstat(folder.c_str(), &st) != 0)
            return false;  // missing from here on: created as real folders
        if (S_ISLNK(st.st_mode))
            return true;
    }
    return false;
}

bool somethingAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The first of "name_1.ext", "name_2.ext", ... that names nothing yet. The number goes
// into the file's own name, also when a folder above it has a "." in its name. `next`
// keeps, per name, the number after the last one given: the names below it are taken
// (by this extraction, or were before), so many entries of one name are numbered in
// linear time instead of each searching from 1 again.
std::string freeName(const std::string& path, std::unordered_map<std::string, unsigned long>& next)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = std::string::npos;
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    unsigned long& m = next.try_emplace(path, 1).first->second;
    for (;; ++m) {
        const std::string candidate = stem + "_" + std::to_string(m) + extension;
        if (!somethingAt(candidate)) {
            ++m;
            return candidate;
        }
    }
}

// Opens the entry's file for writing, truncated. A symbolic link standing at the path
// is replaced by the file, not written through.
int openForWriting(const std::string& path)
{
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool writeAll(int fd, const char* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, bytes, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        n -= size_t(written);
    }
    return true;
}

std::string printable(const std::string& name)
{
    std::string shown = name.substr(0, 200);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

bool endsWithDux(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".dux") == 0;
}

void extract(const GrowString& archivePath, const GrowString& baseFolder, bool overwrite, int depth)
{
    std::string base = baseFolder.replaceAll("\\", "/").c_str();
    if (base.empty() || base.back() != '/')
        base += '/';

    std::vector<std::string> nested;
    std::unordered_map<std::string, unsigned long> nextNumber;
    {
        ArchiveStream in(archivePath);
        if (!in.isOpen())
            return;
        char tag[4];
        while (in.read(tag, 4)) {
            if (std::memcmp(tag, "EMTY", 4) == 0) {
                createFolder(baseFolder);
                continue;
            }
            if (std::memcmp(tag, "FILE", 4) != 0)
                continue;

            uint32_t nameLength = 0;
            if (!in.readU32(nameLength) || nameLength > in.remaining())
                break;
            std::string name(nameLength, '\0');
            if (!in.read(&name[0], nameLength))
                break;
            uint32_t dataLength = 0;
            if (!in.readU32(dataLength) || dataLength > in.remaining())
                break;  // cut short: nothing is created for it

            const bool tooLarge = nameLength > filterArchiveMaxNameBytes || dataLength > filterArchiveMaxDataBytes;
            if (tooLarge || !isSafeEntryName(name) || passesThroughLink(base, name)) {
                std::printf("refusing archive entry \"%s\"\n", printable(name).c_str());
                if (!in.copy(dataLength, [](const char*, size_t) {}))
                    break;
                continue;
            }

            std::string path = base + name;
            createFolder(path.substr(0, path.rfind('/')).c_str());
            if (!overwrite && somethingAt(path))
                path = freeName(path, nextNumber);
            // A file that cannot be created still consumes its data.
            const int fd = openForWriting(path);
            bool good = fd >= 0;
            in.copy(dataLength, [&](const char* bytes, size_t n) {
                if (good)
                    good = writeAll(fd, bytes, n);
            });
            if (fd >= 0 && ::close(fd) != 0)
                good = false;
            if (fd >= 0 && !good) {
                // Half a preset reads as a broken one: better none.
                ::unlink(path.c_str());
                continue;
            }
            if (good && endsWithDux(path))
                nested.push_back(path);
        }
    }

    for (const std::string& archive : nested) {
        if (depth >= filterArchiveMaxNesting) {
            std::printf("archive nested too deeply, left packed: %s\n", printable(archive).c_str());
            continue;
        }
        const GrowString path(archive.c_str());
        const GrowString folder = path.withoutExtension();
        struct stat st;
        if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::printf("refusing to unpack through a link: %s\n", printable(archive).c_str());
            continue;
        }
        extract(path, folder, overwrite, depth + 1);
        // The nested archive was only a carrier: removed without the diagnostic line that
        // the user-facing delete prints on every call.
        ::unlink(archive.c_str());
    }
}

void appendU32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
}

}  // namespace

void extractFilterArchive(const GrowString& archivePath, const GrowString& baseFolder, bool overwrite)
{
    extract(archivePath, baseFolder, overwrite, 0);
}

bool extractFilterArchiveInto(const GrowString& targetFolder, const GrowString& archivePath, bool overwrite)
{
    createFolder(targetFolder);
    extractFilterArchive(archivePath, targetFolder, overwrite);
    return false;
}

void appendFilterArchiveFile(std::string& archive, const std::string& name, const std::string& data)
{
    archive += "FILE";
    appendU32(archive, uint32_t(name.size()));
    archive += name;
    appendU32(archive, uint32_t(data.size()));
    archive += data;
}

void appendFilterArchiveEmpty(std::string& archive)
{
    archive += "EMTY";
}
