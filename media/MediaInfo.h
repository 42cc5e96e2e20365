#pragma once
// Per-file media information that travels by value from loading to viewing and saving.

#include <cstdint>
#include <vector>

// The fields the output render fills; the media code adds the rest of the record here.
struct MediaInfo {
    std::vector<uint8_t> iccProfile; // ICC profile bytes, empty when none
    int32_t profileKind = 0;         // DMColorManager::ProfileKind (3 = sRGB)
    int32_t bitsPerSample = 8;       // 8, 16 or 32; on saving, above 8 means 16-bit output
};
