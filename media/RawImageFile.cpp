// The ".lyi" reader checks the header against the file's real size and the decoders'
// picture limits before anything is allocated, so a hostile header cannot ask for more
// memory than the file holds or a picture may take, and it reads every pixel before
// touching the image, so a failure leaves the image whole.

#include "media/RawImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "platform/FileSystem.h"
#include "platform/ImagingFactory.h"

namespace {

const char kTag[12] = {'R', 'G', 'B', 'A', '8', 'X', 'X', 'X', 'X', 'X', 'X', 'X'};
constexpr size_t kHeaderBytes = 20;

uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The pixels of a valid file, RGBA rows from the top; false for anything else.
bool readPixels(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels)
{
    // Only a regular file: a FIFO named .lyi would block the reader for good.
    const int fd = platform::openRegularFileForReading(path);
    if (fd < 0)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file.get()) != kHeaderBytes)
        return false;
    if (std::memcmp(header, kTag, sizeof kTag) != 0)
        return false;
    const uint64_t w = readLE32(header + 12);
    const uint64_t h = readLE32(header + 16);
    // The decoders' limits hold here too: a sparse file can declare any size it likes.
    if (!platform::pictureSizeAllowed(w, h))
        return false;
    // w h is within the pixel limit, so 4 w h cannot overflow.
    const uint64_t bytes = 4 * w * h;
    if (uint64_t(st.st_size) < kHeaderBytes || bytes > uint64_t(st.st_size) - kHeaderBytes ||
        bytes > size_t(std::numeric_limits<size_t>::max()))
        return false;
    try {
        pixels.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (std::fread(pixels.data(), 1, pixels.size(), file.get()) != pixels.size())
        return false;
    width = int(w);
    height = int(h);
    return true;
}

template <typename T>
bool readIntoBuffer(const GrowString& path, ImageBuffer<T>& image)
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!readPixels(path.c_str(), width, height, pixels))
        return false;
    try {
        image.resize(width, height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int channels = image.fPixelWidth;
    const int take = std::min(channels, 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels.data() + size_t(y) * size_t(width) * 4;
        T* out = image.row(y);
        for (int x = 0; x < width; ++x, in += 4, out += channels)
            for (int k = 0; k < take; ++k)
                out[k] = T(in[k]);
    }
    return true;
}

// Writes the header and then each row that fill(row, y) lays out as width RGBA bytes.
template <typename FillRow>
bool writeRows(const std::string& path, int width, int height, FillRow fill)
{
    if (width <= 0 || height <= 0)
        return false;
    platform::ReplacingFile out(path);
    if (!out.file())
        return false;
    uint8_t header[kHeaderBytes];
    std::memcpy(header, kTag, sizeof kTag);
    writeLE32(header + 12, uint32_t(width));
    writeLE32(header + 16, uint32_t(height));
    if (std::fwrite(header, 1, kHeaderBytes, out.file()) != kHeaderBytes)
        return false;
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(width) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        fill(row.data(), y);
        if (std::fwrite(row.data(), 1, row.size(), out.file()) != row.size())
            return false;
    }
    return out.commit();
}

inline uint8_t toByte(uint8_t v) { return v; }

// Clamped to 0..255 before truncation; NaN gives 0.
inline uint8_t toByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

template <typename T>
bool writeBuffer(const GrowString& path, const ImageBuffer<T>& image)
{
    if (!image.data)
        return false;
    const int channels = image.fPixelWidth;
    const int take = std::min(channels, 4);
    return writeRows(path.c_str(), image.width, image.height, [&](uint8_t* row, int y) {
        const T* in = image.row(y);
        for (int x = 0; x < image.width; ++x, in += channels, row += 4) {
            int k = 0;
            for (; k < take; ++k)
                row[k] = toByte(in[k]);
            for (; k < 4; ++k)
                row[k] = 255;
        }
    });
}

} // namespace

bool readRawImage(const DMString& path, IntImage& image)
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!readPixels(path, width, height, pixels))
        return false;
    try {
        image.reallocate(width, height, IntImage::RGBA, IntImage::Depth8);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(image.data8(), pixels.data(), pixels.size());
    return true;
}

bool readRawImage(const GrowString& path, ByteImage& image)
{
    return readIntoBuffer(path, image);
}

bool readRawImage(const GrowString& path, FloatImage& image)
{
    return readIntoBuffer(path, image);
}

bool writeRawImage(const DMString& path, const IntImage& image)
{
    if (!image.data || (image.depth != IntImage::Depth8 && image.depth != IntImage::Depth16))
        return false;
    const int components = image.componentCount;
    if (components != 1 && components != 3 && components != 4)
        return false;
    return writeRows(path, image.width, image.height, [&](uint8_t* row, int y) {
        const size_t first = image.pixelIndex(0, y) * size_t(components);
        for (int x = 0; x < image.width; ++x, row += 4) {
            uint8_t s[4] = {0, 0, 0, 255};
            for (int k = 0; k < components; ++k) {
                const size_t i = first + size_t(x) * size_t(components) + size_t(k);
                s[k] = image.depth == IntImage::Depth8 ? image.data8()[i] : uint8_t(image.data16()[i] >> 8);
            }
            if (components == 1)
                s[1] = s[2] = s[0];
            std::memcpy(row, s, 4);
        }
    });
}

bool writeRawImage(const GrowString& path, const ByteImage& image)
{
    return writeBuffer(path, image);
}

bool writeRawImage(const GrowString& path, const FloatImage& image)
{
    return writeBuffer(path, image);
}
