/*
 * Turns a picture file into an upright IntImage. loadImage picks the route by extension, and the
 * codec route decodes the file into one frame, either 8-bit RGB bytes or 16-bit RGBA samples,
 * before the image is touched. The frame then fixes the image's size, channels and depth, and its
 * rows are copied on several cores, with a quarter turn done during the copy. The flips, the
 * conversion to the display's profile and the reading of the photo properties follow in that
 * order, and what was learned about the file goes into the MediaInfo when one is given.
 */
#include "media/ImageLoading.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/CodecErrorBox.h"
#include "media/MediaInfo.h"
#include "media/RawImageFile.h"
#include "platform/Parallel.h"

const char* const kCannotCreateFileLoaderMessage = "Cannot create file loader 001.";
const char* const kCannotLoadFormatMessage = "Cannot load format 004.";

namespace {

// Bits per sample of the source as the record reports them.
int recordBits(platform::SourcePixelFormat format)
{
    // The result goes into the MediaInfo and also picks the image's depth: anything above 8 gives
    // a 16-bit image, so a Float source is reported as 32 but held in 16 bits.
    switch (format) {
    case platform::SourcePixelFormat::Rgb48:
    case platform::SourcePixelFormat::Rgba64:
        return 16;
    case platform::SourcePixelFormat::Float:
        return 32;
    default:
        return 8;
    }
}

DMString valueText(const platform::PropertyValue& value)
{
    std::string text;
    return value.toText(text) ? DMString(toUtf8(text.c_str(), int(text.size()))) : DMString();
}

bool threeNumbers(const platform::PropertyValue& value, double out[3])
{
    std::vector<uint32_t> n;
    // The vector must hold exactly three numbers. Otherwise out is left untouched, so a caller's
    // starting values survive a false answer.
    if (!value.toUInt32Vector(n) || n.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = double(n[size_t(i)]);
    return true;
}

double degrees(const double numerators[3], const double denominators[3])
{
    // Degrees, minutes and seconds are each a fraction, and the two constants are 1/60 and 1/3600.
    // With numerators 48, 30, 36 over denominators 1, 1, 1 the sum is 0.5 + 48 + 0.01 = 48.51.
    return numerators[1] / denominators[1] * 0.016666666666666666 + numerators[0] / denominators[0] +
           numerators[2] / denominators[2] * 0.0002777777777777778;
}

// The property list and the texts derived from it, in the order of the name list
// (manufacturer before model; for latitude and longitude numerator, denominator, reference).
void readProperties(const platform::PhotoPropertyReader& reader, MediaInfo& info)
{
    auto list = std::make_shared<MetadataList>();
    DMString camera, location;
    double latitudeNumerators[3] = {0, 0, 0}, longitudeNumerators[3] = {0, 0, 0};
    // The loop depends on the list's order. A denominator turns the numerators stored by an
    // earlier pass into text, and a reference letter is appended to whatever location text stands
    // by then.
    for (const char* name : fullPropertyNameList()) {
        MetadataEntry entry;
        entry.name = toUtf8(name);
        // The answer of get is not consulted: each name gets its entry in the list, in list order.
        reader.get(name, entry.value);
        // v refers into entry, so it must not be used once entry is moved into the list at the end
        // of the pass.
        const platform::PropertyValue& v = entry.value;
        double d[3];
        if (std::strcmp(name, "System.Photo.FNumber") == 0) {
            info.fNumber = float(v.doubleValue());
        } else if (std::strcmp(name, "System.Photo.ExposureTimeNumerator") == 0) {
            info.exposureNumerator = v.uint32Value();
        } else if (std::strcmp(name, "System.Photo.ExposureTimeDenominator") == 0) {
            info.exposureDenominator = v.uint32Value();
        } else if (std::strcmp(name, "System.Photo.DateTaken") == 0) {
            platform::PropertyDate date;
            // The year is written as it is and the other fields are padded to two digits, so month
            // 3 becomes "03".
            if (v.toDate(date))
                info.dateTaken = intToString(date.year) + "/" + padWithZeros(intToString(date.month), 2) + "/" +
                                 padWithZeros(intToString(date.day), 2) + " " +
                                 padWithZeros(intToString(date.hour), 2) + ":" +
                                 padWithZeros(intToString(date.minute), 2) + ":" +
                                 padWithZeros(intToString(date.second), 2);
        } else if (std::strcmp(name, "System.Photo.CameraManufacturer") == 0) {
            camera += valueText(v);
        } else if (std::strcmp(name, "System.Photo.CameraModel") == 0) {
            // The blank goes in only after a manufacturer, so a model on its own starts the text
            // without one.
            if (!camera.empty())
                camera += " ";
            camera += valueText(v);
        } else if (std::strcmp(name, "System.GPS.LatitudeNumerator") == 0) {
            threeNumbers(v, latitudeNumerators);
        } else if (std::strcmp(name, "System.GPS.LatitudeDenominator") == 0) {
            // The latitude opens the location text. While that text is empty, the reference and
            // longitude branches do nothing, so a file with a longitude alone gets no location. A
            // full set reads like "48.51 N 2.25 E".
            if (threeNumbers(v, d))
                location += numberText(degrees(latitudeNumerators, d));
        } else if (std::strcmp(name, "System.GPS.LatitudeRef") == 0 ||
                   std::strcmp(name, "System.GPS.LongitudeRef") == 0) {
            if (!location.empty())
                location += " " + valueText(v);
        } else if (std::strcmp(name, "System.GPS.LongitudeNumerator") == 0) {
            if (!location.empty())
                threeNumbers(v, longitudeNumerators);
        } else if (std::strcmp(name, "System.GPS.LongitudeDenominator") == 0) {
            if (!location.empty() && threeNumbers(v, d))
                location += " " + numberText(degrees(longitudeNumerators, d));
        }
        list->push_back(std::move(entry));
    }
    // An empty text is not stored, so the record keeps the location it came with; the camera text
    // follows the same rule.
    if (!location.empty())
        info.location = location;
    if (!camera.empty())
        info.camera = camera;
    info.propertyList = std::move(list);
}

// The 8-bit sample of every 16-bit one, as the frame's samples have always been narrowed
// (a double multiply by 1/257, truncated), looked up instead of multiplied per sample.
const uint8_t* narrowingTable()
{
    // The table is built once, on the first call, and C++ makes other threads wait for that
    // initialisation. Truncating after the division differs from taking the high byte: 256 gives 0
    // here, while 256 >> 8 is 1.
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(65536);
        for (int v = 0; v < 65536; ++v)
            t[size_t(v)] = uint8_t(double(v) * (1.0 / 257.0));
        return t;
    }();
    return table.data();
}

// One row of the frame into a row of the image: from (sx, sy) on, stepping a pixel (or,
// transposed, a row) per target pixel.
template <int Components, bool Deep>
void fillRow(const uint16_t* in, ptrdiff_t step, int count, void* target, const uint8_t* narrow)
{
    // The channel count and depth are template arguments, so neither is tested per pixel. The
    // source has four samples per pixel and step counts samples, not pixels; with three components
    // the alpha is passed over.
    if constexpr (Deep) {
        uint16_t* out = static_cast<uint16_t*>(target);
        for (int x = 0; x < count; ++x, in += step, out += Components)
            for (int k = 0; k < Components; ++k)
                out[k] = in[k];
    } else {
        uint8_t* out = static_cast<uint8_t*>(target);
        for (int x = 0; x < count; ++x, in += step, out += Components)
            for (int k = 0; k < Components; ++k)
                out[k] = narrow[in[k]];
    }
}

// The decoded frame into the image, turned by the orientation flags: transpose is a
// quarter turn clockwise, then the vertical and the horizontal flip.
void fillImage(const platform::DecodedImage& decoded, IntImage& image, bool transpose)
{
    // w and h are the source's size. For a transposed frame the image must already have been
    // allocated with the two swapped.
    const int w = decoded.width, h = decoded.height;
    const int components = image.componentCount;
    const bool deep = image.depth == IntImage::Depth16;
    const uint16_t* source = decoded.rgba.get();
    const uint8_t* narrow = narrowingTable();
    const size_t rowBytes = size_t(image.width) * size_t(image.bytesPerPixel());
    // Each target row is written by one body: a transposed target row y reads source
    // column y from the bottom up.
    parallelFor(0, image.height, [&](int ty) {
        // Take a source 3 wide and 2 high. Target row 0 starts at sample (1 * 3 + 0) * 4 = 12, the
        // bottom-left pixel, and a step of -12 leads to sample 0, the top-left one. The left
        // column read upwards becomes the top row, which is a clockwise quarter turn.
        const uint16_t* in = transpose ? source + (size_t(h - 1) * size_t(w) + size_t(ty)) * 4
                                       : source + size_t(ty) * size_t(w) * 4;
        const ptrdiff_t step = transpose ? -ptrdiff_t(w) * 4 : 4;
        void* out = static_cast<uint8_t*>(image.data) + size_t(ty) * rowBytes;
        // The choice among the four instantiations is made once per row. Every component count but
        // 4 takes the three-channel form, which fits the caller's choice of RGB or RGBA.
        if (components == 4)
            deep ? fillRow<4, true>(in, step, image.width, out, narrow) : fillRow<4, false>(in, step, image.width, out, narrow);
        else
            deep ? fillRow<3, true>(in, step, image.width, out, narrow) : fillRow<3, false>(in, step, image.width, out, narrow);
    });
}

// The frame's 8-bit RGB samples into the 8-bit RGB image, turned as fillImage turns.
void fillImageFromBytes(const platform::DecodedImage& decoded, IntImage& image, bool transpose)
{
    const int w = decoded.width, h = decoded.height;
    const uint8_t* source = decoded.rgb.get();
    const size_t rowBytes = size_t(image.width) * 3;
    parallelFor(0, image.height, [&](int ty) {
        uint8_t* out = image.data8() + size_t(ty) * rowBytes;
        // Without a turn, source and target rows have the same length and each is copied whole.
        if (!transpose) {
            std::memcpy(out, source + size_t(ty) * rowBytes, rowBytes);
            return;
        }
        // This is the same bottom-up walk as in fillImage, counted in bytes: three per pixel and w
        // * 3 per source row.
        const uint8_t* in = source + (size_t(h - 1) * size_t(w) + size_t(ty)) * 3;
        for (int x = 0; x < image.width; ++x, in -= size_t(w) * 3, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    });
}

// Whether a sample of the frame's alpha is below full, looked for in bands at once.
bool anyTransparent(const platform::DecodedImage& decoded)
{
    const size_t pixels = size_t(decoded.width) * size_t(decoded.height);
    // There is one band for each started 65536 pixels, up to 256. For 100000 pixels that is 165535
    // / 65536 = 2 bands.
    const int bands = int(std::min<size_t>(256, (pixels + 65535) / 65536));
    std::atomic<bool> found{false};
    const uint16_t* rgba = decoded.rgba.get();
    parallelFor(0, bands, [&](int band) {
        // Multiplying before dividing makes each band end where the next begins: 100000 pixels in
        // two bands give 0 to 50000 and 50000 to 100000, with no pixel left out.
        const size_t first = pixels * size_t(band) / size_t(bands), last = pixels * size_t(band + 1) / size_t(bands);
        // The flag is looked at once per 4096 pixels, so a find in one band soon stops the others
        // while the inner loop stays free of exits. Relaxed order is enough because the flag
        // guards no other data.
        for (size_t i = first; i < last && !found.load(std::memory_order_relaxed); i += 4096) {
            const size_t end = std::min(last, i + 4096);
            bool below = false;
            for (size_t k = i; k < end; ++k)
                below |= rgba[k * 4 + 3] < 65535;
            if (below)
                found.store(true, std::memory_order_relaxed);
        }
    });
    return found.load();
}

} // namespace

std::unique_ptr<platform::ImagingFactory> createImagingFactory()
{
    return std::make_unique<platform::ImagingFactory>();
}

bool loadImage(const DMString& path, IntImage& image, bool applyProfile, MediaInfo* info)
{
    const DMString extension = path.extension();
    // On this route applyProfile and info play no part, so the caller's MediaInfo stays as it was.
    if (extension.size() == 3 && GrowString(extension).equalsIgnoringCase("lyi"))
        return readRawImage(path, image);
    return loadImageWithDecoder(path, image, applyProfile, info);
}

bool loadImageWithDecoder(const DMString& path, IntImage& image, bool applyProfile, MediaInfo* info)
{
    std::unique_ptr<platform::ImagingFactory> factory = createImagingFactory();
    if (!factory) {
        showCodecErrorBox(kCannotCreateFileLoaderMessage);
        return false;
    }
    platform::DecodedImage decoded;
    const platform::DecodeStatus status = factory->decodeFile(path, decoded, true);
    // This status is tested first because the general test below would show the error box for it.
    if (status == platform::DecodeStatus::NoDecoder)
        return false;
    if (status != platform::DecodeStatus::Ok) {
        showCodecErrorBox(kCannotLoadFormatMessage);
        return false;
    }

    // The values are those of the EXIF orientation tag. 6 is the quarter turn alone, 3 is both
    // flips and so a half turn, and 8 is the quarter turn plus both flips, 270 degrees clockwise.
    // Values outside 2 to 8 change nothing.
    const int v = decoded.orientation;
    const bool transpose = v >= 5 && v <= 8;
    const bool flipVertical = v == 3 || v == 4 || v == 7 || v == 8;
    const bool flipHorizontal = v == 2 || v == 3 || v == 5 || v == 8;

    const int bits = recordBits(decoded.sourceFormat);
    // A frame of 8-bit RGB samples has no alpha to look for.
    const bool transparent = !decoded.rgb && anyTransparent(decoded);
    const int w = decoded.width, h = decoded.height;
    try {
        // This is the first change to the caller's image. A 4000 x 3000 frame with orientation 6
        // becomes 3000 x 4000. An alpha that is full everywhere is dropped by choosing RGB.
        image.reallocate(transpose ? h : w, transpose ? w : h, transparent ? IntImage::RGBA : IntImage::RGB,
                         bits > 8 ? IntImage::Depth16 : IntImage::Depth8);
    } catch (const std::bad_alloc&) {
        showCodecErrorBox(kCannotLoadFormatMessage);
        return false;
    }
    if (decoded.rgb)
        fillImageFromBytes(decoded, image, transpose);
    else
        fillImage(decoded, image, transpose);
    // The samples now live in the image, so the frame's buffers are released before the flips and
    // the profile conversion add their own work. The rest of decoded is still needed below.
    decoded.rgba.reset();
    decoded.rgb.reset();
    // The flips act on the already turned image. Done before the quarter turn, each would mirror
    // along the other axis.
    if (flipVertical)
        image.flipVertical();
    if (flipHorizontal)
        image.flipHorizontal();

    // The profile: the embedded ICC bytes, else the built-in bytes of the EXIF colour space;
    // the kind is the EXIF one when there is one (with the embedded bytes kept).
    std::vector<uint8_t> profile = decoded.iccProfile;
    int kind = DMColorManager::ProfileNone;
    // A file with embedded bytes and colour space 1 is recorded as ProfileSrgb together with those
    // bytes. The kind matters when saving: for a JPEG it selects the colour-space property in
    // place of the embedded profile.
    if (decoded.exifColorSpace == 1 || decoded.exifColorSpace == 2) {
        kind = decoded.exifColorSpace == 1 ? DMColorManager::ProfileSrgb : DMColorManager::ProfileAdobeRgb;
        if (profile.empty())
            profile = decoded.exifColorSpace == 1 ? builtInSrgbProfile() : builtInAdobeRgbProfile();
    } else if (!profile.empty()) {
        kind = DMColorManager::ProfileCustom;
    }
    if (info) {
        // The record takes the file's own profile, whether or not the pixels are converted below.
        info->iccProfile = profile;
        info->profileDescription.clear();
        info->bitsPerSample = bits;
        info->profileKind = kind;
    }
    if (applyProfile && !profile.empty()) {
        const DMColorManager manager(reinterpret_cast<const char*>(profile.data()), profile.size());
        convertToDisplayProfile(image, manager);
    }
    if (decoded.properties && info)
        readProperties(*decoded.properties, *info);
    return true;
}
