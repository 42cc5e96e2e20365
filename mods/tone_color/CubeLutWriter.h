#pragma once
// Writer of ".cube" 3-D look-up-table files sampled from a compound of mods.

#include "dunmarrow_std_core/data/GrowString.h"

class ImageModCompound;

// Renders the compound on an N x N x N lattice of colours, one blue plane at a time, and
// writes it as a 3-D table (CRLF line ends, six decimals, values not clamped). The file is
// written beside the target and renamed over it, so a failed write leaves an existing
// file intact. False when N is below 2 (the lattice step 1 / (N - 1) needs two points),
// when N is above the readable 3-D size, or when the file cannot be written.
bool writeCubeLut(ImageModCompound& compound, const GrowString& path, int size);
