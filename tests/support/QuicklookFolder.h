#pragma once
// Test helper: a folder of small generated pictures and a Quicklook model over it, with
// its thumbnail cache beside it.

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "desktop_only/QuicklookModel.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageSaving.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// An 8-bit RGB picture of that size, one shade throughout, in the format of the path's
// extension.
inline void writePicture(const std::string& path, int width, int height, uint8_t shade = 128)
{
    IntImage picture(width, height, IntImage::RGB, IntImage::Depth8);
    std::memset(picture.data8(), shade, picture.byteCount());
    ASSERT_TRUE(saveImage(DMString(path), picture, 90.0f, nullptr)) << path;
}

struct QuicklookFolder {
    TempFolder root;
    std::string photos = root / "photos";
    std::string cache = root / "Thumb Cache";
    QuicklookModel model{DMString(cache)};

    QuicklookFolder() { std::filesystem::create_directories(photos); }
    std::string photo(const std::string& name) const { return photos + "/" + name; }
    std::string cacheFile(const std::string& name) const { return cache + "/" + name; }
    // The model shows the folder, rescanned.
    void show(const std::string& folder)
    {
        model.folder = folderPathWithSlash(DMString(folder));
        model.scan();
    }
    void show() { show(photos); }
};

}  // namespace testsupport
