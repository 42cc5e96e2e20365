// Dispatch of the imaging layer. The decoder is chosen by the file's first bytes, never
// by its name: PNG bytes in a file named ".jpg" decode as the PNG they are. TIFF-shaped
// files go to LibRaw first, since most camera raw formats are TIFF inside and LibRaw
// refuses ordinary RGB TIFFs.

#include "platform/ImagingFactory.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <exception>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/ImageCodecs.h"

namespace platform {

namespace {

// A decode runs from decodeFile through decodeBytes, which turns exceptions into a status, to
// decodeByContent, which picks a codec and then fills in properties and orientation. Codecs come
// back to allocateRgba or allocateRgb for their buffers, so the size checks here bound them too.
// Zero in either of these process-wide overrides means none is set.
std::atomic<uint64_t> gPixelLimit{0};
std::atomic<uint64_t> gMemoryBudget{0};
// Per thread, so a size check made on a worker thread does not see what its starter holds.
thread_local uint64_t tHeldElsewhere = 0;  // see PictureMemoryHeld

// The length is passed because some signatures contain zero bytes, where strlen would stop early.
bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t n)
{
    return size >= n && std::memcmp(data, magic, n) == 0;
}

bool isTiff(const uint8_t* data, size_t size)
{
    return startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4) ||
           startsWith(data, size, "II+\0", 4) || startsWith(data, size, "MM\0+", 4);
}

// An ISO media file whose brand is Canon's raw (CR3) rather than an image format.
bool isCanonRawBox(const uint8_t* data, size_t size)
{
    // The box type follows a 4-byte length and the brand follows the type, hence 12 bytes.
    return size >= 12 && std::memcmp(data + 4, "ftyp", 4) == 0 && std::memcmp(data + 8, "crx ", 4) == 0;
}

// Zero covers a missing reader, an absent property and a failed conversion, so callers cannot tell
// these from a stored 0.
int propertyNumber(const PhotoPropertyReader* reader, const char* name)
{
    if (!reader)
        return 0;
    PropertyValue v;
    if (!reader->get(name, v))
        return 0;
    std::vector<uint32_t> n;
    return v.toUInt32Vector(n, 1) ? int(n[0]) : 0;
}

} // namespace

void PixelBufferFree::operator()(uint16_t* p) const
{
    // Pairs with malloc and aligned_alloc in allocatePixels; memory from new[] must not be put in
    // a PixelBuffer.
    std::free(p);
}

void BytePixelBufferFree::operator()(uint8_t* p) const
{
    std::free(p);
}

namespace {

// bytes of memory, large blocks laid out for huge pages; throws std::bad_alloc.
void* allocatePixels(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    // Keeps the rounding up below from wrapping to a tiny size.
    if (bytes > std::numeric_limits<size_t>::max() - kHugePage)
        throw std::bad_alloc();
    if (bytes < 4 * kHugePage) {
        // malloc(0) may return null, which would be taken for exhausted memory, so one byte is
        // requested.
        void* p = std::malloc(bytes > 0 ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // aligned_alloc wants a multiple of the alignment: 9 MiB becomes 10 MiB. The madvise result is
    // ignored because the block is usable without huge pages.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p)
        throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

} // namespace

// The samples are left uninitialised, so a decoder has to write each one.
PixelBuffer allocatePixelBuffer(size_t samples)
{
    if (samples > std::numeric_limits<size_t>::max() / 2)
        throw std::bad_alloc();
    return PixelBuffer(static_cast<uint16_t*>(allocatePixels(samples * 2)));
}

BytePixelBuffer allocateBytePixelBuffer(size_t samples)
{
    return BytePixelBuffer(static_cast<uint8_t*>(allocatePixels(samples)));
}

uint64_t decodedPixelLimit()
{
    const uint64_t limit = gPixelLimit.load();
    // An override can only lower the limit; anything above kMaxDecodedPixels falls back to it.
    return limit == 0 || limit > kMaxDecodedPixels ? kMaxDecodedPixels : limit;
}

void setDecodedPixelLimitForTesting(uint64_t pixels)
{
    gPixelLimit.store(pixels);
}

uint64_t pictureMemoryBudget()
{
    const uint64_t forced = gMemoryBudget.load();
    if (forced != 0)
        return forced;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // When the system does not report its memory, only the pixel limit and side lengths restrict a
    // picture.
    if (pages <= 0 || pageSize <= 0)
        return std::numeric_limits<uint64_t>::max();
    // A quarter of physical memory: 4194304 pages of 4096 bytes (16 GiB) give 4 GiB.
    return uint64_t(pages) / 4 * uint64_t(pageSize);
}

void setPictureMemoryBudgetForTesting(uint64_t bytes)
{
    gMemoryBudget.store(bytes);
}

bool pictureSizeAllowed(uint64_t width, uint64_t height)
{
    const uint64_t maxSide = uint64_t(std::numeric_limits<int32_t>::max());
    // Sides must fit the int fields of DecodedImage. Dividing the limit avoids an overflowing
    // product, and the zero test has to come before that division.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || width > decodedPixelLimit() / height)
        return false;
    // Within the pixel limit the product cannot overflow.
    const uint64_t budget = pictureMemoryBudget();
    // Clamped, since an unsigned difference would wrap to a huge allowance once more is held than
    // the budget.
    const uint64_t left = budget > tHeldElsewhere ? budget - tHeldElsewhere : 0;
    return width * height <= left / kWorkingImageBytesPerPixel;
}

// Replaces the held amount rather than adding to it: 100 nested inside 300 counts as 100 until it
// ends, then 300 again.
PictureMemoryHeld::PictureMemoryHeld(uint64_t bytes) : previous_(tHeldElsewhere)
{
    tHeldElsewhere = bytes;
}

PictureMemoryHeld::~PictureMemoryHeld()
{
    // Nested holders must end in reverse order, on the thread that created them.
    tHeldElsewhere = previous_;
}

namespace codecs {

bool sizeAllowed(uint64_t width, uint64_t height)
{
    return pictureSizeAllowed(width, height);
}

namespace {

// Sizes one of the image's buffers through allocate (given the pixel count).
template <typename Allocate>
DecodeStatus sizeFrame(DecodedImage& image, uint64_t width, uint64_t height, Allocate allocate)
{
    // Checked even if the codec already did, because the multiplication and int casts below rely
    // on it.
    if (!sizeAllowed(width, height))
        return DecodeStatus::TooLarge;
    try {
        allocate(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return DecodeStatus::Failed;
    }
    // Set only once the buffer exists, so a failed allocation leaves the old dimensions.
    image.width = int(width);
    image.height = int(height);
    return DecodeStatus::Ok;
}

} // namespace

DecodeStatus allocateRgba(DecodedImage& image, uint64_t width, uint64_t height)
{
    return sizeFrame(image, width, height, [&](size_t pixels) { image.rgba = allocatePixelBuffer(pixels * 4); });
}

DecodeStatus allocateRgb(DecodedImage& image, uint64_t width, uint64_t height)
{
    return sizeFrame(image, width, height, [&](size_t pixels) { image.rgb = allocateBytePixelBuffer(pixels * 3); });
}

} // namespace codecs

namespace {

DecodeStatus decodeByContent(const uint8_t* data, size_t size, DecodedImage& image, bool eightBits)
{
    DecodeStatus status;
    // True where the decoder's output counts as already upright, so the orientation is not applied
    // twice.
    bool turnedByDecoder = false;
    if (startsWith(data, size, "\xFF\xD8\xFF", 3)) {
        // Only JPEG honours eightBits; the other decoders are not told of it.
        status = codecs::decodeJpeg(data, size, image, eightBits);
    } else if (startsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) {
        status = codecs::decodePng(data, size, image);
    } else if (isCanonRawBox(data, size)) {
        status = codecs::decodeRaw(data, size, image);
        // No other decoder is tried for this brand, so a refusal becomes a failure.
        if (status == DecodeStatus::NoDecoder)
            status = DecodeStatus::Failed;
        turnedByDecoder = true;
    } else if (codecs::isHeif(data, size)) {
        status = codecs::decodeHeif(data, size, image);
        turnedByDecoder = true;
    } else if (isTiff(data, size)) {
        status = codecs::decodeRaw(data, size, image);
        turnedByDecoder = true;
        // Only a refusal moves on to libtiff; TooLarge or Failed from the raw decoder is final.
        if (status == DecodeStatus::NoDecoder) {
            // Drops whatever the raw attempt left behind before the second decoder starts.
            image = DecodedImage();
            status = codecs::decodeTiff(data, size, image);
            turnedByDecoder = false;
        }
    } else {
        // Unrecognised bytes get one try as camera raw, and a NoDecoder answer reaches the caller.
        status = codecs::decodeRaw(data, size, image);
        turnedByDecoder = true;
    }
    if (status != DecodeStatus::Ok) {
        image = DecodedImage();
        return status;
    }

    if (!image.properties)
        image.properties = PhotoPropertyReader::fromFileBytes(data, size);
    image.exifColorSpace = propertyNumber(image.properties.get(), "System.Image.ColorSpace");
    const int orientation = propertyNumber(image.properties.get(), "System.Photo.Orientation");
    // A JPEG tagged 6 reports 6, a HEIF tagged 6 reports 0, and an out-of-range 9 reports 0.
    image.orientation = !turnedByDecoder && orientation >= 1 && orientation <= 8 ? orientation : 0;
    return DecodeStatus::Ok;
}

} // namespace

DecodeStatus ImagingFactory::decodeBytes(const uint8_t* data, size_t size, DecodedImage& image, bool eightBits) const
{
    image = DecodedImage();
    if (!data || size < 12)
        return DecodeStatus::NoDecoder;
    // Memory running out anywhere in a decoder, or a library throwing, is a failed load.
    try {
        return decodeByContent(data, size, image, eightBits);
    } catch (const std::exception&) {
        image = DecodedImage();
        return DecodeStatus::Failed;
    }
}

DecodeStatus ImagingFactory::decodeFile(const std::string& path, DecodedImage& image, bool eightBits) const
{
    image = DecodedImage();
    std::vector<unsigned char> bytes;
    // An unreadable file gives the same status as an unknown format.
    if (!readRegularFile(path, size_t(kMaxImageFileBytes), bytes))
        return DecodeStatus::NoDecoder;
    return decodeBytes(bytes.data(), bytes.size(), image, eightBits);
}

bool ImagingFactory::encode(const EncodeRequest& request, std::vector<uint8_t>& file) const
{
    // encodeTiff writes from offset 0 and only grows the vector, so old bytes could survive as a
    // tail.
    file.clear();
    if (request.width <= 0 || request.height <= 0 || !request.pixels ||
        (request.channels != 3 && request.channels != 4) || (request.bits != 8 && request.bits != 16))
        return false;
    bool ok = false;
    // A container value outside these cases leaves ok false. After a failed encode the vector may
    // hold partial output, so callers must go by the result.
    switch (request.container) {
    case EncodeContainer::Jpeg:
        ok = codecs::encodeJpeg(request, file);
        break;
    case EncodeContainer::Png:
        ok = codecs::encodePng(request, file);
        break;
    case EncodeContainer::Tiff:
        ok = codecs::encodeTiff(request, file);
        break;
    }
    if (!ok)
        return false;
    // A property the file cannot take is left out; the picture is still written.
    if (request.properties && !request.properties->empty())
        request.properties->writeInto(file);
    return true;
}

} // namespace platform
