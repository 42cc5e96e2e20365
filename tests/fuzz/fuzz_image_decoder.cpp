// Fuzz target: the imaging layer's decoder on arbitrary bytes (every format, chosen by
// content), with a small pixel limit so a forged size cannot exhaust memory; what decodes
// must be consistent, and goes through the free and class loaders' conversions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ImagingFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    platform::setDecodedPixelLimitForTesting(uint64_t(1) << 22);
    platform::ImagingFactory factory;
    platform::DecodedImage image;
    const platform::DecodeStatus status = factory.decodeBytes(data, size, image);
    if (status != platform::DecodeStatus::Ok)
        return 0;
    if (image.width <= 0 || image.height <= 0 || !image.rgba ||
        uint64_t(image.width) * uint64_t(image.height) > (uint64_t(1) << 22) || image.orientation < 0 ||
        image.orientation > 8)
        __builtin_trap();
    // Touch every sample: a short buffer shows up under AddressSanitizer.
    uint64_t sum = 0;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height) * 4; i < n; ++i)
        sum += image.rgba[i];
    if (image.properties) {
        platform::PropertyValue v;
        image.properties->get("System.Photo.CameraModel", v);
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
