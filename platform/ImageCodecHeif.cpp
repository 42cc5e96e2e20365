// HEIF through libheif: the primary image, decoded with its rotation and mirror applied
// (so the EXIF orientation is not applied again), as 8-bit or high-bit RGB(A).

#include <cstring>
#include <memory>
#include <vector>

#include <libheif/heif.h>

#include "platform/ImageCodecs.h"

namespace platform {
namespace codecs {

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// The EXIF block of the handle: 4 bytes giving the offset of its TIFF header, then the block.
std::unique_ptr<PhotoPropertyReader> exifReader(heif_image_handle* handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return nullptr;
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > (64u << 20))
        return nullptr;
    std::vector<uint8_t> block(size);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return nullptr;
    const uint32_t offset = uint32_t(block[0]) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
    if (offset > size - 4)
        return nullptr;
    return PhotoPropertyReader::fromExifBlock(block.data() + 4 + offset, size - 4 - offset);
}

} // namespace

bool isHeif(const uint8_t* data, size_t size)
{
    if (size < 12 || size > size_t(INT32_MAX))
        return false;
    return heif_check_filetype(data, int(std::min<size_t>(size, 4096))) == heif_filetype_yes_supported;
}

DecodeStatus decodeHeif(const uint8_t* data, size_t size, DecodedImage& image)
{
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return DecodeStatus::Failed;
    // libheif's own limit is a side length; the pixel count is checked below.
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 20);
    if (heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code != heif_error_Ok)
        return DecodeStatus::Failed;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return DecodeStatus::Failed;
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);

    const int handleWidth = heif_image_handle_get_width(handle.get());
    const int handleHeight = heif_image_handle_get_height(handle.get());
    if (handleWidth <= 0 || handleHeight <= 0 || !sizeAllowed(uint64_t(handleWidth), uint64_t(handleHeight)))
        return handleWidth <= 0 || handleHeight <= 0 ? DecodeStatus::Failed : DecodeStatus::TooLarge;

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const int lumaBits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    const bool deep = lumaBits > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, nullptr).code != heif_error_Ok)
        return DecodeStatus::Failed;
    std::unique_ptr<heif_image, ImageFree> decoded(rawImage);

    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return DecodeStatus::Failed;
    const DecodeStatus sized = allocateRgba(image, uint64_t(width), uint64_t(height));
    if (sized != DecodeStatus::Ok)
        return sized;
    const int channels = alpha ? 4 : 3;
    if (size_t(stride) < size_t(width) * size_t(channels) * (deep ? 2 : 1))
        return DecodeStatus::Failed;
    const int bits = deep ? heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved) : 8;
    const int shift = deep && bits > 8 && bits < 16 ? 16 - bits : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = plane + size_t(y) * size_t(stride);
        uint16_t* out = image.rgba.get() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            for (int k = 0; k < channels; ++k) {
                if (deep) {
                    const uint16_t v = uint16_t(in[(size_t(x) * channels + k) * 2] |
                                                in[(size_t(x) * channels + k) * 2 + 1] << 8);
                    // Widen by repeating the top bits, so the largest value becomes 65535.
                    out[k] = shift ? uint16_t(v << shift | v >> (bits - shift)) : v;
                } else {
                    out[k] = uint16_t(in[size_t(x) * channels + k] * 257);
                }
            }
            if (!alpha)
                out[3] = 65535;
        }
    }
    image.sourceFormat = deep ? (alpha ? SourcePixelFormat::Rgba64 : SourcePixelFormat::Rgb48)
                              : (alpha ? SourcePixelFormat::Rgba32 : SourcePixelFormat::Rgb24);

    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle.get());
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        const size_t length = heif_image_handle_get_raw_color_profile_size(handle.get());
        if (length > 0 && length < (64u << 20)) {
            image.iccProfile.resize(length);
            if (heif_image_handle_get_raw_color_profile(handle.get(), image.iccProfile.data()).code != heif_error_Ok)
                image.iccProfile.clear();
        }
    }
    image.properties = exifReader(handle.get());
    return DecodeStatus::Ok;
}

} // namespace codecs
} // namespace platform
