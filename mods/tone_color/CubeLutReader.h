#pragma once
// Reader of ".cube" look-up-table files into a Cube LUT mod.

#include "dunmarrow_std_core/data/GrowString.h"

class ImageModLUT3D;

// Largest table sizes accepted: no real LUT uses more, and a declared size decides how much
// memory the tables take.
constexpr int kCubeLutMax3DSize = 256;
constexpr int kCubeLutMax1DSize = 65536;

// Reads the file and, when its table is complete and well formed, hands the tables to the
// mod (ImageModLUT3D::storeTables) and answers true. An empty path, a path that is not a
// regular file, an unreadable file, a missing, conflicting or too large size, a data row
// that is not three finite numbers, a data or keyword line over 4 KiB, or a table with too
// few or too many rows answer false and leave the mod as it was. Comment and title lines
// may be of any length; table values beyond +-1e6 are kept at that limit.
bool parseCubeLut(const GrowString& path, ImageModLUT3D* mod);
