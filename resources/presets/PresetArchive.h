#pragma once
// Packing of filter archive records: "FILE", the name's length, the name, the data's
// length and the data, lengths as unsigned 32-bit little-endian numbers.

#include <string>

namespace presets {

// Appends one "FILE" record; throws std::length_error for a name or data beyond 4 GiB.
void appendFileRecord(std::string& archive, const std::string& name, const std::string& data);

} // namespace presets
