#pragma once
// The file-type tables: the only place that names what can be opened, saved, read as
// audio or written as video. Each table is built afresh for every request.

#include <cstdint>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"

// One row of a save-type table.
struct SaveTypeOptions {
    uint8_t usesQuality = 0;    // the save dialog offers its quality control
    int32_t bitsPerSample = 8;  // 8 in every record handed out
    int32_t formatCode = 6;     // 6 = 8-bit image, 7 = 16-bit image, 1 = H.264 video
};

// Every table appends its rows (display name, blank-separated lower-case extensions
// whose first is the preferred one) to the lists it is given, except the GrowStringArray
// form of the loadable table, which replaces the lists' contents. Lists passed as
// pointers may be null and are then skipped.

void loadableImageTypes(std::vector<DMString>& extensionLists, std::vector<DMString>& names);
void loadableImageTypes(GrowStringArray& extensionLists, GrowStringArray& names);

// The saveable image types; leaveOutJpeg drops the "Jpeg Image" row.
void saveImageTypes(std::vector<DMString>& extensionLists, std::vector<DMString>& names,
                    std::vector<SaveTypeOptions>* options = nullptr, bool leaveOutJpeg = false);
void saveImageTypes(GrowStringArray& extensionLists, GrowStringArray& names,
                    GrowArray<SaveTypeOptions>* options = nullptr, bool leaveOutJpeg = false);

void videoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>& names);
void videoFileTypes(GrowStringArray& extensionLists, GrowStringArray& names);

// The fixed tables of the media reader (DMMediaLoader::audioFileTypes and
// DMMediaLoader::videoFileTypes give these) and of the video writer
// (DMMediaSaver::videoSaveTypes).
void mediaLoaderAudioFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names);
void mediaLoaderVideoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names);
void mediaSaverVideoSaveTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names,
                              std::vector<SaveTypeOptions>* options);

// Every loadable image extension once, in table order (21), or only "png", "tif" and
// "tiff" with the flag.
std::vector<DMString> imageExtensions(bool onlyPngAndTiff = false);
GrowStringArray imageExtensionArray(bool onlyPngAndTiff = false);
// Every video file extension in table order (8).
GrowStringArray videoExtensionArray();

// The single extensions of a file kind: 0 loadable images, 2 video files; any other
// kind gives an empty list.
GrowStringArray fileExtensionsOfKind(int kind);
// Whether the text after the path's last "." is one of the kind's extensions, ignoring
// case; false for a path without an extension.
bool hasExtensionOfKind(const DMString& path, int kind);

// The first row whose extension list holds the extension (ignoring case) and, unless
// requiredCode is -1, whose format code is requiredCode; -1 when none does.
int findFileTypeIndex(const GrowString& extension, const GrowStringArray& extensionLists,
                      const GrowArray<SaveTypeOptions>& options, int requiredCode);
