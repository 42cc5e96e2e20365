/*
 * Writes an IntImage to disk, either as a raw file or through an encoder. The encoder saves meet
 * in encodeAndWrite, which turns the path, the image and the MediaInfo into one EncodeRequest, and
 * writeEncoded then encodes that in memory and puts the bytes in place through a ReplacingFile.
 * The request merely points at the pixels and properties, so the locals of encodeAndWrite that own
 * them must live until writeEncoded returns. Replacing a file and making a new one differ in a
 * single pointer, asNewFile.
 */
#include "media/ImageSaving.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/CodecErrorBox.h"
#include "media/ImageLoading.h"
#include "media/MediaInfo.h"
#include "media/RawImageFile.h"
#include "platform/FileSystem.h"
#include "platform/Parallel.h"

const char* const kBadFormatMessage = "SORRY - bad format for this format\n";
const char* const kCannotSaveFileMessage =
    "Cannot save file. You may need to install the proper drivers for this image format, or update your "
    "operating system. Please visit the Lumiyo support page for more info.";

namespace {

bool isLyi(const DMString& path)
{
    const DMString extension = path.extension();
    return extension.size() == 3 && GrowString(extension).equalsIgnoringCase("lyi");
}

// The image's pixels as the encoder takes them: 16 bits through pixel16 (8-bit samples
// x 257, grey into three colours, a missing alpha at full), 8 bits from the image's own
// samples (16-bit ones by their high byte).
template <typename S>
void fillPixels(const IntImage& image, int channels, S* out)
{
    const int components = image.componentCount;
    // Each body writes its own row of out, so the rows need no locking.
    parallelFor(0, image.height, [&](int y) {
        S* row = out + size_t(y) * size_t(image.width) * size_t(channels);
        for (int x = 0; x < image.width; ++x, row += channels) {
            // The sample type decides the route, and it is fixed for each instantiation. In the
            // 16-bit case pixel16 does the widening, and the loop over channels leaves the alpha
            // out when three are asked for.
            if (sizeof(S) == 2) {
                Rgba16 p;
                image.pixel16(x, y, p);
                const uint16_t v[4] = {p.r, p.g, p.b, p.a};
                for (int k = 0; k < channels; ++k)
                    row[k] = S(v[k]);
                continue;
            }
            const size_t first = image.pixelIndex(x, y) * size_t(components);
            // The starting values supply a full alpha for images without one. A grey sample of 40
            // ends as 40, 40, 40, 255, of which the first channels samples are written.
            uint8_t v[4] = {0, 0, 0, 255};
            for (int k = 0; k < components && k < 4; ++k)
                v[k] = image.depth == IntImage::Depth16 ? uint8_t(image.data16()[first + size_t(k)] >> 8)
                                                         : image.data8()[first + size_t(k)];
            if (components == 1)
                v[1] = v[2] = v[0];
            for (int k = 0; k < channels; ++k)
                row[k] = S(v[k]);
        }
    });
}

} // namespace

bool encoderTakesPath(const DMString& path)
{
    const GrowString extension(path.extension());
    // This list and the tests in containerForPath must change together: an extension added here
    // alone would be written as JPEG.
    for (const char* known : {"jpg", "jpeg", "png", "tif", "tiff"})
        if (extension.equalsIgnoringCase(known))
            return true;
    std::printf("cannot save %s: no image type has its extension\n", path.c_str());
    return false;
}

platform::EncodeContainer containerForPath(const DMString& path)
{
    const GrowString extension(path.extension());
    if (extension.equalsIgnoringCase("png"))
        return platform::EncodeContainer::Png;
    if (extension.equalsIgnoringCase("tif") || extension.equalsIgnoringCase("tiff"))
        return platform::EncodeContainer::Tiff;
    // JPEG is the answer for every other extension, even an unknown one, so encodeAndWrite asks
    // encoderTakesPath first.
    return platform::EncodeContainer::Jpeg;
}

namespace {

// writeImageFile, or with asNewFile (non-null) only as a new file; *written (may be null)
// names the file written.
bool writeEncoded(const DMString& path, const platform::EncodeRequest& request,
                  const platform::NextNewName* asNewFile, DMString* written)
{
    std::unique_ptr<platform::ImagingFactory> factory = createImagingFactory();
    if (!factory) {
        showCodecErrorBox(kCannotSaveFileMessage);
        return false;
    }
    // The file is opened before the encoding, so a path that cannot be written is refused before
    // that work is spent.
    platform::ReplacingFile out = asNewFile
        ? platform::ReplacingFile(path, platform::ReplacingFile::NewFileOnly{*asNewFile})
        : platform::ReplacingFile(path);
    if (!out.file() || !request.pixels || request.width <= 0 || request.height <= 0) {
        // errno is kept aside because the calls and prints below may change it, and is put back so
        // that the caller can still see why the opening failed.
        const int error = errno;
        const std::string refusal = out.file() ? std::string() : platform::replaceRefusal(path);
        if (!refusal.empty())
            std::printf("cannot save %s: %s\n", path.c_str(), refusal.c_str());
        std::fputs(kBadFormatMessage, stdout);
        errno = error;
        return false;
    }
    std::vector<uint8_t> bytes;
    // Each return from here to the commit leaves the output uncommitted, including the one after a
    // short write.
    if (!factory->encode(request, bytes) || bytes.empty())
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return false;
    if (!out.commit())
        return false;
    // The name is reported after a successful commit, when it is final. It can differ from path if
    // a new file had to take a later name; on failure *written is not touched.
    if (written)
        *written = DMString(out.committedPath());
    return true;
}

// Declared early because the public functions below call it. The unnamed namespace blocks of one
// source file are the same namespace, so this is the function defined further down.
bool encodeAndWrite(const DMString& path, const IntImage& image, float quality, MediaInfo* info,
                    const platform::NextNewName* asNewFile, DMString* written);

} // namespace

bool writeImageFile(const DMString& path, const platform::EncodeRequest& request)
{
    return writeEncoded(path, request, nullptr, nullptr);
}

bool saveImage(const DMString& path, const IntImage& image, float quality, MediaInfo* info)
{
    // The raw format takes neither the quality nor the info.
    if (isLyi(path))
        return writeRawImage(path, image);
    return saveImageWithEncoder(path, image, quality, info);
}

bool saveImageWithEncoder(const DMString& path, const IntImage& image, float quality, MediaInfo* info)
{
    return encodeAndWrite(path, image, quality, info, nullptr, nullptr);
}

bool saveImageAsNewFile(const DMString& path, const IntImage& image, float quality, MediaInfo* info,
                        const platform::NextNewName& next, DMString* written)
{
    // A non-null &next is what makes writeEncoded create a new file instead of replacing one.
    return encodeAndWrite(path, image, quality, info, &next, written);
}

namespace {

bool encodeAndWrite(const DMString& path, const IntImage& image, float quality, MediaInfo* info,
                    const platform::NextNewName* asNewFile, DMString* written)
{
    if (!encoderTakesPath(path))
        return false;
    const platform::EncodeContainer container = containerForPath(path);
    const bool jpeg = container == platform::EncodeContainer::Jpeg;
    platform::EncodeRequest request;
    request.container = container;
    // The depth follows info, not the image: a 16-bit image without info is written with 8 bits,
    // and an 8-bit image whose info says 16 is widened. A record of 32 also gives 16.
    request.bits = info && info->bitsPerSample > 8 && !jpeg ? 16 : 8;
    request.channels = !jpeg && image.componentCount == 4 ? 4 : 3;
    request.width = image.width;
    request.height = image.height;
    // The caller's 0 to 100 becomes the request's 0 to 1, so 90 turns into 0.9.
    request.quality = quality * 0.01f;

    // Checked before any pixel is read, since fillPixels treats every depth other than Depth16 as
    // 8-bit data.
    if (!image.data || image.width <= 0 || image.height <= 0 ||
        (image.depth != IntImage::Depth8 && image.depth != IntImage::Depth16)) {
        std::fputs(kBadFormatMessage, stdout);
        return false;
    }

    // Properties: everything of the list but the maker note, which describes the camera's
    // own file layout and would point into nothing in the new file.
    platform::PhotoPropertyWriter properties;
    if (info && info->propertyList) {
        for (const MetadataEntry& entry : *info->propertyList) {
            if (entry.name == "System.Photo.MakerNote" || entry.name == "System.Photo.MakerNoteOffset")
                continue;
            properties.set(entry.name.c_str(), entry.value);
        }
    }
    if (info && !info->iccProfile.empty()) {
        // Values 1 and 2 are the ones loadImageWithDecoder recognises as the EXIF colour space, so
        // the kind survives a save and reload. PNG and TIFF, and a JPEG of another kind, carry the
        // profile bytes themselves.
        if (jpeg && (info->profileKind == DMColorManager::ProfileSrgb ||
                     info->profileKind == DMColorManager::ProfileAdobeRgb)) {
            const uint16_t space = info->profileKind == DMColorManager::ProfileSrgb ? 1 : 2;
            properties.set("System.Image.ColorSpace", platform::PropertyValue::fromUInt16(space));
        } else {
            request.iccProfile = info->iccProfile;
        }
    }
    request.properties = &properties;

    // The image's own samples go to the encoder as they are when they are in the layout it
    // takes; any other layout is converted into a copy first, on every core.
    const bool direct = image.componentCount == request.channels &&
                        (image.depth == IntImage::Depth16 ? 16 : 8) == request.bits;
    // Both buffers are declared outside the try block because request.pixels may point into one of
    // them until the encoding is done.
    std::vector<uint8_t> pixels8;
    std::vector<uint16_t> pixels16;
    // Widening before multiplying keeps large images from overflowing int: 40000 x 30000 x 3 is
    // 3.6 billion samples.
    const size_t samples = size_t(image.width) * size_t(image.height) * size_t(request.channels);
    try {
        if (direct) {
            request.pixels = image.data;
        } else if (request.bits == 16) {
            pixels16.resize(samples);
            fillPixels(image, request.channels, pixels16.data());
            request.pixels = pixels16.data();
        } else {
            pixels8.resize(samples);
            fillPixels(image, request.channels, pixels8.data());
            request.pixels = pixels8.data();
        }
    } catch (const std::bad_alloc&) {
        // The destination has not been opened yet, so running out of memory here leaves the disk
        // as it was.
        return false;
    }

    return writeEncoded(path, request, asNewFile, written);
}

} // namespace
