// HEIF through libheif: the primary image, decoded with its rotation and mirror applied
// (so the EXIF orientation is not applied again), as 8-bit or high-bit RGB(A).

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <libheif/heif.h>

#include "platform/ImageCodecs.h"

namespace platform {
namespace codecs {

namespace {

// libheif sizes a picture or canvas only when each side is below this: twice the side of
// the largest square picture decoded, longer than any photo's.
constexpr int kSideLimit = 32768;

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

// A minimal reader of the file's boxes, enough to find the canvas size that each image
// grid and overlay declares in its data: libheif sizes the canvas from it (three planes,
// then the converted picture) before it looks at a single tile, whatever the picture's
// own size says. The data is read as libheif reads it, its extents joined in order.
struct Bytes {
    const uint8_t* data;
    size_t size;
    bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    uint64_t number(uint64_t at, int bytes) const
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | data[at + uint64_t(i)];
        return v;
    }
};

struct Box {
    uint64_t body = 0; // first byte after the header
    uint64_t end = 0;
    char type[4] = {};
};

// The box at `at` inside [at, end); false when it does not fit.
bool readBox(const Bytes& b, uint64_t at, uint64_t end, Box& box)
{
    if (!b.has(at, 8) || at + 8 > end)
        return false;
    uint64_t size = b.number(at, 4);
    uint64_t header = 8;
    if (size == 1) {
        if (!b.has(at, 16) || at + 16 > end)
            return false;
        size = b.number(at + 8, 8);
        header = 16;
    } else if (size == 0) {
        size = end - at;
    }
    if (size < header || size > end - at)
        return false;
    std::memcpy(box.type, b.data + at + 4, 4);
    box.body = at + header;
    box.end = at + size;
    return true;
}

bool isType(const Box& box, const char* type)
{
    return std::memcmp(box.type, type, 4) == 0;
}

// The bytes of a canvas's declaration that are read: an overlay's version, flags, four
// fill values and two sizes of up to 4 bytes each.
constexpr size_t kCanvasBytes = 18;

// An item that derives its picture from others on a canvas of its own.
struct CanvasItem {
    uint32_t id = 0;
    bool overlay = false; // "iovl"; else "grid"
};

// The canvas items that the item information lists.
void canvasItems(const Bytes& b, const Box& iinf, std::vector<CanvasItem>& items)
{
    if (!b.has(iinf.body, 6))
        return;
    const int version = int(b.data[iinf.body]);
    uint64_t entry = iinf.body + 4 + (version == 0 ? 2 : 4);
    Box infe;
    for (; readBox(b, entry, iinf.end, infe); entry = infe.end) {
        if (!isType(infe, "infe") || !b.has(infe.body, 4))
            continue;
        const int v = int(b.data[infe.body]);
        if (v < 2)
            continue;
        const int idBytes = v == 2 ? 2 : 4;
        const uint64_t typeAt = infe.body + 4 + uint64_t(idBytes) + 2;
        if (typeAt + 4 > infe.end || !b.has(typeAt, 4))
            continue;
        const bool grid = std::memcmp(b.data + typeAt, "grid", 4) == 0;
        const bool overlay = std::memcmp(b.data + typeAt, "iovl", 4) == 0;
        if (grid || overlay)
            items.push_back({uint32_t(b.number(infe.body + 4, idBytes)), overlay});
    }
}

// The first bytes (up to kCanvasBytes) of each canvas item's data, its extents joined in
// order from the file or from the item data box; an item whose data cannot be found this
// way is left out.
void canvasData(const Bytes& b, const Box& iloc, const Box* idat, const std::vector<CanvasItem>& items,
                std::vector<std::pair<CanvasItem, std::vector<uint8_t>>>& found)
{
    if (!b.has(iloc.body, 8))
        return;
    const int version = int(b.data[iloc.body]);
    const int offsetSize = b.data[iloc.body + 4] >> 4, lengthSize = b.data[iloc.body + 4] & 15;
    const int baseSize = b.data[iloc.body + 5] >> 4;
    const int indexSize = version == 1 || version == 2 ? b.data[iloc.body + 5] & 15 : 0;
    const int idBytes = version < 2 ? 2 : 4;
    uint64_t at = iloc.body + 6;
    if (!b.has(at, uint64_t(idBytes)))
        return;
    const uint64_t count = b.number(at, idBytes);
    at += uint64_t(idBytes);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t fixed = uint64_t(idBytes) + (version == 1 || version == 2 ? 2 : 0) + 2 + uint64_t(baseSize) + 2;
        if (at + fixed > iloc.end || !b.has(at, fixed))
            return;
        const uint32_t id = uint32_t(b.number(at, idBytes));
        at += uint64_t(idBytes);
        int method = 0;
        if (version == 1 || version == 2) {
            method = int(b.number(at, 2) & 15);
            at += 2;
        }
        const uint64_t reference = b.number(at, 2);
        at += 2;
        const uint64_t base = b.number(at, baseSize);
        at += uint64_t(baseSize);
        const uint64_t extents = b.number(at, 2);
        at += 2;
        const uint64_t extentBytes = uint64_t(indexSize + offsetSize + lengthSize);
        if (extentBytes * extents > iloc.end - at || !b.has(at, extentBytes * extents))
            return;
        const uint64_t first = at;
        at += extentBytes * extents;
        const auto item = std::find_if(items.begin(), items.end(), [&](const CanvasItem& c) { return c.id == id; });
        // Data in another file, or found through another item, is not read here.
        if (item == items.end() || reference != 0 || method > 1 || (method == 1 && !idat))
            continue;
        const uint64_t start = method == 1 ? idat->body : 0;
        const uint64_t end = method == 1 ? idat->end : b.size;
        std::vector<uint8_t> bytes;
        bool readable = true;
        for (uint64_t e = 0; e < extents && bytes.size() < kCanvasBytes; ++e) {
            const uint64_t entry = first + e * extentBytes + uint64_t(indexSize);
            const uint64_t offset = base + b.number(entry, offsetSize);
            uint64_t length = b.number(entry + uint64_t(offsetSize), lengthSize);
            if (offset > end - start) {
                readable = false;
                break;
            }
            const uint64_t from = start + offset;
            if (length == 0) // to the end of the data
                length = end - from;
            if (length > end - from) {
                readable = false;
                break;
            }
            const uint64_t take = std::min<uint64_t>(length, kCanvasBytes - bytes.size());
            bytes.insert(bytes.end(), b.data + from, b.data + from + take);
        }
        if (readable)
            found.emplace_back(*item, std::move(bytes));
    }
}

// The canvas sizes of the file's image grids and overlays, as far as the boxes can be
// read this way (what cannot be read is left for libheif to judge).
void canvasSizes(const Bytes& b, std::vector<std::pair<uint64_t, uint64_t>>& sizes)
{
    Box meta;
    bool found = false;
    for (uint64_t at = 0; !found && readBox(b, at, b.size, meta); at = meta.end)
        found = isType(meta, "meta");
    if (!found)
        return;
    std::vector<CanvasItem> items;
    Box iloc, idat;
    bool haveIloc = false, haveIdat = false;
    Box child;
    for (uint64_t at = meta.body + 4; readBox(b, at, meta.end, child); at = child.end) {
        if (isType(child, "iinf")) {
            canvasItems(b, child, items);
        } else if (isType(child, "iloc")) {
            iloc = child;
            haveIloc = true;
        } else if (isType(child, "idat")) {
            idat = child;
            haveIdat = true;
        }
    }
    if (items.empty() || !haveIloc)
        return;
    std::vector<std::pair<CanvasItem, std::vector<uint8_t>>> data;
    canvasData(b, iloc, haveIdat ? &idat : nullptr, items, data);
    for (const auto& [item, bytes] : data) {
        if (bytes.size() < 2)
            continue;
        // Sizes of 4 bytes when the lowest flag is set, else of 2; an overlay's four fill
        // values come first.
        const size_t field = (bytes[1] & 1) ? 4 : 2;
        const size_t at = item.overlay ? 10 : 4;
        if (bytes.size() < at + 2 * field)
            continue;
        const Bytes d{bytes.data(), bytes.size()};
        sizes.emplace_back(d.number(at, int(field)), d.number(at + field, int(field)));
    }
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
    std::vector<std::pair<uint64_t, uint64_t>> canvases;
    canvasSizes(Bytes{data, size}, canvases);
    for (const auto& canvas : canvases)
        if (!sizeAllowed(canvas.first, canvas.second))
            return DecodeStatus::TooLarge;
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        return DecodeStatus::Failed;
    // libheif's own limit is a side length, which it applies to every picture and canvas
    // it sizes, also those this reader cannot see; the pixel count is checked here.
    heif_context_set_maximum_image_size_limit(context.get(), kSideLimit);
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
