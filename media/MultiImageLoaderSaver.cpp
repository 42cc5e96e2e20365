/*
 * Moves pictures between files and the 8-bit or float image buffers. A load picks one of three
 * routes by path (raw reader, Qt resource, codecs), and the two routes handled here decode
 * completely before resizing the image and filling its rows in parallel. A save goes either to the
 * raw writer or through an encode request holding interleaved 8-bit or 16-bit samples plus the
 * photo properties kept as the image's metadata. The public overloads only choose the sample type;
 * templates do the work. One atomic pointer names the program-wide instance, which a plain
 * function hook uses for byte images.
 */
#include "media/MultiImageLoaderSaver.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

#include <QImage>
#include <QString>

#include "media/CodecErrorBox.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"
#include "media/MultiImageLoaderSaverMetadata.h"
#include "media/RawImageFile.h"
#include "platform/Parallel.h"

const char* const kCannotCreateLoaderMessage = "Cannot create file loader.";
const char* const kCannotDecodeFileMessage = "Cannot decode file.";
const char* const kCannotLoadFrameMessage = "Cannot load frame.";
const char* const kCannotLoadFormatShortMessage = "Cannot load format.";

namespace {

// Not owned: whoever installed the instance must install null or another one before destroying it.
std::atomic<MultiImageLoaderSaver*> gProgramLoaderSaver{nullptr};

bool programByteLoad(const GrowString& path, ByteImage& image)
{
    // Read once into a local, so the null test and the call see the same pointer even if another
    // thread swaps the instance in between.
    MultiImageLoaderSaver* instance = gProgramLoaderSaver.load();
    return instance && instance->load(path, image, 0);
}

bool isLyi(const GrowString& path)
{
    return path.extension().equalsIgnoringCase("lyi");
}

// 255/65535 rounded to single precision; the product maps 257 k back to k.
constexpr float kSixteenToEight = 0.0038910506f;

// Floats keep the fraction and bytes lose it: a 16-bit sample of 400 becomes about 1.556 in a
// float image and 1 in a byte image.
inline void store(float& sample, uint16_t v) { sample = float(v) * kSixteenToEight; }
inline void store(uint8_t& sample, uint16_t v) { sample = uint8_t(float(v) * kSixteenToEight); }
inline void storeByte(float& sample, int v) { sample = float(v); }
inline void storeByte(uint8_t& sample, int v) { sample = uint8_t(v); }

// The class path's bits per sample: 8 for the 8-bit colour layouts it names, 16 for
// 16-bit RGB(A), 0 for anything else.
int32_t classBits(platform::SourcePixelFormat format)
{
    switch (format) {
    case platform::SourcePixelFormat::Indexed8:
    case platform::SourcePixelFormat::Rgb24:
    case platform::SourcePixelFormat::Rgba32:
        return 8;
    case platform::SourcePixelFormat::Rgb48:
    case platform::SourcePixelFormat::Rgba64:
        return 16;
    default:
        return 0;
    }
}

template <typename T>
bool loadResource(const GrowString& path, ImageBuffer<T>& image)
{
    const QImage picture(QString::fromUtf8(path.c_str()));
    if (picture.isNull())
        return false;
    // Only reached once the picture is decoded, so a missing resource leaves the image as it was.
    // The resize keeps the channel count, which is why it is read from the image afterwards.
    image.resize(picture.width(), picture.height());
    const int channels = image.fPixelWidth;
    // R, G, B, and alpha only for more than three channels; never past the pixel.
    const int take = std::min(channels, 4);
    // Each call writes only its own row and merely reads the picture, so rows may run at the same
    // time.
    parallelFor(0, image.height, [&](int y) {
        T* out = image.row(y);
        for (int x = 0; x < image.width; ++x, out += channels) {
            // QRgb is laid out as 0xAARRGGBB: 0x80FF4020 yields 255, 64, 32 and alpha 128.
            const QRgb argb = picture.pixel(x, y);
            const int v[4] = {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                              int((argb >> 24) & 0xFF)};
            for (int k = 0; k < take; ++k)
                storeByte(out[k], v[k]);
        }
    });
    return true;
}

template <typename T>
bool loadWithCodecs(const GrowString& path, ImageBuffer<T>& image)
{
    std::unique_ptr<platform::ImagingFactory> factory = createImagingFactory();
    if (!factory) {
        showCodecErrorBox(kCannotCreateLoaderMessage);
        return false;
    }
    platform::DecodedImage decoded;
    const platform::DecodeStatus status = factory->decodeFile(path.c_str(), decoded);
    // The absence of a decoder gets its own message; any other failure shares the text used when
    // the pixel buffer cannot be allocated.
    if (status == platform::DecodeStatus::NoDecoder) {
        showCodecErrorBox(kCannotDecodeFileMessage);
        return false;
    }
    if (status != platform::DecodeStatus::Ok) {
        showCodecErrorBox(kCannotLoadFormatShortMessage);
        return false;
    }
    try {
        image.resize(decoded.width, decoded.height);
    } catch (const std::bad_alloc&) {
        showCodecErrorBox(kCannotLoadFormatShortMessage);
        return false;
    }
    const int channels = image.fPixelWidth;
    const int take = std::min(channels, 4);
    parallelFor(0, image.height, [&](int y) {
        // The decoded rows are tightly packed with four 16-bit samples per pixel, whatever the
        // image's channel count, so input steps by 4 and output by channels. A one-channel image
        // therefore receives only red.
        const uint16_t* in = decoded.rgba.get() + size_t(y) * size_t(decoded.width) * 4;
        T* out = image.row(y);
        for (int x = 0; x < image.width; ++x, in += 4, out += channels)
            for (int k = 0; k < take; ++k)
                store(out[k], in[k]);
    });
    if (decoded.properties) {
        auto* metadata = new MultiImageLoaderSaverMetadata;
        readPhotoMetadata(*metadata, *decoded.properties);
        metadata->bitsPerSample = classBits(decoded.sourceFormat);
        image.setMetadata(metadata);
    }
    return true;
}

template <typename T>
bool loadAny(const GrowString& path, ImageBuffer<T>& image)
{
    // The extension is tested first, so ":/a.lyi" goes to the raw reader, not to Qt. A bare ":/"
    // is too short for a resource and falls through to the codecs.
    if (isLyi(path))
        return readRawImage(path, image);
    if (path.length() > 2 && path.charAt(0) == ':' && path.charAt(1) == '/')
        return loadResource(path, image);
    return loadWithCodecs(path, image);
}

// A float sample as the encoder takes it: clamped, then truncated.
inline uint8_t to8(float v) { return !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : uint8_t(v); }
inline uint8_t to8(uint8_t v) { return v; }
// Scaling by 257 takes 255 to exactly 65535, and doing it before truncation keeps the fraction:
// 128.7 becomes 33075, where truncating first would give 32896. The negated comparison also sends
// NaN to 0.
inline uint16_t to16(float v)
{
    const float x = v * 257.0f;
    return !(x > 0.0f) ? 0 : x >= 65535.0f ? 65535 : uint16_t(x);
}
inline uint16_t to16(uint8_t v) { return uint16_t(v * 257); }

template <typename T>
bool saveAny(const GrowString& path, const ImageBuffer<T>& image, float quality, int32_t outputDepth)
{
    if (isLyi(path))
        return writeRawImage(path, image);
    const DMString target(path.c_str());
    if (!encoderTakesPath(target))
        return false;
    platform::EncodeRequest request;
    request.container = containerForPath(target);
    const bool jpeg = request.container == platform::EncodeContainer::Jpeg;
    // JPEG is held to 8 bits and three channels, even when outputDepth is 1 or the image has
    // alpha.
    request.bits = outputDepth == 1 && !jpeg ? 16 : 8;
    request.channels = !jpeg && image.fPixelWidth == 4 ? 4 : 3;
    request.width = image.width;
    request.height = image.height;
    request.quality = quality * 0.01f;

    platform::PhotoPropertyWriter properties;
    // The cast gives null for an image without metadata or with another metadata type; the writer
    // then stays empty and the save continues.
    if (const auto* metadata = dynamic_cast<const MultiImageLoaderSaverMetadata*>(image.metadata))
        writePhotoMetadata(*metadata, properties);
    request.properties = &properties;

    if (!image.data || image.width <= 0 || image.height <= 0) {
        std::fputs(kBadFormatMessage, stdout);
        return false;
    }
    const int channels = image.fPixelWidth;
    const int out = request.channels;
    // Widening before multiplying matters: 30000 x 30000 x 3 is 2.7 billion, beyond a 32-bit int.
    const size_t samples = size_t(image.width) * size_t(image.height) * size_t(out);
    std::vector<uint8_t> pixels8;
    std::vector<uint16_t> pixels16;
    // Where each output sample comes from: a grey image gives its one colour to all three,
    // and a missing alpha is full (-1).
    auto sampleIndex = [&](int k) { return k < 3 ? (channels >= 3 ? k : 0) : (channels >= 4 ? 3 : -1); };
    try {
        if (request.bits == 16)
            pixels16.resize(samples);
        else
            pixels8.resize(samples);
    } catch (const std::bad_alloc&) {
        return false;
    }
    parallelFor(0, image.height, [&](int y) {
        const T* in = image.row(y);
        for (int x = 0; x < image.width; ++x, in += channels) {
            // Index of the pixel's first output sample: at width 10 with three channels, x = 2, y
            // = 1 gives (10 + 2) x 3 = 36.
            const size_t first = (size_t(y) * size_t(image.width) + size_t(x)) * size_t(out);
            for (int k = 0; k < out; ++k) {
                const int from = sampleIndex(k);
                if (request.bits == 16)
                    pixels16[first + size_t(k)] = from < 0 ? 65535 : to16(in[from]);
                else
                    pixels8[first + size_t(k)] = from < 0 ? 255 : to8(in[from]);
            }
        }
    });
    // The request only borrows the pixel vectors and the property writer, so these locals must
    // outlive the writeImageFile call. The untyped pointer is to be read according to
    // request.bits.
    request.pixels = request.bits == 16 ? static_cast<const void*>(pixels16.data()) : pixels8.data();
    return writeImageFile(target, request);
}

} // namespace

bool MultiImageLoaderSaver::load(const GrowString& path, FloatImage& image, int)
{
    return loadAny(path, image);
}

bool MultiImageLoaderSaver::load(const GrowString& path, ByteImage& image, int)
{
    return loadAny(path, image);
}

bool MultiImageLoaderSaver::save(const GrowString& path, const FloatImage& image, float quality)
{
    return saveAny(path, image, quality, outputDepth);
}

bool MultiImageLoaderSaver::save(const GrowString& path, const ByteImage& image, float quality)
{
    return saveAny(path, image, quality, outputDepth);
}

void setProgramImageLoaderSaver(MultiImageLoaderSaver* instance)
{
    // The pointer is set before the hook, so a hook just installed finds its instance; during
    // removal, a call through the old hook sees null and returns false.
    gProgramLoaderSaver.store(instance);
    setByteImageFileLoader(instance ? &programByteLoad : nullptr);
}

MultiImageLoaderSaver* programImageLoaderSaver()
{
    return gProgramLoaderSaver.load();
}
