#pragma once
// Test helpers: the bundled Vera fonts' folder and a TrueType collection built from
// single-face font files.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The folder of the Bitstream Vera fonts the set-up scripts install.
inline const std::string& veraFolder()
{
    static const std::string folder = "/usr/share/fonts/truetype/ttf-bitstream-vera/";
    return folder;
}

namespace fontfiles {

inline uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16)
        | (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

inline void putBe32(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

} // namespace fontfiles

// A TrueType collection of whole single-face files, in order: each file's tables stay
// where they were, moved by the file's offset in the collection.
inline std::string makeCollection(const std::vector<std::string>& fonts)
{
    using fontfiles::be32;
    using fontfiles::putBe32;
    const uint32_t n = uint32_t(fonts.size());
    std::string out(12 + 4 * n, '\0');
    out.replace(0, 4, "ttcf");
    putBe32(out, 4, 0x00010000);
    putBe32(out, 8, n);
    for (uint32_t i = 0; i < n; ++i) {
        while (out.size() % 4)
            out += '\0';
        const uint32_t base = uint32_t(out.size());
        putBe32(out, 12 + 4 * i, base);
        std::string font = fonts[i];
        const unsigned tables = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
        for (unsigned t = 0; t < tables; ++t) {
            const size_t rec = 12 + 16 * t + 8;
            putBe32(font, rec, be32(font, rec) + base);
        }
        out += font;
    }
    return out;
}

} // namespace testsupport
