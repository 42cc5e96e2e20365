#pragma once
// Small pictures carrying hostile metadata, made in memory: a JPEG with many ICC segments
// that never complete, a PNG with many iCCP chunks that each inflate to megabytes, and a
// PNG and a TIFF with a huge XMP packet. The property and decoder tests read them, and
// make_hostile_images writes their small forms as fuzzer seeds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "tests/support/HostileImages.h"

namespace hostilemetadata {

using hostileimages::Bytes;

// A flat 64 x 64 JPEG.
inline Bytes smallJpeg(int side = 64)
{
    return hostileimages::encodeJpeg(side, side, 3, [](int x, int y, int k) { return (x * 3 + y * 5 + k * 40) & 255; });
}

// The JPEG with `segments` APP2 ICC segments of `chunkBytes` profile bytes each, all
// numbered "chunk 1 of 2", right after its start marker: no profile ever completes.
inline Bytes jpegWithIncompleteIcc(int segments, size_t chunkBytes = 65519)
{
    const Bytes picture = smallJpeg();
    Bytes file(picture.begin(), picture.begin() + 2);
    const size_t length = 2 + 14 + chunkBytes;
    Bytes segment = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
    const char tag[] = "ICC_PROFILE";
    segment.insert(segment.end(), tag, tag + sizeof tag); // with its NUL
    segment.push_back(1);
    segment.push_back(2);
    segment.resize(segment.size() + chunkBytes, 0x5A);
    for (int i = 0; i < segments; ++i)
        file.insert(file.end(), segment.begin(), segment.end());
    file.insert(file.end(), picture.begin() + 2, picture.end());
    return file;
}

// ---- PNG ----

inline void putBig32(Bytes& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

// A PNG chunk: length, type, data, CRC.
inline Bytes pngChunk(const char* type, const Bytes& data)
{
    Bytes chunk;
    putBig32(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    putBig32(chunk, hostileimages::pngCrc(chunk.data() + 4, data.size() + 4));
    return chunk;
}

inline Bytes deflated(const Bytes& in)
{
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// An 8 x 8 RGB PNG with the given chunks between its header and its image data.
inline Bytes pngWith(const std::vector<Bytes>& chunks)
{
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, 8);
    putBig32(header, 8);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    const Bytes ihdr = pngChunk("IHDR", header);
    file.insert(file.end(), ihdr.begin(), ihdr.end());
    for (const Bytes& c : chunks)
        file.insert(file.end(), c.begin(), c.end());
    Bytes rows;
    for (int y = 0; y < 8; ++y) {
        rows.push_back(0);
        for (int x = 0; x < 8 * 3; ++x)
            rows.push_back(uint8_t(x * 10 + y));
    }
    const Bytes idat = pngChunk("IDAT", deflated(rows));
    const Bytes iend = pngChunk("IEND", {});
    file.insert(file.end(), idat.begin(), idat.end());
    file.insert(file.end(), iend.begin(), iend.end());
    return file;
}

// An RGB display profile of `bytes` bytes with a well-formed header and no tags, as
// libpng checks a profile before it keeps it.
inline Bytes emptyRgbProfile(size_t bytes)
{
    Bytes p(bytes, 0);
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put(0, uint32_t(bytes));
    put(8, 0x02100000);
    std::copy_n("mntrRGB XYZ ", 12, p.begin() + 12);
    std::copy_n("acsp", 4, p.begin() + 36);
    put(68, 0x0000F6D6); // the D50 illuminant
    put(72, 0x00010000);
    put(76, 0x0000D32D);
    return p;
}

// The PNG with `chunks` iCCP chunks, each a profile of `profileBytes` deflated.
inline Bytes pngWithManyIccp(int chunks, size_t profileBytes = size_t(16) << 20)
{
    Bytes data = {'i', 'c', 'c', 0, 0};
    const Bytes packed = deflated(emptyRgbProfile(profileBytes));
    data.insert(data.end(), packed.begin(), packed.end());
    return pngWith(std::vector<Bytes>(size_t(chunks), pngChunk("iCCP", data)));
}

// An XMP packet of about `bytes` bytes: one description with that many keywords.
inline std::string xmpPacket(size_t bytes)
{
    std::string x = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                    "<dc:subject><rdf:Bag>";
    x.reserve(bytes + 200);
    for (unsigned i = 0; x.size() < bytes; ++i)
        x += "<rdf:li>k" + std::to_string(i) + "</rdf:li>";
    x += "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return x;
}

// The PNG with an uncompressed international text chunk holding the packet.
inline Bytes pngWithXmp(size_t bytes)
{
    const char key[] = "XML:com.adobe.xmp";
    Bytes data(key, key + sizeof key); // with its NUL
    data.insert(data.end(), {0, 0, 0, 0}); // not compressed, no language, no translated key
    const std::string packet = xmpPacket(bytes);
    data.insert(data.end(), packet.begin(), packet.end());
    return pngWith({pngChunk("iTXt", data)});
}

// ---- TIFF ----

// An 8 x 8 8-bit RGB TIFF, one uncompressed strip, whose directory also holds the XMP
// packet (tag 700, bytes).
inline Bytes tiffWithXmp(size_t bytes)
{
    using hostileimages::put16;
    using hostileimages::put32;
    const std::string packet = xmpPacket(bytes);
    const uint32_t entries = 10;
    const uint32_t pixelsAt = 8 + 2 + entries * 12 + 4;
    const uint32_t bitsAt = pixelsAt + 8 * 8 * 3;
    const uint32_t xmpAt = bitsAt + 6;
    Bytes file = {'I', 'I', 42, 0};
    put32(file, 8);
    put16(file, entries);
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(file, tag);
        put16(file, type);
        put32(file, count);
        put32(file, value);
    };
    entry(256, 3, 1, 8);
    entry(257, 3, 1, 8);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixelsAt);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, 8);
    entry(279, 4, 1, 8 * 8 * 3);
    entry(700, 1, uint32_t(packet.size()), xmpAt);
    put32(file, 0);
    for (int i = 0; i < 8 * 8 * 3; ++i)
        file.push_back(uint8_t(i));
    for (int i = 0; i < 3; ++i)
        put16(file, 8);
    file.insert(file.end(), packet.begin(), packet.end());
    return file;
}

// Writes the bytes into the file at path; false when it cannot.
inline bool writeBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The processor seconds this process has taken so far, which a busy machine does not stretch.
inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The small forms, by the name their seed file takes.
inline std::vector<std::pair<std::string, Bytes>> allCraftedFiles()
{
    return {{"incomplete_icc.jpg", jpegWithIncompleteIcc(20, 4000)},
            {"many_iccp.png", pngWithManyIccp(20, 1 << 16)},
            {"xmp.png", pngWithXmp(20000)},
            {"xmp.tif", tiffWithXmp(20000)}};
}

} // namespace hostilemetadata
