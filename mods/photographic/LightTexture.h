#pragma once
// The built-in light texture of Bokeh Lights and Lens Flare (a soft seven-bladed aperture
// in the red channel of a 1000 x 1000 picture), its two caches, and the hash every random
// decision of the two effects comes from.

#include <cstdint>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

// The base64 text of the texture's PNG file in three pieces (LightTextureData.cpp, made by
// scripts/make_light_texture.py).
extern const char* const lightTexturePieces[3];

// The three pieces joined.
DMString lightTextureBase64();

// Decodes the base64 PNG text into a 3-channel image; false (the image left alone) when
// the text does not hold a readable picture.
bool decodeLightTexture(const DMString& base64, ByteImage& image);

// Each effect's own cache: the texture, decoded on the first call under the effect's lock
// and never changed afterwards (read without the lock). When decoding fails the cache holds
// a 10 x 10 red square.
const ByteImage& bokehLightTexture();
const ByteImage& lensFlareLightTexture();

// The integer hash of a seed: 0 .. 2^31 - 1, the same on every machine and thread.
int32_t placementHash(int32_t seed);
