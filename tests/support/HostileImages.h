#pragma once
// Damaged and hostile picture files, made in memory: TIFF headers assembled byte by byte
// (huge tiles, strips missing or outside the file, camera raw files that cannot hold
// their samples), JPEGs from libjpeg's encoder then cut, damaged, stripped to their
// header, or given thousands of scans, an interlaced PNG cut short, and HEIF boxes around
// a tile from libheif's encoder declaring huge canvases. The decoder tests read them, and
// make_hostile_images writes them as seeds of the decoder's fuzz target.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>

namespace hostileimages {

typedef std::vector<uint8_t> Bytes;

// ---- TIFF, little-endian, one directory ----

enum TiffType : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4 };

struct TiffEntry {
    uint16_t tag;
    TiffType type;
    std::vector<uint32_t> values;
};

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Header, the directory (entries in tag order), then the values that do not fit an entry.
inline Bytes tiffFile(const std::vector<TiffEntry>& entries)
{
    const uint32_t directoryEnd = 8 + 2 + uint32_t(entries.size()) * 12 + 4;
    Bytes file = {'I', 'I', 42, 0};
    put32(file, 8);
    put16(file, uint32_t(entries.size()));
    Bytes extra;
    for (const TiffEntry& e : entries) {
        Bytes value;
        for (uint32_t v : e.values)
            e.type == kByte || e.type == kAscii ? value.push_back(uint8_t(v)) : e.type == kShort ? put16(value, v) : put32(value, v);
        put16(file, e.tag);
        put16(file, e.type);
        put32(file, uint32_t(e.values.size()));
        if (value.size() <= 4) {
            value.resize(4, 0);
            file.insert(file.end(), value.begin(), value.end());
        } else {
            put32(file, directoryEnd + uint32_t(extra.size()));
            extra.insert(extra.end(), value.begin(), value.end());
        }
    }
    put32(file, 0);
    file.insert(file.end(), extra.begin(), extra.end());
    return file;
}

// 1000 x 1000, one tile of 32768 x 32768, three 64-bit float samples: 158 bytes whose
// tile would take 24 GiB.
inline Bytes tiffTileOfFloats()
{
    return tiffFile({{256, kLong, {1000}},
                     {257, kLong, {1000}},
                     {258, kShort, {64}},
                     {259, kShort, {1}},
                     {262, kShort, {2}},
                     {277, kShort, {3}},
                     {284, kShort, {1}},
                     {322, kLong, {32768}},
                     {323, kLong, {32768}},
                     {324, kLong, {0}},
                     {325, kLong, {8}},
                     {339, kShort, {3}}});
}

// 16384 x 16384 8-bit grey in one tile of 65536 x 65536 (4 GiB): 122 bytes.
inline Bytes tiffHugeTile()
{
    return tiffFile({{256, kLong, {16384}},
                     {257, kLong, {16384}},
                     {258, kShort, {8}},
                     {262, kShort, {1}},
                     {322, kLong, {65536}},
                     {323, kLong, {65536}},
                     {324, kLong, {0}},
                     {325, kLong, {4}},
                     {339, kShort, {1}}});
}

// 16384 x 16384 8-bit grey in two strips, the second missing (no bytes) or, with
// beyondEnd, placed past the end of the file: 138 bytes.
inline Bytes tiffMissingStrip(bool beyondEnd)
{
    return tiffFile({{256, kLong, {16384}},
                     {257, kLong, {16384}},
                     {258, kShort, {8}},
                     {259, kShort, {1}},
                     {262, kShort, {1}},
                     {273, kLong, {8, beyondEnd ? 1u << 30 : 8u}},
                     {277, kShort, {1}},
                     {278, kLong, {8192}},
                     {279, kLong, {8, beyondEnd ? 8u : 0u}}});
}

// 16384 x 16384 in one tile of the whole picture, RGB and ten extra samples of 8 bits:
// within the pixel limit, but the tile alone would take 3.25 GiB beside the picture.
inline Bytes tiffTileOfManySamples()
{
    return tiffFile({{256, kLong, {16384}},
                     {257, kLong, {16384}},
                     {258, kShort, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
                     {259, kShort, {1}},
                     {262, kShort, {2}},
                     {277, kShort, {13}},
                     {284, kShort, {1}},
                     {322, kLong, {16384}},
                     {323, kLong, {16384}},
                     {324, kLong, {8}},
                     {325, kLong, {8}},
                     {338, kShort, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
}

// The file of the entries (their strip offset, tag 273, given as 0) with one strip after
// all of them, where the offset points.
inline Bytes tiffWithStrip(const std::vector<TiffEntry>& entries, const Bytes& strip)
{
    Bytes file = tiffFile(entries);
    const uint32_t at = uint32_t(file.size());
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].tag == 273)
            for (size_t i = 0; i < 4; ++i)
                file[8 + 2 + e * 12 + 8 + i] = uint8_t(at >> (8 * i));
    file.insert(file.end(), strip.begin(), strip.end());
    return file;
}

// A DNG declaring a width x height mosaic of 16-bit samples in lossless-JPEG compression
// whose one strip is 4 KB of bytes that are no JPEG at all: 4,254 bytes for a
// 16384 x 16384 picture, whose samples take at least a bit each (32 MiB).
inline Bytes dngOfLosslessJpegOverGarbage(uint32_t width = 16384, uint32_t height = 16384)
{
    constexpr uint32_t kGarbage = 4096;
    const std::vector<TiffEntry> entries = {{256, kLong, {width}},
                                            {257, kLong, {height}},
                                            {258, kShort, {16}},
                                            {259, kShort, {7}},
                                            {262, kShort, {32803}},
                                            {273, kLong, {0}},
                                            {277, kShort, {1}},
                                            {278, kLong, {height}},
                                            {279, kLong, {kGarbage}},
                                            {33421, kShort, {2, 2}},
                                            {33422, kByte, {0, 1, 1, 2}},
                                            {50706, kByte, {1, 4, 0, 0}}};
    Bytes garbage(kGarbage);
    for (uint32_t i = 0; i < kGarbage; ++i)
        garbage[i] = uint8_t((i * 2654435761u) >> 24);
    return tiffWithStrip(entries, garbage);
}

// The characters of a text and its terminating NUL, as the values of an ASCII entry.
inline std::vector<uint32_t> asciiValues(const char* text)
{
    std::vector<uint32_t> values;
    for (const char* c = text; *c; ++c)
        values.push_back(uint8_t(*c));
    values.push_back(0);
    return values;
}

// A camera raw TIFF of 64 x 64 uncompressed 14-bit mosaic samples in 16-bit words, every
// one 65535: LibRaw reads it through and counts each sample beyond 14 bits as a data error.
inline Bytes rawOfSamplesBeyondTheirBits()
{
    constexpr uint32_t kSide = 64;
    const std::vector<TiffEntry> entries = {{256, kLong, {kSide}},
                                            {257, kLong, {kSide}},
                                            {258, kShort, {14}},
                                            {259, kShort, {1}},
                                            {262, kShort, {32803}},
                                            {271, kAscii, asciiValues("Lumiyo")},
                                            {273, kLong, {0}},
                                            {277, kShort, {1}},
                                            {278, kLong, {kSide}},
                                            {279, kLong, {kSide * kSide * 2}},
                                            {33421, kShort, {2, 2}},
                                            {33422, kByte, {0, 1, 1, 2}}};
    return tiffWithStrip(entries, Bytes(kSide * kSide * 2, 0xFF));
}

// ---- JPEG, through libjpeg's encoder ----

// Encodes a width x height picture of the given components (1 grey, 3 RGB) whose sample
// (x, y, k) is sample(x, y, k); progressive scans when a script is given, libjpeg's own
// progression when progressive is set, a restart marker every restartRows rows of blocks.
template <typename Sample>
Bytes encodeJpeg(int width, int height, int components, Sample sample,
                 const std::vector<jpeg_scan_info>& scans = {}, int quality = 90, int restartRows = 0,
                 bool progressive = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (!scans.empty()) {
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    } else if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * size_t(components));
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < components; ++k)
                row[size_t(x) * components + k] = uint8_t(sample(x, y, k));
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes file(out, out + outSize);
    std::free(out);
    return file;
}

// A photo-like RGB picture: smooth gradients with a fine pattern, so every block has
// detail and the compressed data spreads over the whole file. With restartRows a restart
// marker follows every so many rows of blocks, as cameras write them.
inline Bytes jpegPhoto(int width = 1200, int height = 800, int restartRows = 0, bool progressive = false)
{
    return encodeJpeg(
        width, height, 3,
        [](int x, int y, int k) {
            const int pattern = ((x * 7 + y * 13 + k * 5) * 2654435761u >> 24) & 31;
            return (x * (k + 1) / 5 + y * (3 - k) / 4 + pattern) & 255;
        },
        {}, 90, restartRows, progressive);
}

// The position of the first marker 0xFF code at or after from, or the size.
inline size_t findMarker(const Bytes& file, uint8_t code, size_t from = 2)
{
    for (size_t i = from; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code)
            return i;
    return file.size();
}

// The position of restart marker n (from 0) of the file's scan, or the size.
inline size_t restartMarker(const Bytes& file, int n)
{
    for (size_t i = findMarker(file, 0xDA); i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7 && n-- == 0)
            return i;
    return file.size();
}

// The file with byte `at` changed to `value`: a bit error on a memory card, say.
inline Bytes jpegWithByte(const Bytes& file, size_t at, uint8_t value)
{
    Bytes damaged = file;
    damaged.at(at) = value;
    return damaged;
}

// The file cut to its first `keep` bytes, with an end marker appended or not.
inline Bytes jpegCutAt(const Bytes& file, size_t keep, bool endMarker)
{
    Bytes cut(file.begin(), file.begin() + long(keep < file.size() ? keep : file.size()));
    if (endMarker) {
        cut.push_back(0xFF);
        cut.push_back(0xD9);
    }
    return cut;
}

// The file cut at the given fraction of its bytes, with an end marker appended or not.
inline Bytes jpegCut(const Bytes& file, double fraction, bool endMarker)
{
    return jpegCutAt(file, size_t(double(file.size()) * fraction), endMarker);
}

// A 640 x 480 photo with a restart marker after every row of blocks whose fifth marker
// lost a bit of its code (0xD4 read as 0x94): libjpeg skips to the next marker and
// leaves one band of blocks flat.
inline Bytes jpegBrokenRestart()
{
    const Bytes photo = jpegPhoto(640, 480, 1);
    return jpegWithByte(photo, restartMarker(photo, 4) + 1, 0x94);
}

// A grey JPEG whose frame header declares width x height, with its tables and the start
// of its scan but no compressed data at all: the scan header is followed by the end marker.
inline Bytes jpegHeaderOnly(int width = 16384, int height = 16384)
{
    Bytes small = encodeJpeg(16, 16, 1, [](int, int, int) { return 128; });
    const size_t frame = findMarker(small, 0xC0);
    small[frame + 5] = uint8_t(height >> 8);
    small[frame + 6] = uint8_t(height);
    small[frame + 7] = uint8_t(width >> 8);
    small[frame + 8] = uint8_t(width);
    const size_t scan = findMarker(small, 0xDA);
    const size_t scanHeader = size_t(small[scan + 2]) << 8 | small[scan + 3];
    Bytes file(small.begin(), small.begin() + long(scan + 2 + scanHeader));
    file.push_back(0xFF);
    file.push_back(0xD9);
    return file;
}

// A flat grey progressive JPEG of width x height whose last scan (all AC coefficients,
// first pass) is repeated until the file holds `scans` scans. Repeating a first pass at
// full precision is a valid progression, so libjpeg reads every one of them.
inline Bytes jpegManyScans(int width, int height, int scans)
{
    std::vector<jpeg_scan_info> script(2);
    script[0] = {1, {0, 0, 0, 0}, 0, 0, 0, 0};
    script[1] = {1, {0, 0, 0, 0}, 1, 63, 0, 0};
    Bytes two = encodeJpeg(width, height, 1, [](int, int, int) { return 100; }, script);
    size_t last = 0;
    for (size_t at = findMarker(two, 0xDA); at < two.size(); at = findMarker(two, 0xDA, at + 2))
        last = at;
    const size_t end = findMarker(two, 0xD9, last + 2);
    Bytes file(two.begin(), two.begin() + long(end));
    const Bytes scan(two.begin() + long(last), two.begin() + long(end));
    for (int i = 2; i < scans; ++i)
        file.insert(file.end(), scan.begin(), scan.end());
    file.push_back(0xFF);
    file.push_back(0xD9);
    return file;
}

// ---- PNG, through libpng's encoder ----

inline void appendPngBytes(png_structp png, png_bytep bytes, png_size_t n)
{
    auto* file = static_cast<Bytes*>(png_get_io_ptr(png));
    file->insert(file->end(), bytes, bytes + n);
}

inline void flushNothing(png_structp) {}

// The CRC of a PNG chunk's type and data.
inline uint32_t pngCrc(const uint8_t* bytes, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A flat interlaced 1-bit grey PNG declaring width x height whose image data is cut to its
// first `keep` compressed bytes (its first passes), then the end chunk: 8 KB for
// 16384 x 16384, whose whole data takes 33 KB.
inline Bytes pngInterlacedCut(uint32_t width = 16384, uint32_t height = 16384, size_t keep = 8000)
{
    Bytes whole;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &whole, appendPngBytes, flushNothing);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> row((width + 7) / 8, 0xAA);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Signature and header chunk, then the first image data chunk cut short.
    const size_t idat = 8 + 25;
    Bytes file(whole.begin(), whole.begin() + long(idat));
    const uint32_t length = uint32_t(keep);
    const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                             'I', 'D', 'A', 'T'};
    file.insert(file.end(), head, head + 8);
    file.insert(file.end(), whole.begin() + long(idat + 8), whole.begin() + long(idat + 8 + keep));
    const uint32_t crc = pngCrc(file.data() + idat + 4, 4 + keep);
    const uint8_t tail[16] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc),
                              0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    file.insert(file.end(), tail, tail + 16);
    return file;
}

// ---- HEIF, boxes assembled around one tile from libheif's encoder ----

inline void putBig(Bytes& b, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline Bytes isoBox(const char* type, const Bytes& body)
{
    Bytes box;
    putBig(box, 8 + body.size(), 4);
    box.insert(box.end(), type, type + 4);
    box.insert(box.end(), body.begin(), body.end());
    return box;
}

inline Bytes isoFullBox(const char* type, uint8_t version, uint32_t flags, const Bytes& body)
{
    Bytes full;
    putBig(full, uint64_t(version) << 24 | flags, 4);
    full.insert(full.end(), body.begin(), body.end());
    return isoBox(type, full);
}

inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The first box of the given type among the boxes of [at, end) of the bytes, searched
// depth first through the container boxes named; its whole bytes, or nothing.
inline Bytes findIsoBox(const Bytes& b, size_t at, size_t end, const char* type)
{
    while (at + 8 <= end) {
        const size_t size = size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
        if (size < 8 || size > end - at)
            return {};
        if (std::memcmp(b.data() + at + 4, type, 4) == 0)
            return Bytes(b.begin() + long(at), b.begin() + long(at + size));
        const bool meta = std::memcmp(b.data() + at + 4, "meta", 4) == 0;
        if (meta || std::memcmp(b.data() + at + 4, "iprp", 4) == 0 || std::memcmp(b.data() + at + 4, "ipco", 4) == 0) {
            Bytes inside = findIsoBox(b, at + (meta ? 12 : 8), at + size, type);
            if (!inside.empty())
                return inside;
        }
        at += size;
    }
    return {};
}

// A 64 x 64 mid-grey HEVC picture from libheif's encoder: its decoder configuration box
// (hvcC) and its coded data (the whole media data of a file of one picture).
struct HevcTile {
    Bytes configuration;
    Bytes data;
};

inline heif_error appendHeifBytes(heif_context*, const void* data, size_t size, void* userdata)
{
    auto* file = static_cast<Bytes*>(userdata);
    file->insert(file->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

inline HevcTile hevcTile()
{
    HevcTile tile;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    Bytes file;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(64, 64, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, 64, 64, 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < 64; ++y)
            std::memset(plane + y * stride, 128, 64 * 3);
        // On this thread alone: the memory of an encoder's pool of threads stays with the
        // process, and the children a test forks after it would count it as theirs.
        heif_encoder_set_parameter(encoder, "x265:pools", "none");
        heif_encoder_set_parameter(encoder, "x265:frame-threads", "1");
        heif_writer writer = {1, appendHeifBytes};
        if (heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok)
            heif_context_write(ctx, &writer, &file);
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(ctx);
    tile.configuration = findIsoBox(file, 0, file.size(), "hvcC");
    const Bytes media = findIsoBox(file, 0, file.size(), "mdat");
    if (media.size() > 8)
        tile.data.assign(media.begin() + 8, media.end());
    return tile;
}

// A HEIF whose primary item (1) is a derived picture of the given type ("grid" or "iovl")
// over one 64 x 64 tile (item 2), its declared size (ispe) 64 x 64. The derived item's
// payload lies in the media data in the pieces given, one extent each, after the tile;
// between the pieces lie the bytes of `between`.
inline Bytes heifDerived(const char* type, const std::vector<Bytes>& pieces, const Bytes& between = {})
{
    const HevcTile tile = hevcTile();
    if (tile.configuration.empty() || tile.data.empty())
        return {};
    const Bytes ftyp = isoBox("ftyp", joined({Bytes{'h', 'e', 'i', 'c', 0, 0, 0, 0}, Bytes{'m', 'i', 'f', '1'},
                                               Bytes{'h', 'e', 'i', 'c'}}));
    const Bytes hdlr = isoFullBox("hdlr", 0, 0, joined({Bytes(4, 0), Bytes{'p', 'i', 'c', 't'}, Bytes(13, 0)}));
    const Bytes pitm = isoFullBox("pitm", 0, 0, Bytes{0, 1});
    const auto infe = [](uint16_t id, const char* itemType) {
        Bytes body;
        putBig(body, id, 2);
        putBig(body, 0, 2);
        body.insert(body.end(), itemType, itemType + 4);
        body.push_back(0);
        return isoFullBox("infe", 2, 0, body);
    };
    const Bytes iinf = isoFullBox("iinf", 0, 0, joined({Bytes{0, 2}, infe(1, type), infe(2, "hvc1")}));
    const Bytes iref = isoFullBox("iref", 0, 0, isoBox("dimg", Bytes{0, 1, 0, 1, 0, 2}));
    const Bytes ispe = isoFullBox("ispe", 0, 0, Bytes{0, 0, 0, 64, 0, 0, 0, 64});
    // Properties 1 (hvcC) and 2 (ispe): the tile takes both, the derived item its size.
    const Bytes ipma = isoFullBox("ipma", 0, 0, Bytes{0, 0, 0, 2, 0, 1, 1, 0x82, 0, 2, 2, 0x81, 0x82});
    const Bytes iprp = isoBox("iprp", joined({isoBox("ipco", joined({tile.configuration, ispe})), ipma}));
    // The locations: 4-byte offsets and lengths, version 0; the offsets are filled in
    // once the size of everything before the media data is known.
    const auto iloc = [&](uint64_t mediaStart) {
        Bytes body = {0x44, 0x00, 0, 2};
        putBig(body, 1, 2);
        putBig(body, 0, 2);
        putBig(body, pieces.size(), 2);
        uint64_t at = mediaStart + tile.data.size();
        for (size_t i = 0; i < pieces.size(); ++i) {
            putBig(body, at, 4);
            putBig(body, pieces[i].size(), 4);
            at += pieces[i].size() + between.size();
        }
        putBig(body, 2, 2);
        putBig(body, 0, 2);
        putBig(body, 1, 2);
        putBig(body, mediaStart, 4);
        putBig(body, tile.data.size(), 4);
        return isoFullBox("iloc", 0, 0, body);
    };
    const auto meta = [&](uint64_t mediaStart) {
        return isoFullBox("meta", 0, 0, joined({hdlr, pitm, iloc(mediaStart), iinf, iref, iprp}));
    };
    const uint64_t mediaStart = ftyp.size() + meta(0).size() + 8;
    Bytes media = tile.data;
    for (const Bytes& piece : pieces) {
        media.insert(media.end(), piece.begin(), piece.end());
        media.insert(media.end(), between.begin(), between.end());
    }
    return joined({ftyp, meta(mediaStart), isoBox("mdat", media)});
}

// An image grid of one tile whose payload comes in two extents: the first holds only its
// version and flags, the second the rows, the columns and an output of width x height.
// The bytes right after the first extent read as a grid of a 64 x 64 output.
inline Bytes heifGridInTwoExtents(uint16_t width = 60000, uint16_t height = 60000)
{
    return heifDerived("grid",
                       {Bytes{0, 0}, Bytes{0, 0, uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8),
                                           uint8_t(height)}},
                       Bytes{0, 0, 0, 64, 0, 64});
}

// An overlay of one tile at (0, 0) on a canvas of width x height filled with black.
inline Bytes heifOverlay(uint16_t width = 60000, uint16_t height = 60000)
{
    return heifDerived("iovl", {Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, uint8_t(width >> 8), uint8_t(width),
                                      uint8_t(height >> 8), uint8_t(height), 0, 0, 0, 0}});
}

// Every crafted file of this header, by the name its seed file takes.
inline std::vector<std::pair<std::string, Bytes>> allCraftedFiles()
{
    const Bytes photo = jpegPhoto(320, 240);
    return {{"tile_of_floats.tif", tiffTileOfFloats()},
            {"huge_tile.tif", tiffHugeTile()},
            {"tile_of_many_samples.tif", tiffTileOfManySamples()},
            {"missing_strip.tif", tiffMissingStrip(false)},
            {"strip_beyond_end.tif", tiffMissingStrip(true)},
            {"header_only.jpg", jpegHeaderOnly()},
            {"cut_with_end_marker.jpg", jpegCut(photo, 0.6, true)},
            {"cut.jpg", jpegCut(photo, 0.6, false)},
            {"broken_restart.jpg", jpegBrokenRestart()},
            {"lossless_jpeg_over_garbage.dng", dngOfLosslessJpegOverGarbage()},
            {"samples_beyond_their_bits.tif", rawOfSamplesBeyondTheirBits()},
            {"grid_in_two_extents.heic", heifGridInTwoExtents()},
            {"overlay_too_large.heic", heifOverlay()},
            {"many_scans.jpg", jpegManyScans(256, 256, 1000)},
            {"many_scans_over_a_large_picture.jpg", jpegManyScans(16384, 16384, 200)},
            {"interlaced_cut.png", pngInterlacedCut()}};
}

} // namespace hostileimages
