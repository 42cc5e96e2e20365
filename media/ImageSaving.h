#pragma once
// Saving a finished IntImage as JPEG, PNG or TIFF (8 or 16 bits) with the colour profile
// and photo properties of its MediaInfo, or as a ".lyi" raw file.

#include "dunmarrow_std_core/data/DMString.h"
#include "platform/FileSystem.h"
#include "platform/ImagingFactory.h"

class IntImage;
struct MediaInfo;

// A ".lyi" path (any case) goes to writeRawImage; every other one to the encoders.
bool saveImage(const DMString& path, const IntImage& image, float quality, MediaInfo* info);
// The encoder path: "png" is PNG, "tif" and "tiff" TIFF (deflate), "jpg" and "jpeg" JPEG
// with the quality (0..100); any other extension is refused (false, a line on standard
// output, nothing written). 16 bits when info says more than 8 (JPEG always 8). The
// file is replaced only once it was written whole: on any failure the answer is false
// and an existing file at the path is left as it was.
bool saveImageWithEncoder(const DMString& path, const IntImage& image, float quality, MediaInfo* info);
// The encoder path for a batch's outputs, whose names were chosen before they are written:
// the file is made only as a new one (platform::ReplacingFile::NewFileOnly), at the path
// or, where something stands there by then, at the first name `next` gives that nothing
// stands at; nothing at any of those names is replaced or written through. *written (may
// be null) names the file written.
bool saveImageAsNewFile(const DMString& path, const IntImage& image, float quality, MediaInfo* info,
                        const platform::NextNewName& next, DMString* written);

// Whether an encoder takes the path's extension ("jpg", "jpeg", "png", "tif", "tiff",
// ignoring case). When none does, prints "cannot save <path>: no image type has its
// extension" and answers false. Both save paths ask it before anything else, so a name the
// user gave "photo.bmp" (or no extension at all) never quietly holds a JPEG.
bool encoderTakesPath(const DMString& path);
// The container a save path asks for, by its extension ignoring case.
platform::EncodeContainer containerForPath(const DMString& path);
// Encodes the request into a temporary file beside the path and renames it over the path
// once every byte is written. When the file cannot be created or the request has no
// pixels, prints kBadFormatMessage (after a line saying why, when what stands at the path
// may not be replaced: see platform::replaceRefusal); any failure answers false.
bool writeImageFile(const DMString& path, const platform::EncodeRequest& request);

// The line printed on standard output when the file or its layout is refused.
extern const char* const kBadFormatMessage; // "SORRY - bad format for this format\n"
// The "Error" box text when no encoder factory exists.
extern const char* const kCannotSaveFileMessage;
