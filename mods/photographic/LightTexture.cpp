/*
 * Turns PNG text built into the program into pixel images and keeps one decoded copy for each of
 * two effects. An accessor takes its effect's lock, and the first call joins the text, decodes it
 * and stores the result, which later calls return. The seed hash stands apart and touches no
 * shared state.
 */
#include "mods/photographic/LightTexture.h"

#include <QByteArray>
#include <QImage>

#include <mutex>
#include <vector>

#include "dunmarrow_std_core/data/Base64.h"
#include "dunmarrow_std_core/data/Globals.h"

DMString lightTextureBase64()
{
    DMString text;
    for (const char* piece : lightTexturePieces)
        text += piece;
    return text;
}

bool decodeLightTexture(const DMString& base64, ByteImage& image)
{
    std::vector<uint8_t> bytes;
    if (!base64Decode(base64, bytes) || bytes.empty())
        return false;
    // Decoded from memory: the picture needs no temporary file.
    QImage picture;
    if (!picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG"))
        return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    image.resize(rgb.width(), rgb.height(), 3);
    if (!image.data)
        return false;
    // Copied line by line because QImage pads each line to a multiple of four bytes: 10 pixels
    // take 30 bytes but occupy 32.
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        std::copy(line, line + size_t(rgb.width()) * 3, image.row(y));
    }
    return true;
}

namespace {

ByteImage* loadTexture()
{
    auto* image = new ByteImage(10, 10, 3);
    image->scale = 1.0f;
    if (!decodeLightTexture(lightTextureBase64(), *image)) {
        // The placeholder is filled, so a failed load never shows uninitialised pixels.
        image->resize(10, 10, 3);
        image->fill(255.0f, 0.0f, 0.0f, 255.0f);
    }
    return image;
}

const ByteImage& cachedTexture(std::mutex& lock, ByteImage*& cache)
{
    // Held through the decoding, so a second caller waits and then finds the cache filled instead
    // of decoding again.
    std::lock_guard<std::mutex> hold(lock);
    if (!cache)
        cache = loadTexture();
    return *cache;
}

ByteImage* bokehCache = nullptr;     // never freed
ByteImage* lensFlareCache = nullptr; // never freed

} // namespace

const ByteImage& bokehLightTexture() { return cachedTexture(bokehLightsImageLock, bokehCache); }

const ByteImage& lensFlareLightTexture() { return cachedTexture(lensFlareImageLock, lensFlareCache); }

int32_t placementHash(int32_t seed)
{
    // Unsigned arithmetic wraps as the pattern needs; signed overflow would be undefined.
    const uint32_t s = static_cast<uint32_t>(seed);
    const uint32_t n = s ^ (s << 13);
    // The mask clears the sign bit, so the cast cannot turn negative; seed 0 leaves only the last
    // constant and gives 1376312589.
    const uint32_t h = ((n * n * 60493u + 19990303u) * n - 771171059u) & 0x7fffffffu;
    return static_cast<int32_t>(h);
}
