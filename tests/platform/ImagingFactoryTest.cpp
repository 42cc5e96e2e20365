// The decoders against damaged and hostile files: each is refused with a failed load,
// quickly and without taking memory the file cannot fill, in a child process whose peak
// resident size is read when it ends. Valid pictures that compress very well still load.
#include "platform/ImagingFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include "tests/support/ChildRun.h"
#include "tests/support/HostileImages.h"
#include "tests/support/HostileMetadata.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempFolder.h"

using hostileimages::Bytes;
using platform::DecodeStatus;
using testsupport::ChildRun;
using testsupport::inChild;

namespace {

// Lets the process map only `more` bytes beyond what it has mapped already.
void capAddressSpace(rlim_t more)
{
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const rlim_t used = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGE_SIZE));
    const struct rlimit cap = {used + more, used + more};
    ::setrlimit(RLIMIT_AS, &cap);
}

int decodeStatus(const Bytes& file)
{
    platform::ImagingFactory factory;
    platform::DecodedImage image;
    return int(factory.decodeBytes(file.data(), file.size(), image));
}

bool refused(int code)
{
    return code == int(DecodeStatus::Failed) || code == int(DecodeStatus::TooLarge);
}

// A TIFF written by libtiff: width x height of 8-bit RGB whose sample (x, y, k) is
// (x + 2y + 50k) mod 256, deflate with the horizontal predictor, in tiles when given.
Bytes libtiffPicture(const testsupport::TempFolder& folder, uint32_t width, uint32_t height, uint32_t tile,
                     bool separate = false)
{
    const std::string path = folder / "written.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    const int planes = separate ? 3 : 1;
    const size_t perPixel = separate ? 1 : 3;
    if (tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
        std::vector<uint8_t> block(size_t(tile) * tile * perPixel);
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t ty = 0; ty < height; ty += tile)
                for (uint32_t tx = 0; tx < width; tx += tile) {
                    for (uint32_t r = 0; r < tile; ++r)
                        for (uint32_t c = 0; c < tile; ++c)
                            for (size_t k = 0; k < perPixel; ++k)
                                block[(size_t(r) * tile + c) * perPixel + k] =
                                    uint8_t(tx + c + 2 * (ty + r) + 50 * (separate ? plane : int(k)));
                    TIFFWriteTile(tif, block.data(), tx, ty, 0, uint16_t(plane));
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        std::vector<uint8_t> row(size_t(width) * 3);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    row[size_t(x) * 3 + k] = uint8_t(x + 2 * y + 50 * k);
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
    }
    TIFFClose(tif);
    const std::string bytes = testsupport::readFile(path);
    return Bytes(bytes.begin(), bytes.end());
}

// A seed file of the decoder's fuzz target.
Bytes seedFile(const char* name)
{
    const std::string bytes =
        testsupport::readFile(std::string(LUMIYO_SOURCE_DIR) + "/tests/fuzz/seeds/fuzz_image_decoder/" + name);
    return Bytes(bytes.begin(), bytes.end());
}

// A flat mid-grey 8-bit RGB picture through the layer's own encoder.
Bytes flatPicture(platform::EncodeContainer container, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3, 128);
    platform::EncodeRequest request;
    request.container = container;
    request.width = width;
    request.height = height;
    request.pixels = pixels.data();
    Bytes file;
    platform::ImagingFactory().encode(request, file);
    return file;
}

} // namespace

// The damaged files of the bug report, each in a process of its own: refused (never an
// abort), within a second and under 1 GB at the peak.
TEST(ImagingFactoryHostile, DamagedFilesAreRefusedQuicklyAndSmall)
{
    const Bytes photo = hostileimages::jpegPhoto();
    ASSERT_EQ(decodeStatus(photo), int(DecodeStatus::Ok));
    const Bytes restarts = hostileimages::jpegPhoto(1200, 800, 1);
    const size_t tenth = hostileimages::restartMarker(restarts, 9);
    ASSERT_LT(tenth, restarts.size());
    const Bytes progressive = hostileimages::jpegPhoto(1200, 800, 0, true);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"tiled TIFF, 32768 x 32768 tile of float samples", hostileimages::tiffTileOfFloats()},
        {"TIFF, one 65536 x 65536 tile", hostileimages::tiffHugeTile()},
        {"16384 x 16384 TIFF, one tile of 13 samples", hostileimages::tiffTileOfManySamples()},
        // Found by the decoder's fuzzer at the real pixel limit: a 16384 x 16384 strip of
        // 13 samples (3.25 GiB) over a few bytes.
        {"TIFF of 138 bytes declaring a strip of 3.25 GiB", seedFile("strip_of_many_samples.tif")},
        {"16384 x 16384 TIFF, second strip without bytes", hostileimages::tiffMissingStrip(false)},
        {"16384 x 16384 TIFF, second strip past the end", hostileimages::tiffMissingStrip(true)},
        {"16384 x 16384 JPEG of headers only", hostileimages::jpegHeaderOnly()},
        {"JPEG cut at 60 %", hostileimages::jpegCut(photo, 0.6, false)},
        {"JPEG cut at 60 % with an end marker", hostileimages::jpegCut(photo, 0.6, true)},
        {"JPEG with restart markers cut before its tenth", hostileimages::jpegCutAt(restarts, tenth, false)},
        {"JPEG with restart markers cut before its tenth, with an end marker",
         hostileimages::jpegCutAt(restarts, tenth, true)},
        {"progressive JPEG cut at 60 % with an end marker", hostileimages::jpegCut(progressive, 0.6, true)},
        {"4096 x 4096 progressive JPEG of 10000 scans", hostileimages::jpegManyScans(4096, 4096, 10000)},
        {"16384 x 16384 progressive JPEG of 200 scans", hostileimages::jpegManyScans(16384, 16384, 200)},
        // Found by the decoder's fuzzer at the real pixel limit: a sequential 16384 x 16384
        // JPEG whose scan has two bytes of data before the next scan's header.
        {"JPEG of 860 bytes whose scan ends at the next one", seedFile("scan_ended_by_the_next_scan.jpg")},
        // Found by the same fuzzer: a progressive 16384 x 16384 grey JPEG whose one scan of
        // DC stops at a marker code 3 KB into its 85 KB of data, the rest of the picture
        // left to be made up (12 s under AddressSanitizer before it opened).
        {"progressive JPEG whose DC scan stops at a marker", seedFile("dc_scan_stopped_by_a_marker.jpg")},
        {"16384 x 16384 interlaced PNG cut to 8000 bytes of its data", hostileimages::pngInterlacedCut()},
        // Found by the decoder's fuzzer: an image grid declaring a 63492 x 16415 canvas.
        {"HEIF of 706 bytes with a grid of a billion pixels", seedFile("grid_too_large.heic")},
    };
    EXPECT_EQ(cases[0].file.size(), 158u);
    EXPECT_EQ(cases[1].file.size(), 122u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun run = inChild([&] { return decodeStatus(c.file); });
        EXPECT_TRUE(run.exited);
        EXPECT_TRUE(refused(run.code)) << run.code;
        if (testsupport::kSanitizerBuild)
            continue;
        EXPECT_LT(run.seconds, 1.0);
        EXPECT_LT(run.peakMb, 1024.0);
    }
}

// Damage inside a JPEG's data that libjpeg recovers from, as the usual image tools do:
// a restart marker with a bit error (the first byte, the code turned into a marker that
// does not exist, the code of the next marker) and a flipped byte inside a band of blocks
// open, and the rows away from the damaged bands are the intact file's.
TEST(ImagingFactoryHostile, AJpegDamagedInsideItsDataOpensWithTheRestIntact)
{
    const Bytes intact = hostileimages::jpegPhoto(640, 480, 1);
    platform::DecodedImage whole;
    ASSERT_EQ(platform::ImagingFactory().decodeBytes(intact.data(), intact.size(), whole), DecodeStatus::Ok);
    const size_t fifth = hostileimages::restartMarker(intact, 4), eleventh = hostileimages::restartMarker(intact, 10);
    const size_t twelfth = hostileimages::restartMarker(intact, 11);
    ASSERT_LT(twelfth, intact.size());
    const size_t inside = (eleventh + twelfth) / 2;
    ASSERT_NE(intact[inside], 0xFF);
    ASSERT_NE(intact[inside - 1], 0xFF);
    // Bands of 16 rows: the fifth marker ends band 4, the eleventh band 10. libjpeg's
    // smooth chroma reaches one row into each neighbouring band, and a marker read as the
    // next one costs a second band.
    const struct {
        const char* name;
        Bytes file;
        int firstDamaged, endDamaged; // rows
    } rows[] = {
        {"fifth restart marker 0x7F 0xD4", hostileimages::jpegWithByte(intact, fifth, 0x7F), 79, 97},
        {"fifth restart marker 0xFF 0x94", hostileimages::jpegBrokenRestart(), 79, 97},
        {"fifth restart marker 0xFF 0xD5", hostileimages::jpegWithByte(intact, fifth + 1, 0xD5), 79, 113},
        {"a byte inside band 11 flipped", hostileimages::jpegWithByte(intact, inside, intact[inside] ^ 0x10), 175,
         193},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform::DecodedImage image;
        ASSERT_EQ(platform::ImagingFactory().decodeBytes(row.file.data(), row.file.size(), image), DecodeStatus::Ok);
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        const size_t rowSamples = size_t(640) * 4;
        int differing = 0;
        for (int y = 0; y < 480; ++y) {
            const bool same = std::equal(image.rgba.get() + size_t(y) * rowSamples,
                                         image.rgba.get() + size_t(y + 1) * rowSamples,
                                         whole.rgba.get() + size_t(y) * rowSamples);
            if (y < row.firstDamaged || y >= row.endDamaged)
                EXPECT_TRUE(same) << "row " << y;
            differing += same ? 0 : 1;
        }
        EXPECT_GT(differing, 0);
    }
}

// Without restart markers a flipped byte leaves libjpeg out of step for a while; in a
// progressive file the scan can then run out of data in its last rows, just before the
// next scan's tables. A byte flipped at steps through the data of every scan opens.
TEST(ImagingFactoryHostile, AJpegWithAFlippedByteOpens)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        const Bytes intact = hostileimages::jpegPhoto(640, 480, 0, progressive);
        int tried = 0;
        for (size_t scan = hostileimages::findMarker(intact, 0xDA); scan < intact.size();
             scan = hostileimages::findMarker(intact, 0xDA, scan + 2)) {
            const size_t first = scan + 2 + (size_t(intact[scan + 2]) << 8 | intact[scan + 3]);
            size_t end = first;
            while (end + 1 < intact.size() && !(intact[end] == 0xFF && intact[end + 1] != 0))
                ++end;
            for (size_t at = first + 1; at + 1 < end; at += 389) {
                if (intact[at] == 0xFF || intact[at - 1] == 0xFF || (intact[at] ^ 0x10) == 0xFF)
                    continue;
                SCOPED_TRACE(at);
                ++tried;
                EXPECT_EQ(decodeStatus(hostileimages::jpegWithByte(intact, at, intact[at] ^ 0x10)),
                          int(DecodeStatus::Ok));
            }
        }
        EXPECT_GT(tried, 100);
    }
}

// A camera raw file is refused before LibRaw decodes it when its bytes cannot hold the
// samples it declares (a lossless-JPEG sample takes at least a bit: the 4,254-byte DNG
// holds 34,032), and after reading when LibRaw counts damaged samples in it; the DNG of a
// 16384 x 16384 picture took seconds and gigabytes to decode as black.
TEST(ImagingFactoryHostile, ARawFileThatCannotHoldItsPictureIsRefused)
{
    const Bytes huge = hostileimages::dngOfLosslessJpegOverGarbage();
    ASSERT_EQ(huge.size(), 4254u);
    const struct {
        const char* name;
        Bytes file;
        DecodeStatus expected;
    } rows[] = {
        {"lossless-JPEG DNG of 128 x 256 samples", hostileimages::dngOfLosslessJpegOverGarbage(128, 256),
         DecodeStatus::Ok},
        {"lossless-JPEG DNG of 192 x 192 samples", hostileimages::dngOfLosslessJpegOverGarbage(192, 192),
         DecodeStatus::Failed},
        {"lossless-JPEG DNG of 16384 x 16384 samples", huge, DecodeStatus::Failed},
        {"raw TIFF of 14-bit samples at 65535", hostileimages::rawOfSamplesBeyondTheirBits(), DecodeStatus::Failed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ChildRun run = inChild([&] { return decodeStatus(row.file); });
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, int(row.expected));
        if (testsupport::kSanitizerBuild)
            continue;
        EXPECT_LT(run.seconds, 1.0);
        EXPECT_LT(run.peakMb, 256.0);
    }
}

// The canvas of a HEIF image grid or overlay is sized as libheif reads it, its data's
// extents joined: a grid whose first extent holds only its version and flags (the bytes
// after it read as 64 x 64) takes its size from the second; an overlay declares its
// canvas beside the fill colour. Either within the limits decodes at its size; 20000 x
// 20000 is past the pixel limit and 60000 x 60000 past libheif's side limit too, which
// lets sides up to 32767 through. Before, both took seconds and gigabytes, 60000 x 60000
// more memory than the machine has.
TEST(ImagingFactoryHostile, AHeifCanvasIsSizedAsLibheifReadsIt)
{
    const Bytes small = hostileimages::heifGridInTwoExtents(128, 64);
    ASSERT_FALSE(small.empty()) << "no HEVC encoder";
    const struct {
        const char* name;
        Bytes file;
        DecodeStatus expected;
        int width;
    } fitting[] = {
        {"grid of 128 x 64", small, DecodeStatus::Ok, 128},
        {"overlay of 200 x 100", hostileimages::heifOverlay(200, 100), DecodeStatus::Ok, 200},
        {"grid of 32767 x 64", hostileimages::heifGridInTwoExtents(32767, 64), DecodeStatus::Ok, 32767},
        {"grid of 32768 x 64", hostileimages::heifGridInTwoExtents(32768, 64), DecodeStatus::Failed, 0},
    };
    for (const auto& row : fitting) {
        SCOPED_TRACE(row.name);
        // In a child, so that what libheif's threads keep does not weigh on later children.
        const ChildRun run = inChild([&] {
            platform::DecodedImage image;
            const DecodeStatus status =
                platform::ImagingFactory().decodeBytes(row.file.data(), row.file.size(), image);
            return status == DecodeStatus::Ok && image.width != row.width ? 100 : int(status);
        });
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, int(row.expected));
    }
    const struct {
        const char* name;
        Bytes file;
    } hostile[] = {
        {"grid of 20000 x 20000", hostileimages::heifGridInTwoExtents(20000, 20000)},
        {"grid of 60000 x 60000", hostileimages::heifGridInTwoExtents()},
        {"overlay of 20000 x 20000", hostileimages::heifOverlay(20000, 20000)},
        {"overlay of 60000 x 60000", hostileimages::heifOverlay()},
    };
    for (const auto& row : hostile) {
        SCOPED_TRACE(row.name);
        const ChildRun run = inChild([&] {
            // Should the check fail, an allocation fails rather than the machine's memory.
            if (!testsupport::kSanitizerBuild)
                capAddressSpace(rlim_t(2) << 30);
            return decodeStatus(row.file);
        });
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, int(DecodeStatus::TooLarge));
        if (testsupport::kSanitizerBuild)
            continue;
        EXPECT_LT(run.seconds, 1.0);
        EXPECT_LT(run.peakMb, 1024.0);
    }
}

// Memory running out inside a decoder is a failed load: here the picture's own buffer of
// a TIFF, under a cap on the address space that leaves less than it takes.
TEST(ImagingFactoryHostile, AllocationFailureIsAFailedLoad)
{
    if (testsupport::kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than the cap leaves";
    testsupport::TempFolder folder;
    const Bytes tiff = libtiffPicture(folder, 8000, 8000, 0); // 512 MB decoded
    ASSERT_FALSE(tiff.empty());
    const ChildRun run = inChild([&] {
        capAddressSpace(rlim_t(400) << 20);
        return decodeStatus(tiff);
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, int(DecodeStatus::Failed));
}

// A TIFF of a million one-pixel strips, uncompressed (9 MB; libtiff keeps its strip lists
// in 16 MB): the decode's bands each read the directory again, so they are only as many
// as a small budget of such copies allows. In either byte order the decode takes about
// what one directory and the picture take, not a directory per core, and every row is right.
TEST(ImagingFactoryHostile, ATiffOfAMillionStripsDecodesWithinAFewCopiesOfItsDirectory)
{
    if (testsupport::kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers' own memory is not the decoder's";
    constexpr uint32_t kRows = 1000000;
    testsupport::TempFolder folder;
    for (const char* mode : {"wl", "wb"}) {
        SCOPED_TRACE(mode);
        const std::string path = folder / "tall.tif";
        TIFF* tif = TIFFOpen(path.c_str(), mode);
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kRows);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
        for (uint32_t y = 0; y < kRows; ++y) {
            uint8_t row[3] = {uint8_t(y), uint8_t(y >> 8), uint8_t(y >> 16)};
            TIFFWriteScanline(tif, row, y, 0);
        }
        TIFFClose(tif);
        const std::string bytes = testsupport::readFile(path);
        const Bytes tiff(bytes.begin(), bytes.end());
        long size = 0, pages = 0; // resident pages are the second number
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &size, &pages) != 2)
                pages = 0;
            std::fclose(f);
        }
        const double heldMb = double(pages) * double(::sysconf(_SC_PAGE_SIZE)) / double(1 << 20);
        const ChildRun run = inChild([&] {
            platform::DecodedImage image;
            if (platform::ImagingFactory().decodeBytes(tiff.data(), tiff.size(), image) != DecodeStatus::Ok)
                return 1;
            // Rows at the ends and on either side of the middle.
            for (uint32_t y : {0u, 1u, kRows / 2 - 1, kRows / 2, kRows - 1}) {
                const uint16_t* px = image.rgba.get() + size_t(y) * 4;
                if (px[0] != (y & 255) * 257 || px[1] != (y >> 8 & 255) * 257 || px[2] != (y >> 16) * 257 ||
                    px[3] != 65535)
                    return 2;
            }
            return 0;
        });
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, 0);
        // The picture 8 MB, one directory 16 MB, the budget 32 MB, and room.
        EXPECT_LT(run.peakMb - heldMb, 100.0);
    }
}

TEST(ImagingFactoryHostile, ATileLargerThanThePictureIsReadAsFarAsThePictureGoes)
{
    testsupport::TempFolder folder;
    for (bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate planes" : "contiguous");
        const Bytes tiff = libtiffPicture(folder, 100, 60, 512, separate);
        platform::DecodedImage image;
        ASSERT_EQ(platform::ImagingFactory().decodeBytes(tiff.data(), tiff.size(), image), DecodeStatus::Ok);
        ASSERT_EQ(image.width, 100);
        ASSERT_EQ(image.height, 60);
        // (x + 2y + 50k) mod 256, widened by 257; opaque.
        const struct {
            int x, y;
            uint16_t r, g, b;
        } points[] = {{0, 0, 0, 50 * 257, 100 * 257},
                      {99, 0, 99 * 257, 149 * 257, 199 * 257},
                      {99, 59, 217 * 257, 11 * 257, 61 * 257},
                      {37, 21, 79 * 257, 129 * 257, 179 * 257}};
        for (const auto& p : points) {
            const uint16_t* px = image.rgba.get() + (size_t(p.y) * 100 + size_t(p.x)) * 4;
            EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
            EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
            EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
            EXPECT_EQ(px[3], 65535) << p.x << "," << p.y;
        }
    }
}

// A picture in one strip, RGB and ten unspecified extra samples of 8 bits, deflated, with
// the planes contiguous or separate: sample (x, y, k) is (x + 3y + 40k) mod 256.
Bytes oneStripOfManySamples(const testsupport::TempFolder& folder, uint32_t width, uint32_t height, bool separate)
{
    const std::string path = folder / "one_strip.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return {};
    const int samples = 13;
    const uint16_t extra[10] = {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 10, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    const int planes = separate ? samples : 1;
    const int perPixel = separate ? 1 : samples;
    std::vector<uint8_t> row(size_t(width) * size_t(perPixel));
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x)
                for (int k = 0; k < perPixel; ++k)
                    row[size_t(x) * size_t(perPixel) + size_t(k)] = uint8_t(x + 3 * y + 40 * (separate ? plane : k));
            TIFFWriteScanline(tif, row.data(), y, uint16_t(plane));
        }
    TIFFClose(tif);
    const std::string bytes = testsupport::readFile(path);
    return Bytes(bytes.begin(), bytes.end());
}

// A picture of one large strip takes about what the picture takes: the strip (218 MB at
// 4096 x 4096 of 13 samples, where the 16-bit RGBA picture is 128 MB) is never held
// whole, and every row is right.
TEST(ImagingFactoryHostile, AStripOfAWholeLargePictureIsNotHeldWhole)
{
    testsupport::TempFolder folder;
    for (bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate planes" : "contiguous");
        const Bytes tiff = oneStripOfManySamples(folder, 4096, 4096, separate);
        ASSERT_FALSE(tiff.empty());
        const ChildRun run = inChild([&] {
            platform::DecodedImage image;
            if (platform::ImagingFactory().decodeBytes(tiff.data(), tiff.size(), image) != DecodeStatus::Ok)
                return 1;
            const struct {
                int x, y;
            } points[] = {{0, 0}, {4095, 0}, {17, 2048}, {4095, 4095}};
            for (const auto& p : points) {
                const uint16_t* px = image.rgba.get() + (size_t(p.y) * 4096 + size_t(p.x)) * 4;
                for (int k = 0; k < 3; ++k)
                    if (px[k] != uint16_t(uint8_t(p.x + 3 * p.y + 40 * k) * 257))
                        return 2;
                if (px[3] != 65535)
                    return 3;
            }
            return 0;
        });
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.code, 0);
        if (!testsupport::kSanitizerBuild)
            EXPECT_LT(run.peakMb, 128.0 + 90.0);
    }
}

// Hundreds to one, as deflate allows: such pictures are real and load.
TEST(ImagingFactoryHostile, ValidPicturesThatCompressVeryWellLoad)
{
    for (platform::EncodeContainer container : {platform::EncodeContainer::Png, platform::EncodeContainer::Tiff}) {
        SCOPED_TRACE(container == platform::EncodeContainer::Png ? "PNG" : "TIFF");
        const Bytes file = flatPicture(container, 4096, 4096);
        ASSERT_FALSE(file.empty());
        EXPECT_LT(file.size() * 200, size_t(4096) * 4096 * 3);
        platform::DecodedImage image;
        ASSERT_EQ(platform::ImagingFactory().decodeBytes(file.data(), file.size(), image), DecodeStatus::Ok);
        EXPECT_EQ(image.width, 4096);
        const uint16_t* last = image.rgba.get() + (size_t(4096) * 4096 - 1) * 4;
        EXPECT_EQ(last[0], 128 * 257);
        EXPECT_EQ(last[3], 65535);
    }
}

// A picture read beside memory held elsewhere (a photo read ahead while another is worked
// on) must fit what the budget leaves; the held bytes count on the thread that holds them
// alone, and only while they are held.
TEST(ImagingFactoryHostile, APictureReadBesideHeldMemoryMustFitWhatTheBudgetLeaves)
{
    const Bytes png = flatPicture(platform::EncodeContainer::Png, 64, 32);  // a working image of 32768 bytes
    const auto decode = [&] {
        platform::DecodedImage image;
        return platform::ImagingFactory().decodeBytes(png.data(), png.size(), image);
    };
    platform::setPictureMemoryBudgetForTesting(40000);
    EXPECT_EQ(decode(), DecodeStatus::Ok);
    {
        const platform::PictureMemoryHeld held(7232);
        EXPECT_EQ(decode(), DecodeStatus::Ok);
        {
            const platform::PictureMemoryHeld more(7233);
            EXPECT_EQ(decode(), DecodeStatus::TooLarge);
            DecodeStatus elsewhere = DecodeStatus::Failed;
            std::thread([&] { elsewhere = decode(); }).join();
            EXPECT_EQ(elsewhere, DecodeStatus::Ok);
        }
        EXPECT_EQ(decode(), DecodeStatus::Ok);
    }
    {
        const platform::PictureMemoryHeld beyond(50000);
        EXPECT_EQ(decode(), DecodeStatus::TooLarge);
    }
    EXPECT_EQ(decode(), DecodeStatus::Ok);
    platform::setPictureMemoryBudgetForTesting(0);
}

TEST(ImagingFactoryHostile, APictureWhoseWorkingImageExceedsTheBudgetIsRefusedBeforeDecoding)
{
    const Bytes png = flatPicture(platform::EncodeContainer::Png, 64, 32);
    const Bytes jpeg = flatPicture(platform::EncodeContainer::Jpeg, 64, 32);
    const Bytes tiff = flatPicture(platform::EncodeContainer::Tiff, 64, 32);
    // 64 x 32 pixels of 16 bytes: 32768 bytes.
    const struct {
        uint64_t budget;
        DecodeStatus expected;
    } rows[] = {{32768, DecodeStatus::Ok}, {32767, DecodeStatus::TooLarge}};
    for (const auto& row : rows)
        for (const Bytes* file : {&png, &jpeg, &tiff}) {
            SCOPED_TRACE(row.budget);
            platform::setPictureMemoryBudgetForTesting(row.budget);
            platform::DecodedImage image;
            EXPECT_EQ(platform::ImagingFactory().decodeBytes(file->data(), file->size(), image), row.expected);
        }
    platform::setPictureMemoryBudgetForTesting(0);
    const uint64_t physical = uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGE_SIZE));
    EXPECT_LE(platform::pictureMemoryBudget(), physical / 4);
    EXPECT_GT(platform::pictureMemoryBudget(), physical / 4 - uint64_t(::sysconf(_SC_PAGE_SIZE)));
}

// Real encoders write about ten scans; two hundred still load, one more is refused.
TEST(ImagingFactoryHostile, AProgressiveJpegMayHoldTwoHundredScans)
{
    const struct {
        int scans;
        DecodeStatus expected;
    } rows[] = {{10, DecodeStatus::Ok}, {200, DecodeStatus::Ok}, {201, DecodeStatus::Failed}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scans);
        const Bytes file = hostileimages::jpegManyScans(64, 64, row.scans);
        EXPECT_EQ(decodeStatus(file), int(row.expected));
    }
}

// Metadata the program does not use costs an open nothing: a file whose ICC segments never
// complete, whose profiles inflate to megabytes each, or whose XMP packet is huge decodes
// within a second of processor time and 256 MB beyond what the same small picture takes.
// The decoders themselves hold no more than the one profile they read (a JPEG's at most
// 255 segments, a PNG's first iCCP chunk) and never a PNG's text; libtiff keeps its one
// copy of a TIFF's packet.
TEST(ImagingFactoryHostile, MetadataTakesLittleTimeOrMemoryBeyondThePicture)
{
    const struct {
        const char* name;
        Bytes (*make)();
        Bytes (*plain)();
        double beyondMb;
    } cases[] = {
        {"64 x 64 JPEG, 1000 ICC segments each chunk 1 of 2",
         [] { return hostilemetadata::jpegWithIncompleteIcc(1000); }, [] { return hostilemetadata::smallJpeg(); }, 8},
        {"8 x 8 PNG, 100 iCCP chunks of 16 MB inflated", [] { return hostilemetadata::pngWithManyIccp(100); },
         [] { return hostilemetadata::pngWith({}); }, 40},
        {"8 x 8 PNG, 40 MB XMP packet", [] { return hostilemetadata::pngWithXmp(40u << 20); },
         [] { return hostilemetadata::pngWith({}); }, 8},
        {"8 x 8 TIFF, 40 MB XMP packet", [] { return hostilemetadata::tiffWithXmp(40u << 20); },
         [] { return hostilemetadata::tiffWithXmp(0); }, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes plain = c.plain();
        const Bytes file = c.make();
        ASSERT_EQ(decodeStatus(plain), int(DecodeStatus::Ok));
        // Both children start from this process, which holds the file: the difference of
        // their peaks is what the metadata took.
        const ChildRun base = inChild([&] { return decodeStatus(plain); });
        const ChildRun run = inChild([&] { return decodeStatus(file); });
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.code, int(DecodeStatus::Ok));
        if (testsupport::kSanitizerBuild)
            continue;
        EXPECT_LT(run.seconds, 1.0);
        EXPECT_LT(run.peakMb - base.peakMb, c.beyondMb) << run.peakMb << " MB against " << base.peakMb;
    }
}

namespace {

// The APP2 ICC segments of a JPEG, each from its marker to the end of its data.
std::vector<std::pair<size_t, size_t>> iccSegments(const Bytes& file)
{
    std::vector<std::pair<size_t, size_t>> segments;
    for (size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xDA;) {
        const size_t end = at + 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
        if (file[at + 1] == 0xE2 && end - at > 16 && std::memcmp(&file[at + 4], "ICC_PROFILE", 12) == 0)
            segments.emplace_back(at, end);
        at = end;
    }
    return segments;
}

} // namespace

// A profile spread over several APP2 segments reads whole, in whatever order its segments
// come; one segment twice, one missing or a stray unfinished one leaves no profile.
TEST(ImagingFactoryHostile, AJpegProfileReadsFromAllItsSegmentsOrNotAtAll)
{
    std::vector<uint8_t> pixels(16 * 16 * 3, 90);
    platform::EncodeRequest request;
    request.width = request.height = 16;
    request.pixels = pixels.data();
    request.iccProfile.resize(200000);
    for (size_t i = 0; i < request.iccProfile.size(); ++i)
        request.iccProfile[i] = uint8_t(i * 7 + i / 300);
    Bytes whole;
    ASSERT_TRUE(platform::ImagingFactory().encode(request, whole));
    const auto segments = iccSegments(whole);
    ASSERT_EQ(segments.size(), 4u);
    const auto segment = [&](size_t i) {
        return Bytes(whole.begin() + long(segments[i].first), whole.begin() + long(segments[i].second));
    };
    // The file with its segments replaced by the given ones.
    const auto withSegments = [&](const std::vector<Bytes>& parts) {
        Bytes file(whole.begin(), whole.begin() + long(segments.front().first));
        for (const Bytes& p : parts)
            file.insert(file.end(), p.begin(), p.end());
        file.insert(file.end(), whole.begin() + long(segments.back().second), whole.end());
        return file;
    };
    const Bytes withStray = hostilemetadata::jpegWithIncompleteIcc(1, 100);
    const Bytes stray(withStray.begin() + 2, withStray.begin() + 2 + 2 + 2 + 14 + 100);
    const struct {
        const char* name;
        Bytes file;
        bool profile;
    } rows[] = {
        {"in order", whole, true},
        {"reversed", withSegments({segment(3), segment(2), segment(1), segment(0)}), true},
        {"one twice", withSegments({segment(0), segment(1), segment(1), segment(2), segment(3)}), false},
        {"one missing", withSegments({segment(0), segment(1), segment(3)}), false},
        {"a stray unfinished one", withSegments({segment(0), segment(1), segment(2), segment(3), stray}), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform::DecodedImage image;
        ASSERT_EQ(platform::ImagingFactory().decodeBytes(row.file.data(), row.file.size(), image), DecodeStatus::Ok);
        EXPECT_EQ(image.iccProfile, row.profile ? request.iccProfile : Bytes());
    }
}

// The scans together may pass over 2^26 blocks, as many as a standard progression over
// the largest picture takes: 128 scans of 16384 x 2048 grey (524,288 blocks) load, one
// more is refused. A 24-megapixel photo of libjpeg's ten progressive scans loads.
TEST(ImagingFactoryHostile, AProgressiveJpegMayPassOverSoManyBlocks)
{
    const struct {
        int scans;
        DecodeStatus expected;
    } rows[] = {{128, DecodeStatus::Ok}, {129, DecodeStatus::Failed}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scans);
        const Bytes file = hostileimages::jpegManyScans(16384, 2048, row.scans);
        EXPECT_EQ(decodeStatus(file), int(row.expected));
    }
    const Bytes photo = hostileimages::jpegPhoto(6000, 4000, 0, true);
    ASSERT_LT(hostileimages::findMarker(photo, 0xC2), photo.size()); // a progressive frame
    int scans = 0;
    for (size_t at = hostileimages::findMarker(photo, 0xDA); at < photo.size();
         at = hostileimages::findMarker(photo, 0xDA, at + 2))
        ++scans;
    EXPECT_EQ(scans, 10);
    platform::DecodedImage image;
    ASSERT_EQ(platform::ImagingFactory().decodeBytes(photo.data(), photo.size(), image), DecodeStatus::Ok);
    EXPECT_EQ(image.width, 6000);
    EXPECT_EQ(image.height, 4000);
}
