#pragma once
// Pictures the loader and saver tests make with the libraries themselves: a HEIC from
// libheif's encoder, a small DNG written with libtiff, ICC profiles from Little CMS.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <lcms2.h>
#include <libheif/heif.h>
#include <tiffio.h>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "tests/support/PhotoFixtures.h"

namespace imagingfixtures {

// A bare little-endian EXIF block (TIFF header and one directory) holding Orientation v.
inline std::vector<uint8_t> exifOrientationBlock(uint16_t v)
{
    return {'I', 'I', 42, 0, 8, 0, 0, 0,  // header, first directory at 8
            1, 0,                         // one entry
            0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(v), uint8_t(v >> 8), 0, 0, // Orientation SHORT 1
            0, 0, 0, 0};                  // no next directory
}

// A 64 x 32 HEIC, left half red and right half blue, stored with a rotation property of
// orientation 6 and an EXIF orientation of 6 as cameras write both.
inline bool writeHeic(const std::string& path)
{
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(ctx);
        return false;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = nullptr;
    heif_image_create(64, 32, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 64, 32, 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = plane + y * stride + x * 3;
            p[0] = x < 32 ? 230 : 20;
            p[1] = 20;
            p[2] = x < 32 ? 20 : 230;
        }
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_90_cw;
    heif_image_handle* handle = nullptr;
    bool ok = heif_context_encode_image(ctx, image, encoder, options, &handle).code == heif_error_Ok;
    const std::vector<uint8_t> exif = exifOrientationBlock(6);
    // libheif wants the 4-byte offset of the TIFF header in front of the block.
    std::vector<uint8_t> withOffset = {0, 0, 0, 0};
    withOffset.insert(withOffset.end(), exif.begin(), exif.end());
    ok = ok && heif_context_add_exif_metadata(ctx, handle, withOffset.data(), int(withOffset.size())).code ==
                   heif_error_Ok;
    ok = ok && heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok;
    heif_encoding_options_free(options);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

// A 64 x 32 DNG of 16-bit RGGB samples, bright in its left half and dark in its right,
// stored with Orientation 6.
inline bool writeDng(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const uint32_t width = 64, height = 32;
    const uint8_t version[4] = {1, 4, 0, 0};
    const uint16_t repeat[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    const float matrix[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const float neutral[3] = {1.0f, 1.0f, 1.0f};
    const uint32_t white[1] = {65535};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // CFA
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, 6);
    TIFFSetField(tif, TIFFTAG_MAKE, "Lumiyo");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test DNG");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Lumiyo Test DNG");
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, white);
    std::vector<uint16_t> row(width);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            row[x] = x < width / 2 ? 40000 : 2000;
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// ICC bytes of an RGB profile with sRGB primaries and a straight (gamma 1.0) curve.
inline std::vector<uint8_t> gammaOneProfile()
{
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// Copies the fixture picture to `to` with the ICC profile embedded (ImageMagick assigns a
// profile to a picture that has none without touching its pixels).
inline bool withProfile(const std::string& from, const std::string& to, const std::vector<uint8_t>& icc)
{
    const std::string profile = to + ".icc";
    testsupport::writeBytes(profile, icc);
    const std::string command = "convert '" + from + "' -profile '" + profile + "' '" + to + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Runs the exiv2 program with the arguments on the file.
inline bool exiv2(const std::string& arguments, const std::string& file)
{
    const std::string command = "exiv2 -q " + arguments + " '" + file + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace imagingfixtures
