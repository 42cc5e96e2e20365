#pragma once
// The installed font list: one record per face of every TrueType, TrueType-collection
// and OpenType file in the system and user font folders.

#include <cstdint>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

struct InstalledFont {
    DMString family;
    DMString style;
    DMString path;          // folder + "/" + file name
    int32_t faceIndex = 0;  // the face's index within its file (0 unless a collection)

    // Ordered by (family, style, path), byte-wise; the face index breaks remaining ties.
    bool operator<(const InstalledFont& other) const;
    bool operator==(const InstalledFont& other) const;
};

// Scans the system font folders and then the user's font folders again on every call;
// the records come back sorted.
std::vector<InstalledFont> installedFonts();
// The same scan over the given folders, in order.
std::vector<InstalledFont> installedFontsIn(const std::vector<DMString>& folders);
