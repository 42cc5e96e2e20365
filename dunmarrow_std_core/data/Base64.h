// Base64 decoding of the built-in binary constants (ICC profiles, textures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends the decoded bytes of `text` to `out`. Reading stops at "=" and at the first
// character outside the base64 alphabet; the latter answers false (bytes so far are kept).
bool base64Decode(const std::string& text, std::vector<uint8_t>& out);
