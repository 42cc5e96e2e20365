// Camera raw files through LibRaw: demosaiced with the camera's white balance into 16-bit
// sRGB, already turned upright by LibRaw (so the EXIF orientation is not applied again).
// LibRaw reports its errors by return code, and damage it reads past by a count of data
// errors: either refuses the file. Its console messages are silenced.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <libraw/libraw.h>

#include "platform/ImageCodecs.h"

namespace platform {
namespace codecs {

namespace {

// LibRaw's own working-memory ceiling, in megabytes, for one raw file.
constexpr unsigned kRawMemoryLimitMb = 2048;

void quietData(void*, const char*, const int) {}
void quietMemory(void*, const char*, const char*) {}

// Whether LibRaw reads the file's samples from lossless-JPEG data, where each one takes a
// code of at least one bit.
bool losslessJpegData(LibRaw& raw)
{
    libraw_decoder_info_t info = {};
    if (raw.get_decoder_info(&info) != LIBRAW_SUCCESS || !info.decoder_name)
        return false;
    return std::strcmp(info.decoder_name, "lossless_dng_load_raw()") == 0 ||
           std::strcmp(info.decoder_name, "lossless_jpeg_load_raw()") == 0;
}

struct ImageFree {
    void operator()(libraw_processed_image_t* i) const { LibRaw::dcraw_clear_mem(i); }
};

DecodeStatus decodeWith(LibRaw& raw, const uint8_t* data, size_t size, DecodedImage& image)
{
    raw.set_dataerror_handler(quietData, nullptr);
    raw.set_memerror_handler(quietMemory, nullptr);
    // Below the layer's limit too: what LibRaw holds for a picture grows with its pixels.
    const uint64_t limitMb = std::max<uint64_t>(64, decodedPixelLimit() * 16 >> 20);
    raw.imgdata.params.max_raw_memory_mb = unsigned(std::min<uint64_t>(kRawMemoryLimitMb, limitMb));
    if (raw.open_buffer(const_cast<uint8_t*>(data), size) != LIBRAW_SUCCESS)
        return DecodeStatus::NoDecoder;
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    if (!sizeAllowed(s.raw_width, s.raw_height) || !sizeAllowed(s.width, s.height))
        return s.width == 0 || s.height == 0 ? DecodeStatus::Failed : DecodeStatus::TooLarge;
    // LibRaw fills what data it cannot read with black and answers success: a few
    // kilobytes that declare a huge picture would be decoded (and processed) whole.
    if (losslessJpegData(raw) && uint64_t(s.raw_width) * s.raw_height > uint64_t(size) * 8)
        return DecodeStatus::Failed;
    raw.imgdata.params.output_bps = 16;
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.output_color = 1; // sRGB
    if (raw.unpack() != LIBRAW_SUCCESS || raw.error_count() != 0 || raw.dcraw_process() != LIBRAW_SUCCESS)
        return DecodeStatus::Failed;
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, ImageFree> out(raw.dcraw_make_mem_image(&error));
    if (!out || error != LIBRAW_SUCCESS || out->type != LIBRAW_IMAGE_BITMAP || out->bits != 16 ||
        (out->colors != 3 && out->colors != 1))
        return DecodeStatus::Failed;
    if (size_t(out->data_size) < size_t(out->width) * out->height * out->colors * 2)
        return DecodeStatus::Failed;
    const DecodeStatus sized = allocateRgba(image, out->width, out->height);
    if (sized != DecodeStatus::Ok)
        return sized;
    const uint16_t* in = reinterpret_cast<const uint16_t*>(out->data);
    const size_t pixels = size_t(out->width) * out->height;
    for (size_t i = 0; i < pixels; ++i) {
        uint16_t* p = image.rgba.get() + i * 4;
        if (out->colors == 3) {
            p[0] = in[i * 3];
            p[1] = in[i * 3 + 1];
            p[2] = in[i * 3 + 2];
        } else {
            p[0] = p[1] = p[2] = in[i];
        }
        p[3] = 65535;
    }
    image.sourceFormat = SourcePixelFormat::Rgb48;
    return DecodeStatus::Ok;
}

} // namespace

DecodeStatus decodeRaw(const uint8_t* data, size_t size, DecodedImage& image)
{
    try {
        std::unique_ptr<LibRaw> raw(new LibRaw(LIBRAW_OPTIONS_NONE));
        return decodeWith(*raw, data, size, image);
    } catch (...) {
        return DecodeStatus::Failed;
    }
}

} // namespace codecs
} // namespace platform
