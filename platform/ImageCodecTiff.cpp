// TIFF through libtiff, first page only, from and to memory. RGB and grey pictures of
// 8 and 16 bits and floating point are read sample by sample (alpha kept as stored);
// every other layout (palette, bilevel, CMYK, YCbCr, Lab) goes through libtiff's RGBA
// reader, asked to keep the stored row order so the EXIF orientation is applied once.
// Nothing is allocated for a picture until its header has been checked against the file:
// every strip or tile must lie inside it, and no tile may be larger than a picture may be.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "platform/ImageCodecs.h"
#include "platform/Parallel.h"

namespace platform {
namespace codecs {

namespace {

struct Stream {
    const uint8_t* data = nullptr;      // reading
    std::vector<uint8_t>* file = nullptr; // writing
    uint64_t size = 0;
    uint64_t at = 0;
};

tsize_t readProc(thandle_t h, tdata_t out, tsize_t n)
{
    auto* s = static_cast<Stream*>(h);
    const uint8_t* base = s->file ? s->file->data() : s->data;
    const uint64_t size = s->file ? s->file->size() : s->size;
    if (n <= 0 || s->at >= size)
        return 0;
    const uint64_t take = std::min<uint64_t>(uint64_t(n), size - s->at);
    std::memcpy(out, base + s->at, size_t(take));
    s->at += take;
    return tsize_t(take);
}

tsize_t writeProc(thandle_t h, tdata_t in, tsize_t n)
{
    auto* s = static_cast<Stream*>(h);
    if (!s->file || n < 0)
        return -1;
    try {
        if (s->at + uint64_t(n) > s->file->size())
            s->file->resize(size_t(s->at + uint64_t(n)));
    } catch (...) {
        return -1;
    }
    std::memcpy(s->file->data() + s->at, in, size_t(n));
    s->at += uint64_t(n);
    return n;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<Stream*>(h);
    const uint64_t size = s->file ? s->file->size() : s->size;
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->at;
    else if (whence == SEEK_END)
        base = size;
    const uint64_t target = base + uint64_t(offset);
    if (target < base)
        return toff_t(-1);
    s->at = target;
    return toff_t(target);
}

int closeProc(thandle_t) { return 0; }

toff_t sizeProc(thandle_t h)
{
    auto* s = static_cast<Stream*>(h);
    return toff_t(s->file ? s->file->size() : s->size);
}

int mapProc(thandle_t h, tdata_t* base, toff_t* size)
{
    auto* s = static_cast<Stream*>(h);
    if (s->file)
        return 0;
    *base = const_cast<uint8_t*>(s->data);
    *size = toff_t(s->size);
    return 1;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

TIFF* openStream(Stream& stream, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    // No single buffer (a strip, a tile, a tag) beyond the size of the largest picture.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<uint64_t>(
        decodedPixelLimit() * 8, uint64_t(std::numeric_limits<tmsize_t>::max()))));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &stream, readProc, writeProc, seekProc, closeProc, sizeProc,
                                  mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

float halfToFloat(uint16_t h)
{
    const int sign = h >> 15, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float v;
    if (exponent == 0)
        v = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? NAN : INFINITY;
    else
        v = std::ldexp(float(mantissa + 1024), exponent - 25);
    return sign ? -v : v;
}

uint16_t fromUnit(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 1.0 ? 65535 : uint16_t(v * 65535.0 + 0.5);
}

// How the sample-by-sample reader takes the directory's samples.
struct Layout {
    int colours = 3;       // 3 RGB or 1 grey
    int alpha = -1;        // index of the alpha sample, -1 for none
    int samples = 3;       // samples per pixel
    int bits = 8;
    bool isFloat = false;
    bool separate = false; // one plane per sample
    bool whiteIsZero = false;
};

uint16_t sampleAt(const Layout& l, const uint8_t* block, size_t index)
{
    if (l.isFloat) {
        if (l.bits == 16) {
            uint16_t h;
            std::memcpy(&h, block + index * 2, 2);
            return fromUnit(halfToFloat(h));
        }
        if (l.bits == 32) {
            float f;
            std::memcpy(&f, block + index * 4, 4);
            return fromUnit(f);
        }
        double d;
        std::memcpy(&d, block + index * 8, 8);
        return fromUnit(d);
    }
    if (l.bits == 8)
        return uint16_t(block[index] * 257);
    uint16_t v;
    std::memcpy(&v, block + index * 2, 2);
    return v;
}

// Stores a decoded block of rows x columns at (x0, y0). A contiguous block holds every
// sample of a pixel; a separate one only the plane's sample.
void storeBlock(const Layout& l, const uint8_t* block, uint32_t x0, uint32_t y0, uint32_t blockWidth,
                uint32_t rows, int plane, DecodedImage& image)
{
    const uint32_t width = uint32_t(image.width);
    const uint32_t height = uint32_t(image.height);
    const size_t perPixel = plane < 0 ? size_t(l.samples) : 1;
    // The colour samples come from the file; an alpha it lacks is opaque, written with the
    // first (or only) plane.
    const bool opaque = l.alpha < 0 && plane <= 0;
    for (uint32_t r = 0; r < rows && y0 + r < height; ++r) {
        uint16_t* out = image.rgba.get() + (size_t(y0 + r) * width + x0) * 4;
        for (uint32_t c = 0; c < blockWidth && x0 + c < width; ++c, out += 4) {
            if (opaque)
                out[3] = 65535;
            const size_t first = (size_t(r) * blockWidth + c) * perPixel;
            for (int k = 0; k < l.samples; ++k) {
                if (plane >= 0 && k != plane)
                    continue;
                if (k >= l.colours && k != l.alpha)
                    continue;
                uint16_t v = sampleAt(l, block, first + (plane < 0 ? size_t(k) : 0));
                if (k == l.alpha) {
                    out[3] = v;
                } else if (l.colours == 1) {
                    if (l.whiteIsZero)
                        v = uint16_t(65535 - v);
                    out[0] = out[1] = out[2] = v;
                } else {
                    out[k] = v;
                }
            }
        }
    }
}

// A block buffer of n bytes, left uninitialised: the decoder writes every byte that is read.
std::unique_ptr<uint8_t[]> blockBuffer(size_t n)
{
    return std::unique_ptr<uint8_t[]>(new uint8_t[n > 0 ? n : 1]);
}

// The most a strip is read in one piece, and the largest tile read at all.
constexpr size_t kLargestStripBuffer = size_t(16) << 20;
constexpr uint64_t kLargestTileBuffer = uint64_t(512) << 20;

// The rows of tiles or strips the sample reader decodes at a time, clipped to the picture:
// a tile taller than the picture is read only as far down as the picture goes.
struct Blocks {
    bool tiled = false;
    uint32_t width = 0; // of a tile, or of the picture for strips
    uint32_t rows = 0;  // of a tile or a strip, at most the picture's height
};

bool blockShape(TIFF* tif, uint32_t width, uint32_t height, Blocks& b)
{
    b.tiled = TIFFIsTiled(tif) != 0;
    uint32_t rows = 0;
    if (b.tiled) {
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &b.width) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows))
            return false;
    } else {
        b.width = width;
        if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows))
            return false;
    }
    if (b.width == 0 || rows == 0)
        return false;
    // A tile of more pixels than a picture may have is refused, even where the picture
    // uses only part of it.
    if (b.tiled && uint64_t(b.width) > decodedPixelLimit() / rows)
        return false;
    b.rows = std::min(rows, height);
    // Nor is a tile whose samples would take more than a large picture's share of memory
    // (many samples per pixel, or wide ones): it is read whole, beside the picture.
    if (b.tiled && TIFFTileSize64(tif) > kLargestTileBuffer)
        return false;
    return true;
}

// Every strip or tile the directory declares lies inside the file and holds bytes; a
// file of more of them than it has bytes is refused before libtiff walks their list.
bool blocksInsideFile(TIFF* tif, uint64_t fileSize)
{
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0 || count > fileSize)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
        const uint64_t bytes = error ? 0 : TIFFGetStrileByteCountWithErr(tif, i, &error);
        if (error || bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            return false;
    }
    return true;
}


// The block rows first..last-1 (strips, or rows of tiles) through the handle.
bool readBlockRows(TIFF* tif, const Layout& l, const Blocks& b, uint32_t first, uint32_t last, DecodedImage& image)
{
    const uint32_t width = uint32_t(image.width), height = uint32_t(image.height);
    const int planes = l.separate ? l.samples : 1;
    // The bytes of one row of a block, and of as many rows as the picture takes of it.
    const size_t rowBytes = size_t(b.width) * (l.separate ? 1 : size_t(l.samples)) * size_t(l.bits / 8);
    const tmsize_t libraryRowBytes = b.tiled ? TIFFTileRowSize(tif) : TIFFScanlineSize(tif);
    if (libraryRowBytes <= 0 || size_t(libraryRowBytes) != rowBytes)
        return false;
    // A strip of many rows (a whole picture in one strip is common, and a hostile file may
    // declare a huge one over a few bytes) is read a row at a time, so the decode never
    // holds more than a row of it beside the picture.
    if (!b.tiled && rowBytes * b.rows > kLargestStripBuffer) {
        std::unique_ptr<uint8_t[]> row = blockBuffer(rowBytes);
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t y = first * b.rows; y < std::min<uint64_t>(uint64_t(last) * b.rows, height); ++y) {
                if (TIFFReadScanline(tif, row.get(), y, uint16_t(plane)) != 1)
                    return false;
                storeBlock(l, row.get(), 0, y, b.width, 1, l.separate ? plane : -1, image);
            }
        return true;
    }
    std::unique_ptr<uint8_t[]> buffer = blockBuffer(rowBytes * b.rows);
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t blockRow = first; blockRow < last; ++blockRow) {
            const uint32_t y = blockRow * b.rows;
            const uint32_t rows = std::min(b.rows, height - y);
            const tmsize_t want = tmsize_t(rowBytes * rows);
            for (uint32_t x = 0; x < width; x += b.width) {
                const bool ok = b.tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, uint16_t(plane)),
                                                              buffer.get(), want) == want
                                        : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, uint16_t(plane)),
                                                               buffer.get(), want) == want;
                if (!ok)
                    return false;
                storeBlock(l, buffer.get(), x, y, b.width, rows, l.separate ? plane : -1, image);
            }
        }
    return true;
}

// What the handles of the bands beyond the first may hold of their directories, in all.
constexpr uint64_t kBandDirectoriesBytes = uint64_t(32) << 20;

// The unsigned number of n bytes of the file at at, in the file's byte order.
uint64_t fileNumber(const uint8_t* data, uint64_t at, int n, bool bigEndian)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = bigEndian ? (v << 8) | data[at + uint64_t(i)] : v | uint64_t(data[at + uint64_t(i)]) << (8 * i);
    return v;
}

// The memory a handle takes for the directory it opens: every entry's values, the strip
// and tile lists as the 8-byte numbers libtiff keeps them in. UINT64_MAX when the entry
// table does not lie inside the file.
uint64_t directoryBytes(TIFF* tif, const uint8_t* data, size_t size)
{
    const bool big = TIFFIsBigTIFF(tif) != 0;
    const bool fileBigEndian = TIFFIsBigEndian(tif) != 0;
    const uint64_t offset = TIFFCurrentDirOffset(tif);
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, numberBytes = big ? 8 : 4;
    if (offset > size || size - offset < uint64_t(countBytes))
        return UINT64_MAX;
    const uint64_t entries = fileNumber(data, offset, countBytes, fileBigEndian);
    if (entries > (size - offset - uint64_t(countBytes)) / uint64_t(entryBytes))
        return UINT64_MAX;
    uint64_t total = 0;
    for (uint64_t e = 0; e < entries; ++e) {
        const uint64_t at = offset + uint64_t(countBytes) + e * uint64_t(entryBytes);
        const uint64_t tag = fileNumber(data, at, 2, fileBigEndian);
        const uint64_t type = fileNumber(data, at + 2, 2, fileBigEndian);
        const uint64_t count = fileNumber(data, at + 4, numberBytes, fileBigEndian);
        static const uint8_t typeBytes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        const bool strile = tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_STRIPBYTECOUNTS ||
                            tag == TIFFTAG_TILEOFFSETS || tag == TIFFTAG_TILEBYTECOUNTS;
        const uint64_t each = strile ? 8 : type < 19 ? typeBytes[type] : 0;
        if (each > 0 && count > (UINT64_MAX - total) / each)
            return UINT64_MAX;
        total += count * each;
    }
    return total;
}

// Every block row, in bands on every core: each band decodes through a handle of its own
// over the same bytes (one handle keeps a read position and buffers of its own, so it
// cannot be shared), and the bands store disjoint rows of the picture. Every handle reads
// the whole directory again, so a directory of millions of strips (or large tags) takes
// fewer bands: their copies stay within a small budget.
bool readSamples(TIFF* tif, const uint8_t* data, size_t size, const Layout& l, const Blocks& b, DecodedImage& image)
{
    const uint32_t blockRows = (uint32_t(image.height) + b.rows - 1) / b.rows;
    const uint64_t directory = std::max<uint64_t>(1, directoryBytes(tif, data, size));
    const uint64_t affordable = 1 + kBandDirectoriesBytes / directory;
    const int bands = int(std::min<uint64_t>(
        {uint64_t(blockRows), uint64_t(std::min(hardwareConcurrency(), 16)), affordable}));
    if (bands < 2)
        return readBlockRows(tif, l, b, 0, blockRows, image);
    std::atomic<bool> failed{false};
    parallelFor(0, bands, [&](int band) {
        const uint32_t first = uint32_t(uint64_t(blockRows) * uint64_t(band) / uint64_t(bands));
        const uint32_t last = uint32_t(uint64_t(blockRows) * uint64_t(band + 1) / uint64_t(bands));
        try {
            Stream stream;
            stream.data = data;
            stream.size = size;
            std::unique_ptr<TIFF, TiffCloser> own(band == 0 ? nullptr : openStream(stream, "r"));
            TIFF* handle = band == 0 ? tif : own.get();
            if (!handle || !readBlockRows(handle, l, b, first, last, image))
                failed.store(true);
        } catch (const std::bad_alloc&) {
            failed.store(true);
        }
    });
    return !failed.load();
}

bool readThroughRgba(TIFF* tif, DecodedImage& image)
{
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return false;
    TIFFRGBAImage rgba;
    if (!TIFFRGBAImageBegin(&rgba, tif, 1, message))
        return false;
    // The stored order: the EXIF orientation is applied later, once.
    rgba.req_orientation = rgba.orientation;
    const uint32_t width = uint32_t(image.width), height = uint32_t(image.height);
    std::unique_ptr<uint32_t[]> raster;
    try {
        raster.reset(new uint32_t[size_t(width) * height]);
    } catch (...) {
        TIFFRGBAImageEnd(&rgba);
        return false;
    }
    const int ok = TIFFRGBAImageGet(&rgba, raster.get(), width, height);
    TIFFRGBAImageEnd(&rgba);
    if (!ok)
        return false;
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
        uint16_t* p = image.rgba.get() + i * 4;
        p[0] = uint16_t(TIFFGetR(raster[i]) * 257);
        p[1] = uint16_t(TIFFGetG(raster[i]) * 257);
        p[2] = uint16_t(TIFFGetB(raster[i]) * 257);
        p[3] = uint16_t(TIFFGetA(raster[i]) * 257);
    }
    return true;
}

} // namespace

DecodeStatus decodeTiff(const uint8_t* data, size_t size, DecodedImage& image)
{
    Stream stream;
    stream.data = data;
    stream.size = size;
    std::unique_ptr<TIFF, TiffCloser> tif(openStream(stream, "r"));
    if (!tif)
        return DecodeStatus::Failed;

    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        return DecodeStatus::Failed;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (samples == 0 || samples > 16 || bits == 0 || bits > 64)
        return DecodeStatus::Failed;

    uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0)
        image.iccProfile.assign(static_cast<uint8_t*>(icc), static_cast<uint8_t*>(icc) + iccLength);

    Layout l;
    l.samples = samples;
    l.bits = bits;
    l.isFloat = format == SAMPLEFORMAT_IEEEFP;
    l.separate = planar == PLANARCONFIG_SEPARATE;
    l.colours = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    l.whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    if (samples > l.colours && extraCount > 0 &&
        (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA))
        l.alpha = l.colours;
    const bool colourModel =
        (photometric == PHOTOMETRIC_RGB && samples >= 3) ||
        ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples >= 1);
    const bool sampleType = l.isFloat ? (bits == 16 || bits == 32 || bits == 64)
                                      : (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID) &&
                                            (bits == 8 || bits == 16);
    const bool direct = colourModel && sampleType;

    const bool hasAlpha = l.alpha >= 0;
    if (l.isFloat)
        image.sourceFormat = SourcePixelFormat::Float;
    else if (photometric == PHOTOMETRIC_PALETTE)
        image.sourceFormat = bits <= 8 ? SourcePixelFormat::Indexed8 : SourcePixelFormat::Other;
    else if (l.colours == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE))
        image.sourceFormat = bits <= 8 ? SourcePixelFormat::Gray : bits == 16 ? SourcePixelFormat::Gray16
                                                                             : SourcePixelFormat::Other;
    else if ((photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR) && bits == 8)
        image.sourceFormat = hasAlpha ? SourcePixelFormat::Rgba32 : SourcePixelFormat::Rgb24;
    else if (photometric == PHOTOMETRIC_RGB && bits == 16)
        image.sourceFormat = hasAlpha ? SourcePixelFormat::Rgba64 : SourcePixelFormat::Rgb48;
    else
        image.sourceFormat = SourcePixelFormat::Other;

    if (!sizeAllowed(width, height))
        return DecodeStatus::TooLarge;
    Blocks blocks;
    if (!blockShape(tif.get(), width, height, blocks) || !blocksInsideFile(tif.get(), size))
        return DecodeStatus::Failed;
    const DecodeStatus sized = allocateRgba(image, width, height);
    if (sized != DecodeStatus::Ok)
        return sized;
    const bool ok = direct ? readSamples(tif.get(), data, size, l, blocks, image) : readThroughRgba(tif.get(), image);
    return ok ? DecodeStatus::Ok : DecodeStatus::Failed;
}

bool encodeTiff(const EncodeRequest& r, std::vector<uint8_t>& file)
{
    Stream stream;
    stream.file = &file;
    std::unique_ptr<TIFF, TiffCloser> tif(openStream(stream, "w"));
    if (!tif)
        return false;
    TIFF* t = tif.get();
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(r.width)) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(r.height)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(r.bits)) &&
              TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(r.channels)) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
              TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (ok && r.channels == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (ok && !r.iccProfile.empty())
        ok = TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(r.iccProfile.size()), r.iccProfile.data());
    if (!ok)
        return false;
    const size_t rowBytes = size_t(r.width) * size_t(r.channels) * size_t(r.bits / 8);
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(row.data(), static_cast<const uint8_t*>(r.pixels) + size_t(y) * rowBytes, rowBytes);
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    if (!TIFFWriteDirectory(t))
        return false;
    tif.reset();
    return !file.empty();
}

} // namespace codecs
} // namespace platform
