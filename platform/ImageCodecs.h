#pragma once
// Inside the imaging layer: one decoder and encoder per library, and the size checks
// they share. Each decoder fills width, height, rgba, sourceFormat and iccProfile (and
// properties when its library hands out the EXIF block itself).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ImagingFactory.h"

namespace platform {
namespace codecs {

// Whether a width x height picture may be decoded (pictureSizeAllowed).
bool sizeAllowed(uint64_t width, uint64_t height);
// Sizes the image's buffer; TooLarge past the limit, Failed when memory runs out.
DecodeStatus allocateRgba(DecodedImage& image, uint64_t width, uint64_t height);
// The same for its 8-bit RGB buffer.
DecodeStatus allocateRgb(DecodedImage& image, uint64_t width, uint64_t height);

// With eightBits the samples go to image.rgb, else to image.rgba.
DecodeStatus decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, bool eightBits = false);
DecodeStatus decodePng(const uint8_t* data, size_t size, DecodedImage& image);
DecodeStatus decodeTiff(const uint8_t* data, size_t size, DecodedImage& image);
DecodeStatus decodeHeif(const uint8_t* data, size_t size, DecodedImage& image);
// NoDecoder when LibRaw does not take the content for a camera raw file.
DecodeStatus decodeRaw(const uint8_t* data, size_t size, DecodedImage& image);
bool isHeif(const uint8_t* data, size_t size);

bool encodeJpeg(const EncodeRequest& request, std::vector<uint8_t>& file);
bool encodePng(const EncodeRequest& request, std::vector<uint8_t>& file);
bool encodeTiff(const EncodeRequest& request, std::vector<uint8_t>& file);

// Sample k of pixel x of row y of the request, widened to 16 bits (8-bit v gives v x 257).
inline uint16_t requestSample16(const EncodeRequest& r, int x, int y, int k)
{
    const size_t i = (size_t(y) * size_t(r.width) + size_t(x)) * size_t(r.channels) + size_t(k);
    return r.bits == 16 ? static_cast<const uint16_t*>(r.pixels)[i]
                        : uint16_t(static_cast<const uint8_t*>(r.pixels)[i] * 257);
}

} // namespace codecs
} // namespace platform
