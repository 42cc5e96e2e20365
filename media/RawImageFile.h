#pragma once
// The program's own uncompressed picture file (".lyi"): the tag "RGBA8XXXXXXX", the
// width and height as little-endian 32-bit numbers, then 8-bit R, G, B, A pixels, rows
// from the top.

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class IntImage;

// Reads the file into the image: an IntImage becomes 8-bit RGBA, a ByteImage or
// FloatImage keeps its channel count (floats take the byte values, unscaled). False,
// with the image as it was, for a missing file, a wrong tag, a zero size or a file
// shorter than its header says.
bool readRawImage(const DMString& path, IntImage& image);
bool readRawImage(const GrowString& path, ByteImage& image);
bool readRawImage(const GrowString& path, FloatImage& image);

// Writes the image as 8-bit RGBA (16-bit samples by their high byte, grey into all three
// colours, a missing alpha 255, floats clamped to 0..255 and truncated). The file is
// replaced only once every byte was written: false, with any old file kept, on an
// error or for an empty image.
bool writeRawImage(const DMString& path, const IntImage& image);
bool writeRawImage(const GrowString& path, const ByteImage& image);
bool writeRawImage(const GrowString& path, const FloatImage& image);
