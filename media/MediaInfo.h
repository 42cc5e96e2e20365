#pragma once
// Per-file media information that travels by value from loading to viewing and saving,
// with the list of the photo's properties and the helpers that build its texts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "platform/PropertyValue.h"

// One photo property: its value as the property layer read it (empty when the photo
// has none under that name) and its name.
struct MetadataEntry {
    platform::PropertyValue value;
    DMString name;
};

typedef std::vector<MetadataEntry> MetadataList;

struct MediaInfo {
    // The file's properties, one entry per name of fullPropertyNameList; null when none
    // were read. Copies of a record share one list (it is read, never changed, once
    // made); it lives while any record holds it.
    std::shared_ptr<const MetadataList> propertyList;
    DMString profileDescription;     // the loader leaves it empty
    std::vector<uint8_t> iccProfile; // ICC profile bytes, empty when none
    int32_t profileKind = 0;         // DMColorManager::ProfileKind (3 = sRGB)
    int32_t bitsPerSample = 8;       // 8, 16 or 32; on saving, above 8 means 16-bit output
    uint32_t exposureNumerator = 0;
    uint32_t exposureDenominator = 1;
    float fNumber = 0.0f;
    DMString dateTaken; // "YYYY/MM/DD HH:MM:SS", local time
    DMString camera;    // manufacturer and model separated by a blank
    DMString location;  // latitude, its reference, longitude, its reference
};

// Drops this record's hold on its property list and clears the pointer; other records
// that share the list keep it. Nothing happens for a record without a list.
void freeMetadataList(MediaInfo& info);

// The 137 property names the free loader reads and the saver writes back, in order.
std::vector<const char*> fullPropertyNameList();

// Prepends "0" until the text is at least width characters long.
DMString padWithZeros(DMString text, int width);

// Six decimals, then trailing zeros and a trailing "." dropped: 48.8582222 gives
// "48.858222", 2.8 "2.8", 3.0 "3". The decimal point is "." in every locale.
DMString numberText(double value);

// Text of the system's own strings as UTF-8. Text here is UTF-8 already: the bytes are
// copied (byteCount 0 or less: up to the terminating NUL).
std::string toUtf8(const char* text, int byteCount = 0);
