/*
 * Appends length-prefixed records to a growing string, with each length checked against 32 bits
 * before it is written.
 */
#include "resources/presets/PresetArchive.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace presets {

namespace {

void appendLength(std::string& out, size_t length)
{
    if (length > std::numeric_limits<uint32_t>::max())
        throw std::length_error("an archive record is longer than its length field holds");
    const uint32_t n = uint32_t(length);
    // The lowest byte goes first: a length of 300 (0x12C) becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out += char((n >> shift) & 0xFFu);
}

} // namespace

void appendFileRecord(std::string& archive, const std::string& name, const std::string& data)
{
    archive += "FILE";
    appendLength(archive, name.size());
    archive += name;
    appendLength(archive, data.size());
    archive += data;
}

} // namespace presets
