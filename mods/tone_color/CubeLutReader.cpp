#include "mods/tone_color/CubeLutReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ImageModLUT3D.h"

namespace {

// Longer data or keyword lines are not part of any LUT; refusing them bounds the line
// buffer. Comment and title lines are never read, so they may run to any length.
constexpr size_t kMaxLineLength = 4096;

// Table values are kept within a million times the 0..1 domain: nothing real comes near,
// and the float render's products (x 255, the interpolation weights) stay finite.
constexpr float kMaxTableValue = 1.0e6f;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

bool startsWith(const char* text, size_t length, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(text, prefix, n) == 0;
}

struct Token {
    const char* begin;
    const char* end;
};

// Splits at blanks; stops after max + 1 tokens (enough to tell a row with too many).
int tokenize(const char* begin, const char* end, Token* tokens, int max)
{
    int count = 0;
    const char* p = begin;
    while (p < end && count <= max) {
        while (p < end && isBlank(*p))
            ++p;
        if (p == end)
            break;
        const char* start = p;
        while (p < end && !isBlank(*p))
            ++p;
        if (count < max)
            tokens[count] = Token{start, p};
        ++count;
    }
    return count;
}

// A whole token as a finite number (the locale's decimal point plays no part).
bool parseNumber(const Token& t, float& out)
{
    const char* begin = t.begin;
    if (begin < t.end && *begin == '+')
        ++begin;
    double v = 0.0;
    const auto result = std::from_chars(begin, t.end, v);
    if (result.ec != std::errc() || result.ptr != t.end || !std::isfinite(v))
        return false;
    const float f = static_cast<float>(v);
    if (!std::isfinite(f))
        return false;
    out = f;
    return true;
}

// A size is read as a decimal number truncated toward zero (17.9 is 17).
bool parseSize(const Token& t, int maximum, int& out)
{
    double v = 0.0;
    const auto result = std::from_chars(t.begin, t.end, v);
    if (result.ec != std::errc() || result.ptr != t.end || !std::isfinite(v))
        return false;
    const double n = std::trunc(v);
    if (n < 1.0 || n > double(maximum))
        return false;
    out = static_cast<int>(n);
    return true;
}

// A line too long for a table row that may still be read: a comment (a "#" in the first
// column), a title, or an indented "#" line, which reads as a row of zeros.
bool isSkippedLine(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    return begin < end && (*begin == '#' || startsWith(begin, size_t(end - begin), "TITLE"));
}

class CubeParser {
public:
    // False as soon as the file cannot be a complete LUT.
    bool line(const char* begin, const char* end)
    {
        if (begin < end && *begin == '#')
            return true;
        while (begin < end && isBlank(*begin))
            ++begin;
        while (end > begin && isBlank(end[-1]))
            --end;
        if (begin == end)
            return true;
        if (*begin == '#') {
            // Only a "#" in the first column starts a comment; an indented one is a data
            // row without numbers, three zeros (ignored before any size, like a title).
            if (size1D <= 0 && size3D <= 0)
                return true;
            const float zeros[3] = {0.0f, 0.0f, 0.0f};
            return row(zeros);
        }
        const size_t length = size_t(end - begin);
        Token tokens[4];
        if (startsWith(begin, length, "LUT_3D_SIZE") || startsWith(begin, length, "LUT_1D_SIZE")) {
            const bool threeD = begin[4] == '3';
            if (tokenize(begin, end, tokens, 3) != 2 || rows > 0)
                return false;
            int n = 0;
            if (!parseSize(tokens[1], threeD ? kCubeLutMax3DSize : kCubeLutMax1DSize, n))
                return false;
            int& size = threeD ? size3D : size1D;
            if ((size != 0 && size != n) || (threeD ? size1D : size3D) != 0)
                return false;
            size = n;
            return true;
        }
        if (startsWith(begin, length, "DOMAIN_MIN") || startsWith(begin, length, "DOMAIN_MAX") ||
            startsWith(begin, length, "LUT_3D") || startsWith(begin, length, "LUT_1D") ||
            startsWith(begin, length, "TITLE"))
            return true;
        float rgb[3];
        if (tokenize(begin, end, tokens, 3) != 3)
            return false;
        for (int k = 0; k < 3; ++k)
            if (!parseNumber(tokens[k], rgb[k]))
                return false;
        return row(rgb);
    }

    bool complete() const
    {
        if (size1D > 0)
            return tables.size() == 1 && rows >= size1D;
        if (size3D > 0)
            return tables.size() == size_t(size3D) && rows == int64_t(size3D) * size3D * size3D;
        return false;
    }

    std::vector<std::unique_ptr<FloatImage>> tables;

private:
    bool row(const float* given)
    {
        float rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = std::fmin(std::fmax(given[k], -kMaxTableValue), kMaxTableValue);
        if (size1D > 0) {
            // Rows after the table's last entry are not read.
            if (rows >= size1D) {
                ++rows;
                return true;
            }
            if (tables.empty())
                tables.emplace_back(new FloatImage(size1D, 1, 3));
            std::memcpy(tables[0]->pixelAt(int(rows), 0), rgb, 3 * sizeof(float));
            ++rows;
            return true;
        }
        if (size3D <= 0)
            return false; // numbers before any size: nothing to fill
        const int64_t sliceSize = int64_t(size3D) * size3D;
        if (rows >= sliceSize * size3D)
            return false;
        const int64_t slice = rows / sliceSize;
        const int64_t within = rows % sliceSize;
        if (slice == int64_t(tables.size()))
            tables.emplace_back(new FloatImage(size3D, size3D, 3));
        std::memcpy(tables[size_t(slice)]->pixelAt(int(within % size3D), int(within / size3D)), rgb,
                    3 * sizeof(float));
        ++rows;
        return true;
    }

    int size1D = 0;
    int size3D = 0;
    int64_t rows = 0;
};

// A line ends at LF, at CR LF or at a lone CR; CR LF reads as a line and an empty one,
// and empty lines are ignored.
const char* findLineEnd(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (*p == '\n' || *p == '\r')
            return p;
    return nullptr;
}

class FileHandle {
public:
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd;
};

bool readCube(const GrowString& path, CubeParser& parser)
{
    // Opened without blocking and checked on the open descriptor, so a FIFO or a device
    // named by a filter file is refused instead of waited on or read without end.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0)
        return false;
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::string pending;
    bool skipping = false; // inside a long comment or title line, up to its end
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const char* p = buffer.data();
        const char* end = p + got;
        while (p < end) {
            const char* newline = findLineEnd(p, end);
            const char* stop = newline ? newline : end;
            if (skipping) {
                if (!newline)
                    break;
                skipping = false;
                p = newline + 1;
                continue;
            }
            if (pending.size() + size_t(stop - p) > kMaxLineLength) {
                // Its first kMaxLineLength bytes tell whether the line may be skipped.
                pending.append(p, p + (kMaxLineLength - pending.size()));
                if (!isSkippedLine(pending.data(), pending.data() + pending.size()) ||
                    !parser.line(pending.data(), pending.data() + pending.size()))
                    return false;
                pending.clear();
                if (!newline) {
                    skipping = true;
                    break;
                }
                p = newline + 1;
                continue;
            }
            if (!newline) {
                pending.append(p, stop);
                break;
            }
            bool ok;
            if (pending.empty()) {
                ok = parser.line(p, stop);
            } else {
                pending.append(p, stop);
                ok = parser.line(pending.data(), pending.data() + pending.size());
                pending.clear();
            }
            if (!ok)
                return false;
            p = newline + 1;
        }
    }
    if (!pending.empty() && !parser.line(pending.data(), pending.data() + pending.size()))
        return false;
    return parser.complete();
}

} // namespace

bool parseCubeLut(const GrowString& path, ImageModLUT3D* mod)
{
    if (!mod || path.length() == 0)
        return false;
    try {
        CubeParser parser;
        if (!readCube(path, parser))
            return false;
        GrowArray<FloatImage*> list;
        for (const auto& table : parser.tables)
            list.push(table.get());
        mod->storeTables(list);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
