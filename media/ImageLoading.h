#pragma once
// Loading a still picture into an IntImage: upright, 8 or 16 bits, RGB or RGBA, with its
// colour profile, bit depth and photo properties in a MediaInfo.

#include <memory>

#include "dunmarrow_std_core/data/DMString.h"
#include "platform/ImagingFactory.h"

class IntImage;
struct MediaInfo;

// A ".lyi" path (any case) goes to readRawImage, every other path to the codecs. With
// applyProfile the pixels are converted from the file's profile to the display's.
bool loadImage(const DMString& path, IntImage& image, bool applyProfile, MediaInfo* info);
// The codec path of loadImage. False for a file no decoder takes (silently) and for one
// that cannot be decoded ("Cannot load format 004."). The image and info are changed
// only by a load that succeeds.
bool loadImageWithDecoder(const DMString& path, IntImage& image, bool applyProfile, MediaInfo* info);

// The decoder and encoder factory of the imaging layer.
std::unique_ptr<platform::ImagingFactory> createImagingFactory();

// "Error" box texts of the loaders.
extern const char* const kCannotCreateFileLoaderMessage; // "Cannot create file loader 001."
extern const char* const kCannotLoadFormatMessage;       // "Cannot load format 004."
