#pragma once
// The imaging layer: still pictures decoded by content (JPEG, PNG, TIFF, HEIF, camera
// raw) into 16-bit RGBA with their colour profile and photo properties, and encoded as
// JPEG, PNG or TIFF. Backed by libjpeg-turbo, libpng, libtiff, libheif and LibRaw.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PhotoProperties.h"

namespace platform {

// The largest picture the decoders open, in pixels: its 16-bit RGBA buffer takes 8 bytes
// a pixel, so this keeps one decode under 2 GiB.
constexpr uint64_t kMaxDecodedPixels = uint64_t(1) << 28;
// The largest file read into memory for decoding.
constexpr uint64_t kMaxImageFileBytes = uint64_t(1) << 30;

// The pixel layout the file stores, as the callers' bit-depth tables tell them apart.
enum class SourcePixelFormat {
    Unknown,
    Gray,     // 1 to 8 bits of grey (with or without alpha)
    Gray16,   // 16-bit grey (with or without alpha)
    Indexed8, // up to 8-bit palette indices
    Rgb24,
    Rgba32,
    Rgb48,
    Rgba64,
    Float,    // floating-point samples
    Other,    // anything else (CMYK, 32-bit integers, ...)
};

// Frees a pixel buffer of the decoders.
struct PixelBufferFree {
    void operator()(uint16_t* p) const;
};
typedef std::unique_ptr<uint16_t[], PixelBufferFree> PixelBuffer;

// Frees an 8-bit pixel buffer of the decoders.
struct BytePixelBufferFree {
    void operator()(uint8_t* p) const;
};
typedef std::unique_ptr<uint8_t[], BytePixelBufferFree> BytePixelBuffer;

// A buffer of n 16-bit samples, left uninitialised; large ones are laid out so the system
// can back them with huge pages (a photo's buffer then costs a few hundred page faults
// instead of tens of thousands). Throws std::bad_alloc.
PixelBuffer allocatePixelBuffer(size_t samples);
// The same for n 8-bit samples.
BytePixelBuffer allocateBytePixelBuffer(size_t samples);

// Frame 0 of a picture.
struct DecodedImage {
    int width = 0;
    int height = 0;
    // width x height x 4 samples R, G, B, A, rows from the top, native byte order (left
    // uninitialised by the allocation: every decoder writes each sample).
    PixelBuffer rgba;
    // Instead of rgba, when the caller takes 8-bit samples and the format holds no more
    // (JPEG): width x height x 3 samples R, G, B, rows from the top, every pixel opaque;
    // grey repeated into the three, CMYK converted as into rgba.
    BytePixelBuffer rgb;
    SourcePixelFormat sourceFormat = SourcePixelFormat::Unknown;
    // The first embedded ICC profile, empty when none.
    std::vector<uint8_t> iccProfile;
    // The EXIF colour space tag (1 sRGB, 2 Adobe RGB, other values as stored), 0 when none.
    int exifColorSpace = 0;
    // The EXIF orientation (1..8) still to be applied; 0 when there is none or the
    // decoder already turned the pixels (HEIF rotation and mirror, camera raw).
    int orientation = 0;
    // The photo's properties; null when its format carries none that could be read.
    std::unique_ptr<PhotoPropertyReader> properties;
};

enum class DecodeStatus {
    Ok,
    NoDecoder, // missing or unreadable file, or content no decoder knows
    Failed,    // the content is of a known kind but does not decode (damaged, cut)
    TooLarge,  // beyond the pixel limit or the memory budget (pictureSizeAllowed)
};

enum class EncodeContainer { Jpeg, Png, Tiff };

struct EncodeRequest {
    EncodeContainer container = EncodeContainer::Jpeg;
    int width = 0;
    int height = 0;
    int channels = 3; // 3 RGB or 4 RGBA; JPEG takes the first three
    int bits = 8;     // 8 or 16; JPEG always writes 8 (the high byte of 16-bit samples)
    // width x height x channels samples, rows from the top: bytes for 8 bits, native
    // 16-bit words for 16.
    const void* pixels = nullptr;
    float quality = 0.9f;              // JPEG only, 0..1
    std::vector<uint8_t> iccProfile;   // embedded when not empty
    const PhotoPropertyWriter* properties = nullptr; // merged in when given and not empty
};

// The decoder and encoder factory. It holds no state: one may be made for every call.
class ImagingFactory {
public:
    // Decodes the file at path by its content. Only a regular file is opened. With
    // eightBits a picture of 8-bit samples may come back in rgb instead of rgba, with the
    // same values (each 16-bit sample is the 8-bit one x 257).
    DecodeStatus decodeFile(const std::string& path, DecodedImage& image, bool eightBits = false) const;
    DecodeStatus decodeBytes(const uint8_t* data, size_t size, DecodedImage& image, bool eightBits = false) const;

    // Encodes the request into a complete file in memory; false when an encoder refused
    // it (the bytes are then undefined).
    bool encode(const EncodeRequest& request, std::vector<uint8_t>& file) const;
};

// Tests and fuzzers only: lowers the decoding limit below kMaxDecodedPixels (0 restores it).
void setDecodedPixelLimitForTesting(uint64_t pixels);
// The limit in force.
uint64_t decodedPixelLimit();

// The bytes a picture's working image takes a pixel: four float samples.
constexpr uint64_t kWorkingImageBytesPerPixel = 16;
// The memory a picture's working image may take: a quarter of the machine's physical memory.
uint64_t pictureMemoryBudget();
// Tests only: replaces the budget (0 restores the machine's).
void setPictureMemoryBudgetForTesting(uint64_t bytes);
// Whether a width x height picture may be opened: both above 0 and within int32, within
// the pixel limit, and its working image within the memory budget (less what the calling
// thread's PictureMemoryHeld says is taken already).
bool pictureSizeAllowed(uint64_t width, uint64_t height);

// While it lives, the pictures the calling thread opens must fit the memory budget beside
// `bytes` held elsewhere (in place of what an outer one said): a photo read ahead of its
// turn while another is worked on.
class PictureMemoryHeld {
public:
    explicit PictureMemoryHeld(uint64_t bytes);
    ~PictureMemoryHeld();
    PictureMemoryHeld(const PictureMemoryHeld&) = delete;
    PictureMemoryHeld& operator=(const PictureMemoryHeld&) = delete;

private:
    uint64_t previous_;
};

} // namespace platform
