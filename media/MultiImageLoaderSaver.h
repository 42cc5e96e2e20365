#pragma once
// The loader-saver object: pictures into and out of the effect engine's 8-bit and float
// images directly, with ":/" resource pictures read through Qt and the photo properties
// kept with the image. It does not turn pictures upright or read colour profiles.

#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

// The abstract loader-saver; instances are deleted as the derived type.
class ImageLoaderSaver {
public:
    // The last argument of the loads has no effect; callers pass 0.
    virtual bool load(const GrowString& path, FloatImage& image, int flags = 0) = 0;
    virtual bool load(const GrowString& path, ByteImage& image, int flags = 0) = 0;
    virtual bool save(const GrowString& path, const FloatImage& image, float quality) = 0;
    virtual bool save(const GrowString& path, const ByteImage& image, float quality) = 0;

protected:
    ~ImageLoaderSaver() = default;
};

class MultiImageLoaderSaver final : public ImageLoaderSaver {
public:
    // 1 makes the encoders write 16-bit samples, anything else 8-bit.
    int32_t outputDepth = 0;

    // Resizes the image to the picture keeping its channel count and fills it: ".lyi"
    // files by the raw reader, ":/" paths through QImage (false, silently, for a missing
    // resource), everything else through the codecs, stored as sample x 0.0038910506
    // (floats keep the product, bytes its integer part). The photo properties replace
    // the image's metadata when the file has any.
    bool load(const GrowString& path, FloatImage& image, int flags = 0) override;
    bool load(const GrowString& path, ByteImage& image, int flags = 0) override;
    // ".lyi" by the raw writer; otherwise as saveImage does by extension, 16 bits when
    // outputDepth is 1, with the image's photo properties and no colour profile.
    bool save(const GrowString& path, const FloatImage& image, float quality) override;
    bool save(const GrowString& path, const ByteImage& image, float quality) override;
};

// The program-wide instance (null until the main window makes one). Installing it also
// installs its 8-bit load as the ByteImage file constructor's loader; null removes both.
// The caller keeps ownership.
void setProgramImageLoaderSaver(MultiImageLoaderSaver* instance);
MultiImageLoaderSaver* programImageLoaderSaver();

// "Error" box texts of the class path.
extern const char* const kCannotCreateLoaderMessage; // "Cannot create file loader."
extern const char* const kCannotDecodeFileMessage;   // "Cannot decode file."
extern const char* const kCannotLoadFrameMessage;    // "Cannot load frame."
extern const char* const kCannotLoadFormatShortMessage; // "Cannot load format."
