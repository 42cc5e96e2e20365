// Fuzz target: the imaging layer's decoder on arbitrary bytes (every format, chosen by
// content); what decodes must be consistent, and is encoded again. By default a small
// pixel limit keeps a forged size from exhausting memory; with LUMIYO_FUZZ_REAL_PIXEL_LIMIT
// set the decoders keep the program's own limit, so the run reaches the oversized pictures
// and decompression bombs, and libFuzzer's RSS cap tells whether a refusal stays small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ImagingFactory.h"

namespace {

// Past this many pixels only the first and last sample of each row are read back.
constexpr uint64_t kTouchAllPixels = uint64_t(1) << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool realLimit = std::getenv("LUMIYO_FUZZ_REAL_PIXEL_LIMIT") != nullptr;
    if (size > 1024 * 1024)
        return 0;
    if (!realLimit)
        platform::setDecodedPixelLimitForTesting(uint64_t(1) << 22);
    platform::ImagingFactory factory;
    platform::DecodedImage image;
    const platform::DecodeStatus status = factory.decodeBytes(data, size, image);
    if (status != platform::DecodeStatus::Ok)
        return 0;
    const uint64_t pixelCount = uint64_t(image.width) * uint64_t(image.height);
    if (image.width <= 0 || image.height <= 0 || !image.rgba || pixelCount > platform::decodedPixelLimit() ||
        image.orientation < 0 || image.orientation > 8)
        __builtin_trap();
    // Touch the samples: a short buffer shows up under AddressSanitizer.
    uint64_t sum = 0;
    const size_t rowSamples = size_t(image.width) * 4;
    for (size_t y = 0; y < size_t(image.height); ++y) {
        const uint16_t* row = image.rgba.get() + y * rowSamples;
        if (pixelCount <= kTouchAllPixels) {
            for (size_t i = 0; i < rowSamples; ++i)
                sum += row[i];
        } else {
            sum += row[0] + row[rowSamples - 1];
        }
    }
    if (image.properties) {
        platform::PropertyValue v;
        image.properties->get("System.Photo.CameraModel", v);
    }
    // Asked for 8-bit samples, a decoder that gives them gives the same values.
    platform::DecodedImage bytes;
    if (factory.decodeBytes(data, size, bytes, true) != platform::DecodeStatus::Ok)
        __builtin_trap();
    if (bytes.rgb) {
        if (bytes.rgba || bytes.width != image.width || bytes.height != image.height)
            __builtin_trap();
        const size_t pixels = pixelCount <= kTouchAllPixels ? size_t(pixelCount) : size_t(image.width);
        for (size_t i = 0; i < pixels; ++i)
            for (size_t k = 0; k < 3; ++k)
                if (bytes.rgb[i * 3 + k] * 257 != image.rgba[i * 4 + k] || image.rgba[i * 4 + 3] != 65535)
                    __builtin_trap();
    }
    // Re-encode what decoded, as a small PNG and JPEG.
    const int w = image.width < 64 ? image.width : 64;
    const int h = image.height < 64 ? image.height : 64;
    std::vector<uint16_t> pixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                pixels[(size_t(y) * w + x) * 4 + k] = image.rgba[(size_t(y) * image.width + x) * 4 + k];
    platform::EncodeRequest request;
    request.width = w;
    request.height = h;
    request.channels = 4;
    request.bits = 16;
    request.pixels = pixels.data();
    request.iccProfile = image.iccProfile;
    std::vector<uint8_t> file;
    for (platform::EncodeContainer c : {platform::EncodeContainer::Png, platform::EncodeContainer::Jpeg,
                                        platform::EncodeContainer::Tiff}) {
        request.container = c;
        factory.encode(request, file);
    }
    return sum == 1 ? 1 : 0;
}
