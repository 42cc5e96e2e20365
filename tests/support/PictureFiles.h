#pragma once
// Test helper: small picture files written by the tests themselves: 8-bit PNGs through
// Qt (with or without alpha) and 16-bit TIFFs or PNGs through the program's encoder.

#include <functional>
#include <string>

#include <QColor>
#include <QImage>

#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"

namespace testsupport {

// Writes a width x height ARGB picture whose pixel (x, y) is colour(x, y).
inline bool writePng(const std::string& path, int width, int height, const std::function<QColor(int, int)>& colour)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, colour(x, y));
    return picture.save(QString::fromStdString(path), "PNG");
}

// Writes a 16-bit picture (RGB or RGBA) in the format of the path's extension.
inline bool writeSixteenBit(const std::string& path, int width, int height, int format,
                            const std::function<Rgba16(int, int)>& colour)
{
    IntImage picture(width, height, format, IntImage::Depth16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel16(x, y, colour(x, y));
    return saveImage(DMString(path), picture, 0.9f, nullptr);
}

// Writes an RGB picture of one grey level through the program's encoder, 8 or 16 bits
// per sample (16: the level x 257).
inline bool writeFlatPhoto(const std::string& path, int width, int height, int bits, uint8_t level)
{
    IntImage image(width, height, IntImage::RGB, bits == 16 ? IntImage::Depth16 : IntImage::Depth8);
    for (int i = 0; i < width * height * 3; ++i) {
        if (bits == 16)
            image.data16()[i] = uint16_t(level * 257);
        else
            image.data8()[i] = level;
    }
    MediaInfo info;
    info.bitsPerSample = bits;
    return saveImage(DMString(path), image, 90, &info);
}

}  // namespace testsupport
