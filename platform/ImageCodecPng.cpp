// PNG through libpng: every layout expanded by libpng itself to 16-bit RGBA in native
// byte order, straight into the picture's rows. Errors come back through longjmp; objects
// with destructors live before setjmp. A bad CRC on a critical chunk is an error. A file
// whose image data is too short to hold the picture it declares is refused before the
// picture is allocated: an interlaced one would otherwise touch every eighth row of it
// from its first pass alone.

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <png.h>

#include "platform/ImageCodecs.h"

namespace platform {
namespace codecs {

namespace {

// The largest chunk libpng will allocate for (an iCCP or text chunk), and the most
// ancillary chunks it keeps: a hostile file cannot make it hold more.
constexpr png_alloc_size_t kMaxChunkBytes = 64u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;
constexpr png_uint_32 kMaxSide = 1u << 20;

// The file as libpng reads it: in order, passing over the byte ranges in skip (whole
// chunks, sorted).
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
    std::vector<std::pair<size_t, size_t>> skip; // [begin, end) of each chunk left out
    size_t nextSkip;
};

void readBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    while (n > 0) {
        while (r->nextSkip < r->skip.size() && r->at == r->skip[r->nextSkip].first)
            r->at = r->skip[r->nextSkip++].second;
        size_t part = r->size - r->at;
        if (r->nextSkip < r->skip.size())
            part = std::min(part, r->skip[r->nextSkip].first - r->at);
        part = std::min(part, n);
        if (part == 0)
            png_error(png, "file cut short");
        std::memcpy(out, r->data + r->at, part);
        r->at += part;
        out += part;
        n -= part;
    }
}

void writeBytes(png_structp png, png_bytep in, png_size_t n)
{
    auto* file = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        file->insert(file->end(), in, in + n);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void flushNothing(png_structp) {}

[[noreturn]] void errorExit(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warningIgnored(png_structp, png_const_charp) {}

SourcePixelFormat formatOf(int colorType, int bitDepth)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return bitDepth == 16 ? SourcePixelFormat::Gray16 : SourcePixelFormat::Gray;
    case PNG_COLOR_TYPE_PALETTE:
        return SourcePixelFormat::Indexed8;
    case PNG_COLOR_TYPE_RGB:
        return bitDepth == 16 ? SourcePixelFormat::Rgb48 : SourcePixelFormat::Rgb24;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return bitDepth == 16 ? SourcePixelFormat::Rgba64 : SourcePixelFormat::Rgba32;
    default:
        return SourcePixelFormat::Other;
    }
}

// An allocation failure is reported by the result, so the caller can jump out through
// libpng afterwards (never from inside a handler).
bool copyAll(const png_bytep bytes, png_uint_32 length, std::vector<uint8_t>& out)
{
    try {
        out.assign(bytes, bytes + length);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool sizeRows(png_uint_32 height, std::vector<png_bytep>& rows)
{
    try {
        rows.resize(height);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Deflate writes at least one bit for 258 bytes of output and another for the distance,
// so no stream inflates to more than 1032 times its size.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The iCCP chunks after the first one before the image data, as ranges of the file. A
// file holds one profile; libpng inflates every further one whole before it finds it
// cannot take it, so a hundred chunks of a few kilobytes cost seconds.
std::vector<std::pair<size_t, size_t>> extraProfileChunks(const uint8_t* data, size_t size)
{
    std::vector<std::pair<size_t, size_t>> extra;
    bool seen = false;
    for (size_t at = 8; at + 12 <= size;) {
        const uint64_t length = bigEndian32(data + at);
        if (length > size - at - 12 || std::memcmp(data + at + 4, "IDAT", 4) == 0 ||
            std::memcmp(data + at + 4, "IEND", 4) == 0)
            break;
        const size_t end = at + 12 + size_t(length);
        if (std::memcmp(data + at + 4, "iCCP", 4) == 0) {
            if (seen)
                extra.emplace_back(at, end);
            seen = true;
        }
        at = end;
    }
    return extra;
}

// The bytes of every IDAT chunk the file holds, as far as the file goes.
uint64_t imageDataBytes(const uint8_t* data, size_t size)
{
    uint64_t total = 0;
    for (size_t at = 8; at + 8 <= size;) {
        const uint64_t length = bigEndian32(data + at);
        const bool idat = std::memcmp(data + at + 4, "IDAT", 4) == 0;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            break;
        const uint64_t present = std::min<uint64_t>(length, size - at - 8);
        if (idat)
            total += present;
        if (present < length)
            break;
        at += size_t(8 + length + 4);
    }
    return total;
}

bool nativeLittleEndian()
{
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

DecodeStatus decodePng(const uint8_t* data, size_t size, DecodedImage& image)
{
    MemoryReader reader{data, size, 0, extraProfileChunks(data, size), 0};
    std::vector<png_bytep> rows;
    volatile DecodeStatus failure = DecodeStatus::Failed;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, errorExit, warningIgnored);
    if (!png)
        return DecodeStatus::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return DecodeStatus::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return failure;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    // Text and EXIF chunks are the property layer's; libpng would hold a copy of each.
    static const png_byte kIgnored[] = "tEXt\0zTXt\0iTXt\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 4);
    png_set_read_fn(png, &reader, readBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    image.sourceFormat = formatOf(colorType, bitDepth);
    if (!sizeAllowed(width, height)) {
        failure = DecodeStatus::TooLarge;
        png_error(png, "too large");
    }
    // Every pixel's bits are in the inflated data (filter bytes and interlacing add more).
    const uint64_t pixelBytes = uint64_t(width) * height * png_get_channels(png, info) * uint64_t(bitDepth) / 8;
    if (imageDataBytes(data, size) * kMaxDeflateRatio < pixelBytes)
        png_error(png, "image data too short for the picture");

    png_charp iccName = nullptr;
    int compression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccLength = 0;
    if (png_get_iCCP(png, info, &iccName, &compression, &icc, &iccLength) && icc && iccLength > 0 &&
        !copyAll(icc, iccLength, image.iccProfile))
        png_error(png, "out of memory");

    // Everything to 16-bit RGBA: palette and low-bit grey expanded, transparency to alpha,
    // grey copied to the three colours, opaque alpha added where there is none.
    png_set_expand(png);
    png_set_expand_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    if (nativeLittleEndian())
        png_set_swap(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 8)
        png_error(png, "unexpected row layout");

    const DecodeStatus sized = allocateRgba(image, width, height);
    if (sized != DecodeStatus::Ok) {
        failure = sized;
        png_error(png, "too large");
    }
    if (!sizeRows(height, rows))
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image.rgba.get() + size_t(y) * size_t(width) * 4);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return DecodeStatus::Ok;
}

bool encodePng(const EncodeRequest& r, std::vector<uint8_t>& file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, errorExit, warningIgnored);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.clear();
        return false;
    }
    // A profile libpng finds malformed is left out with a warning rather than failing the save.
    png_set_benign_errors(png, 1);
    png_set_write_fn(png, &file, writeBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(r.width), png_uint_32(r.height), r.bits,
                 r.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!r.iccProfile.empty())
        png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, r.iccProfile.data(),
                     png_uint_32(r.iccProfile.size()));
    png_write_info(png, info);
    if (r.bits == 16 && nativeLittleEndian())
        png_set_swap(png);
    const size_t rowBytes = size_t(r.width) * size_t(r.channels) * size_t(r.bits / 8);
    for (int y = 0; y < r.height; ++y)
        png_write_row(png, static_cast<png_const_bytep>(r.pixels) + size_t(y) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace codecs
} // namespace platform
