/*
 * Loads fixtures and freshly made files through loadImage and checks the pixels, their layout and
 * depth, and the MediaInfo record. Expected pixels are written out by hand, read from
 * ImageMagick's output, or taken from a second load of the same picture. Many inputs are built
 * first with saveImage, exiv2 or convert, so those commands must be present where the tests run.
 * Later tests feed damaged and unreadable files, where the load must answer false and the caller's
 * image and record must stay as they were.
 */
#include "media/ImageLoading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "media/RawImageFile.h"
#include "tests/media/ImagingFixtures.h"
#include "tests/support/PhotoFixtures.h"

using testsupport::photoFixture;
using testsupport::TempFolder;

namespace {

// Samples come back on the 16-bit scale at either depth, which is why limits such as 40000 also
// work on 8-bit pictures.
Rgba16 pixel(const IntImage& image, int x, int y)
{
    Rgba16 p;
    image.pixel16(x, y, p);
    return p;
}

bool samePixel(const Rgba16& a, const Rgba16& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The decode of ImageMagick (same libjpeg) as RGB bytes, for comparison.
std::vector<uint8_t> magickRgb(const std::string& path, const TempFolder& folder)
{
    // The rgb: format is bare samples with no header, one byte each at depth 8. The file size is
    // therefore width * height * 3 and can be held against byteCount. Each call overwrites the
    // file of the one before.
    const std::string out = folder / "magick.rgb";
    const std::string command = "convert '" + path + "' -depth 8 rgb:'" + out + "' 2>/dev/null";
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. If
    // the command fails, the caller's own checks on the bytes still follow.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return testsupport::readBytes(out);
}

// The record comes before applyProfile here, while loadImage takes them the other way round.
bool load(const std::string& path, IntImage& image, MediaInfo* info = nullptr, bool applyProfile = false)
{
    return loadImage(DMString(path), image, applyProfile, info);
}

} // namespace

TEST(LoadImage, AnEightBitJpegGivesExactlyItsDecodedBytes)
{
    TempFolder folder;
    for (const char* name : {"six.jpg", "plain.jpg", "grey200.jpg"}) {
        SCOPED_TRACE(name);
        IntImage image;
        MediaInfo info;
        ASSERT_TRUE(load(photoFixture(name), image, &info));
        EXPECT_EQ(image.depth, IntImage::Depth8);
        EXPECT_EQ(image.format, IntImage::RGB);
        EXPECT_EQ(info.bitsPerSample, 8);
        const std::vector<uint8_t> expected = magickRgb(photoFixture(name), folder);
        // The sizes must agree before memcmp, which would otherwise read past the shorter buffer.
        ASSERT_EQ(expected.size(), image.byteCount());
        EXPECT_EQ(std::memcmp(image.data8(), expected.data(), expected.size()), 0);
    }
    IntImage grey;
    ASSERT_TRUE(load(photoFixture("grey200.jpg"), grey));
    for (size_t i = 0; i < grey.byteCount(); ++i)
        ASSERT_EQ(grey.data8()[i], 200) << i;
}

TEST(LoadImage, EveryOrientationOfTheSixColourPicture)
{
    IntImage base;
    ASSERT_TRUE(load(photoFixture("six.jpg"), base));
    ASSERT_EQ(base.width, 3);
    ASSERT_EQ(base.height, 2);
    // Size of the stored picture, which the entries below count in. Entry 0 is empty because
    // orientations start at 1. Entries 5 to 8 swap the axes: for orientation 6, result pixel (0,
    // 0) comes from stored (0, 1), the lower left corner, and result (1, 2) comes from stored (2,
    // 0), the upper right one.
    const int w = 3, h = 2;
    // Where the result's pixel (x, y) comes from in the stored picture.
    const std::function<std::pair<int, int>(int, int)> from[9] = {
        nullptr,
        [](int x, int y) { return std::make_pair(x, y); },
        [&](int x, int y) { return std::make_pair(w - 1 - x, y); },
        [&](int x, int y) { return std::make_pair(w - 1 - x, h - 1 - y); },
        [&](int x, int y) { return std::make_pair(x, h - 1 - y); },
        [](int x, int y) { return std::make_pair(y, x); },
        [&](int x, int y) { return std::make_pair(y, h - 1 - x); },
        [&](int x, int y) { return std::make_pair(w - 1 - y, h - 1 - x); },
        [&](int x, int y) { return std::make_pair(w - 1 - y, x); },
    };
    for (int v = 1; v <= 8; ++v) {
        SCOPED_TRACE(v);
        IntImage image;
        ASSERT_TRUE(load(photoFixture("six_" + std::to_string(v) + ".jpg"), image));
        // Orientations 5 to 8 include a quarter turn, so 3 x 2 becomes 2 x 3; the first four keep
        // the size.
        const bool turned = v >= 5;
        ASSERT_EQ(image.width, turned ? h : w);
        ASSERT_EQ(image.height, turned ? w : h);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const auto [sx, sy] = from[v](x, y);
                EXPECT_TRUE(samePixel(pixel(image, x, y), pixel(base, sx, sy))) << x << "," << y;
            }
    }
}

TEST(LoadImage, ALargePhotoWithOrientationSixTurnsAQuarterClockwise)
{
    TempFolder folder;
    IntImage stored(4000, 3000, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) {
            // pixelIndex counts pixels, hence the factor 3 for bytes. Red rises from 0 to 255
            // along x and green along y, so a swapped or mirrored axis changes the colours. Blue
            // flips every 100 pixels in a checkerboard.
            uint8_t* p = stored.data8() + stored.pixelIndex(x, y) * 3;
            p[0] = uint8_t(x * 255 / 3999);
            p[1] = uint8_t(y * 255 / 2999);
            p[2] = uint8_t((x / 100 + y / 100) % 2 * 255);
        }
    const std::string plain = folder / "big.jpg";
    ASSERT_TRUE(saveImage(DMString(plain), stored, 95.0f, nullptr));
    const std::string turned = folder / "big6.jpg";
    // The turned file is a byte copy that only gains an Exif tag. Both files hold the same
    // compressed picture, so their decodes can be compared exactly although JPEG is lossy.
    testsupport::writeBytes(turned, testsupport::readBytes(plain));
    ASSERT_TRUE(imagingfixtures::exiv2("-M\"set Exif.Image.Orientation 6\"", turned));

    IntImage base, image;
    ASSERT_TRUE(load(plain, base));
    ASSERT_TRUE(load(turned, image));
    ASSERT_EQ(image.width, 3000);
    ASSERT_EQ(image.height, 4000);
    // The top row is the stored left column read from the bottom up.
    for (int x = 0; x < 3000; ++x)
        ASSERT_TRUE(samePixel(pixel(image, x, 0), pixel(base, 0, 2999 - x))) << x;
    // A sample of rows and columns stands in for all 12 million pixels. Result (17, 1234), for
    // example, comes from stored (1234, 2982).
    for (int y : {0, 1234, 3999})
        for (int x : {0, 17, 2999})
            EXPECT_TRUE(samePixel(pixel(image, x, y), pixel(base, y, 2999 - x))) << x << "," << y;
}

TEST(LoadImage, DeepTiffsGiveSixteenBitSamplesAndTheirBits)
{
    IntImage image;
    MediaInfo info;
    ASSERT_TRUE(load(photoFixture("rgb48.tif"), image, &info));
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(image.depth, IntImage::Depth16);
    EXPECT_EQ(image.format, IntImage::RGB);
    // Two pixels of three samples. A trip through 8 bits and back by the factor 257 keeps only
    // multiples of 257, so 1000 and 1 would give it away.
    const uint16_t expected[6] = {1000, 2000, 3000, 65535, 1, 257};
    EXPECT_EQ(std::memcmp(image.data16(), expected, sizeof expected), 0);

    MediaInfo floatInfo;
    IntImage floats;
    ASSERT_TRUE(load(photoFixture("float.tif"), floats, &floatInfo));
    // The record reports the 32 bits of the file, while the pixels are held at 16.
    EXPECT_EQ(floatInfo.bitsPerSample, 32);
    EXPECT_EQ(floats.depth, IntImage::Depth16);
    EXPECT_NEAR(floats.data16()[0], 32896, 2);

    // 16-bit grey has no row in the table: 8 bits.
    MediaInfo greyInfo;
    IntImage grey;
    ASSERT_TRUE(load(photoFixture("grey16.png"), grey, &greyInfo));
    EXPECT_EQ(greyInfo.bitsPerSample, 8);
    EXPECT_EQ(grey.depth, IntImage::Depth8);
    EXPECT_EQ(grey.format, IntImage::RGB);
    // 257 is 65535 / 255, the step between the two depths. Integer division gives 18, with 34 left
    // over.
    EXPECT_EQ(grey.data8()[0], 4660 / 257);
}

TEST(LoadImage, TransparencyDecidesTheLayout)
{
    IntImage opaque, translucent;
    ASSERT_TRUE(load(photoFixture("opaque_rgba.png"), opaque));
    EXPECT_EQ(opaque.format, IntImage::RGB);
    EXPECT_EQ(opaque.componentCount, 3);
    ASSERT_TRUE(load(photoFixture("one254.png"), translucent));
    EXPECT_EQ(translucent.format, IntImage::RGBA);
    // In a picture two pixels wide, (1, 1) is pixel 3, so its alpha is byte 3 * 4 + 3 = 15. One
    // sample of 254 is enough to keep the alpha channel.
    EXPECT_EQ(translucent.data8()[(1 * 2 + 1) * 4 + 3], 254);
    EXPECT_EQ(translucent.data8()[3], 255);
    EXPECT_EQ(translucent.data8()[0], 10);
}

TEST(LoadImage, TheDecoderGoesByContentAndTheRawReaderByExtension)
{
    IntImage image;
    ASSERT_TRUE(load(photoFixture("png_named.jpg"), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.data8()[0], 1);
    EXPECT_EQ(image.data8()[2], 3);

    TempFolder folder;
    IntImage two(2, 1, IntImage::RGBA, IntImage::Depth8);
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(two.data8(), px, 8);
    // The ending is in capitals, so the round trip also shows that the raw reader is picked
    // without regard to case.
    ASSERT_TRUE(writeRawImage(DMString(folder / "two.LYI"), two));
    MediaInfo info;
    info.camera = "untouched";
    IntImage back;
    ASSERT_TRUE(load(folder / "two.LYI", back, &info));
    EXPECT_EQ(back.format, IntImage::RGBA);
    // A raw file brings no camera text, and the load leaves the caller's text standing instead of
    // clearing it.
    EXPECT_EQ(info.camera, "untouched");
    // ".lyi2" is no raw file: the codecs see bytes they do not know.
    testsupport::writeBytes(folder / "two.lyi2", testsupport::readBytes(folder / "two.LYI"));
    EXPECT_FALSE(load(folder / "two.lyi2", back));
    // The same ending over JPEG bytes does load, so an unfamiliar extension is no reason to refuse
    // a file.
    testsupport::writeBytes(folder / "photo.lyi2", testsupport::readBytes(photoFixture("six.jpg")));
    ASSERT_TRUE(load(folder / "photo.lyi2", back));
    EXPECT_EQ(back.width, 3);
}

TEST(LoadImage, ColourProfilesAndExifColourSpaces)
{
    TempFolder folder;
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    const std::vector<uint8_t> gamma1 = imagingfixtures::gammaOneProfile();
    ASSERT_TRUE(imagingfixtures::withProfile(photoFixture("plain.jpg"), folder / "icc.jpg", gamma1));
    ASSERT_TRUE(imagingfixtures::withProfile(photoFixture("plain.jpg"), folder / "icc_space1.jpg", gamma1));
    ASSERT_TRUE(imagingfixtures::exiv2("-M\"set Exif.Photo.ColorSpace 1\"", folder / "icc_space1.jpg"));

    // Kind and bytes are checked apart because they can come from different sources. In
    // icc_space1.jpg the embedded gamma1 bytes are kept, while the Exif colour space 1 sets the
    // kind to sRGB. The space1 and space2 files yield the bytes of a built-in profile, and
    // plain.jpg yields none.
    const struct {
        std::string path;
        int kind;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {photoFixture("plain.jpg"), DMColorManager::ProfileNone, {}},
        {folder / "icc.jpg", DMColorManager::ProfileCustom, gamma1},
        {photoFixture("space1.jpg"), DMColorManager::ProfileSrgb, builtInSrgbProfile()},
        {photoFixture("space2.jpg"), DMColorManager::ProfileAdobeRgb, adobe},
        {folder / "icc_space1.jpg", DMColorManager::ProfileSrgb, gamma1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        IntImage image;
        MediaInfo info;
        // A leftover text that each load has to clear, unlike the camera, which survives when the
        // file has none.
        info.profileDescription = "old";
        ASSERT_TRUE(load(row.path, image, &info));
        EXPECT_EQ(info.profileKind, row.kind);
        EXPECT_EQ(info.iccProfile, row.bytes);
        EXPECT_TRUE(info.profileDescription.empty());
    }
}

TEST(LoadImage, ApplyingTheProfileConvertsToTheDisplayAlsoWithoutARecord)
{
    // Fixes the display profile, so the result does not depend on the machine's monitor. The
    // override outlives the loads, hence the reset at the end.
    overrideDisplayProfileForTesting(builtInSrgbProfile());
    IntImage plain, converted;
    ASSERT_TRUE(load(photoFixture("space2.jpg"), plain));
    ASSERT_TRUE(load(photoFixture("space2.jpg"), converted, nullptr, true));
    const DMColorManager adobe(DMColorManager::ProfileAdobeRgb, nullptr);
    // The expected pixels are the unconverted load put through the same conversion by hand, with
    // the built-in Adobe RGB profile as the source.
    IntImage expected(plain);
    convertToDisplayProfile(expected, adobe);
    EXPECT_EQ(std::memcmp(converted.data8(), expected.data8(), expected.byteCount()), 0);
    // Guards the comparison above, which would also pass if the conversion changed nothing at all.
    EXPECT_NE(std::memcmp(converted.data8(), plain.data8(), plain.byteCount()), 0);
    overrideDisplayProfileForTesting(std::nullopt);
}

TEST(LoadImage, AProfileLittleCmsCannotOpenLeavesThePixelsAndTheLoadSucceeds)
{
    TempFolder folder;
    // Bytes that are no profile, embedded by the saver (which writes what it is given).
    const std::vector<uint8_t> broken(600, 0x41);
    IntImage picture;
    ASSERT_TRUE(load(photoFixture("six.jpg"), picture));
    MediaInfo withBroken;
    withBroken.iccProfile = broken;
    withBroken.profileKind = DMColorManager::ProfileCustom;
    ASSERT_TRUE(saveImage(DMString(folder / "broken.jpg"), picture, 95.0f, &withBroken));
    IntImage plain, image;
    MediaInfo info;
    ASSERT_TRUE(load(folder / "broken.jpg", plain, nullptr, false));
    ASSERT_TRUE(load(folder / "broken.jpg", image, &info, true));
    // The bytes are recorded just as they were embedded, even though no conversion could be made
    // from them.
    ASSERT_EQ(info.iccProfile, broken);
    EXPECT_EQ(info.profileKind, DMColorManager::ProfileCustom);
    // One file loaded without and with conversion: equal pixels mean that the failed conversion
    // left the decoded ones alone.
    EXPECT_EQ(std::memcmp(plain.data8(), image.data8(), plain.byteCount()), 0);
}

TEST(LoadImage, PhotoPropertiesAndTheirTexts)
{
    IntImage image;
    MediaInfo info;
    ASSERT_TRUE(load(photoFixture("tagged.jpg"), image, &info));
    EXPECT_EQ(info.location, "48.858222 N 2.2945 E");
    EXPECT_EQ(info.dateTaken, "2021/03/07 09:05:02");
    EXPECT_EQ(info.camera, "Maker Cam 1");
    EXPECT_FLOAT_EQ(info.fNumber, 2.8f);
    EXPECT_EQ(info.exposureNumerator, 1u);
    EXPECT_EQ(info.exposureDenominator, 250u);
    ASSERT_NE(info.propertyList, nullptr);
    const std::vector<const char*> names = fullPropertyNameList();
    // The property list runs parallel to fullPropertyNameList, entry for entry. The lengths must
    // agree before the loop may index both.
    ASSERT_EQ(info.propertyList->size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ((*info.propertyList)[i].name, names[i]);
    // Orientation 6 turned the 8 x 6 picture.
    EXPECT_EQ(image.width, 6);

    const struct {
        const char* file;
        const char* camera;
        const char* location;
    } rows[] = {
        {"maker_only.jpg", "Maker ", "kept"},
        {"model_only.jpg", "Cam 1", "kept"},
        {"longitude_only.jpg", "kept", "kept"},
        {"plain.jpg", "kept", "kept"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        MediaInfo other;
        // Seed texts that show which fields a load writes. A maker without a model gives "Maker "
        // with the joining space left on, and a model alone gets no space in front. A longitude
        // without a latitude is no location, so the seed stays.
        other.camera = "kept";
        other.location = "kept";
        ASSERT_TRUE(load(photoFixture(row.file), image, &other));
        EXPECT_EQ(other.camera, row.camera);
        EXPECT_EQ(other.location, row.location);
        EXPECT_EQ(other.exposureDenominator, 0u);
    }
}

TEST(LoadImage, ANewListReplacesTheOldOneWithoutLeakingIt)
{
    IntImage image;
    MediaInfo info;
    ASSERT_TRUE(load(photoFixture("tagged.jpg"), image, &info));
    // A weak pointer watches the first list without keeping it alive.
    std::weak_ptr<const MetadataList> first = info.propertyList;
    MediaInfo copy = info;
    ASSERT_TRUE(load(photoFixture("tagged.jpg"), image, &info));
    // This compares pointers, not contents: the same file is read twice, but the second load must
    // make a list of its own. The copy still holds the first one, which is therefore not expired
    // yet.
    EXPECT_NE(info.propertyList, copy.propertyList);
    EXPECT_FALSE(first.expired());
    // The copy was the last owner, so resetting it must free the first list.
    copy = MediaInfo();
    EXPECT_TRUE(first.expired());
}

TEST(LoadImage, AHeicComesOutUprightTurnedOnce)
{
    TempFolder folder;
    const std::string path = folder / "turned.heic";
    ASSERT_TRUE(imagingfixtures::writeHeic(path));
    IntImage image;
    MediaInfo info;
    ASSERT_TRUE(load(path, image, &info));
    // Stored 64 x 32, red left and blue right; a quarter turn clockwise puts red on top.
    ASSERT_EQ(image.width, 32);
    // A second quarter turn, say one by the decoder and another for the orientation tag, would
    // bring back 64 x 32, so the size already shows a single turn.
    ASSERT_EQ(image.height, 64);
    // Both points lie well inside their half, 24 rows from the colour border at row 32, where
    // lossy compression can blend red and blue. The wide limits allow for the same loss.
    const Rgba16 top = pixel(image, 16, 8), bottom = pixel(image, 16, 56);
    EXPECT_GT(top.r, 40000);
    EXPECT_LT(top.b, 20000);
    EXPECT_GT(bottom.b, 40000);
    EXPECT_LT(bottom.r, 20000);
    EXPECT_EQ(info.bitsPerSample, 8);
    ASSERT_NE(info.propertyList, nullptr);
}

TEST(LoadImage, ADngComesOutUprightTurnedOnce)
{
    TempFolder folder;
    const std::string path = folder / "turned.dng";
    ASSERT_TRUE(imagingfixtures::writeDng(path));
    IntImage image;
    MediaInfo info;
    ASSERT_TRUE(load(path, image, &info));
    // Stored 64 x 32, bright left and dark right: after a quarter turn bright is on top.
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 64);
    // Raw sensor data is delivered at 16 bits, unlike the HEIC above, which gives 8.
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(image.depth, IntImage::Depth16);
    const Rgba16 top = pixel(image, 16, 8), bottom = pixel(image, 16, 56);
    // A ratio assumes no exact level from the raw development. Two black samples would fail too,
    // as 0 > 0.
    EXPECT_GT(int(top.g), int(bottom.g) * 4);
}

TEST(LoadImage, DamagedFilesAnswerFalseAndTouchNothing)
{
    TempFolder folder;
    // Keeps the first bytes of a file under a new name and returns the new path. The minimum
    // matters because resize would pad a shorter file with zeros instead of cutting it.
    const auto cut = [&](const std::string& from, size_t keep, const std::string& name) {
        std::vector<uint8_t> bytes = testsupport::readBytes(from);
        bytes.resize(std::min(bytes.size(), keep));
        testsupport::writeBytes(folder / name, bytes);
        return folder / name;
    };
    IntImage big(400, 300, IntImage::RGB, IntImage::Depth8);
    std::memset(big.data8(), 90, big.byteCount());
    // A flat picture would compress to very little, and the cuts below at 2000 and 3000 bytes
    // might then remove nothing. Changing every seventh of the 360000 bytes keeps the files large
    // enough.
    for (size_t i = 0; i < big.byteCount(); i += 7)
        big.data8()[i] = uint8_t(i);
    ASSERT_TRUE(saveImage(DMString(folder / "big.jpg"), big, 90.0f, nullptr));
    ASSERT_TRUE(saveImage(DMString(folder / "big.png"), big, 90.0f, nullptr));
    ASSERT_TRUE(saveImage(DMString(folder / "big.tif"), big, 90.0f, nullptr));
    ASSERT_TRUE(imagingfixtures::writeHeic(folder / "small.heic"));
    ASSERT_TRUE(imagingfixtures::writeDng(folder / "small.dng"));

    // A PNG whose first data chunk has a wrong CRC.
    std::vector<uint8_t> png = testsupport::readBytes(folder / "big.png");
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of CRC, so the step is 12 + length. The header chunk at 8 has 13 bytes of data, which puts
    // the next chunk at 33. The loop condition keeps the reads inside the file.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
            // Xor with a nonzero value changes the byte whatever it was, so the stored sum cannot
            // match by chance.
            png[at + 8 + length] ^= 0x5A; // the first byte of its CRC
            break;
        }
        at += 12 + length;
    }
    testsupport::writeBytes(folder / "badcrc.png", png);
    // A TIFF of one uncompressed strip whose offset points past the end of the file.
    ASSERT_EQ(std::system(("convert -size 64x64 xc:gray -alpha off -compress none -define tiff:rows-per-strip=64 '" +
                           folder / "one.tif' 2>/dev/null").c_str()), 0);
    std::vector<uint8_t> tiff = testsupport::readBytes(folder / "one.tif");
    // "II" marks a little-endian TIFF. The reads below put the low byte first and would go wrong
    // on the other order.
    ASSERT_EQ(std::memcmp(tiff.data(), "II*\0", 4), 0);
    const size_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | size_t(tiff[7]) << 24;
    const size_t entries = tiff[ifd] | tiff[ifd + 1] << 8;
    bool patched = false;
    for (size_t e = 0; e < entries; ++e) {
        // The directory starts with a 2-byte count, then come entries of 12 bytes: tag, type,
        // count, and the value at byte 8. Tag 273 holds the strip offsets. With 64 rows per strip
        // in a 64-row picture there is one strip, so its offset sits in the entry itself and not
        // in a separate list.
        uint8_t* entry = tiff.data() + ifd + 2 + e * 12;
        if ((entry[0] | entry[1] << 8) == 273) {
            const uint32_t past = uint32_t(tiff.size() + 4096);
            std::memcpy(entry + 8, &past, 4);
            patched = true;
        }
    }
    // Without this, a file that lacked the tag would stay intact and the test would blame the
    // loader.
    ASSERT_TRUE(patched);
    testsupport::writeBytes(folder / "strips.tif", tiff);
    const std::string strips = folder / "strips.tif";
    // A JPEG header claiming 65535 x 65535.
    std::vector<uint8_t> jpeg = testsupport::readBytes(photoFixture("six.jpg"));
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // In this frame header the height follows the marker, length and precision, at bytes 5
            // and 6, and the width is at 7 and 8. All four at 0xFF give 65535 for each.
            jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
            break;
        }
    testsupport::writeBytes(folder / "huge.jpg", jpeg);

    // Decoders recognise these files and fail on them later, which is what earns the message
    // checked below. Files that no decoder takes fail in silence, as the next test shows.
    const std::string damaged[] = {
        cut(folder / "big.jpg", 3000, "cut.jpg"),
        cut(folder / "big.png", 2000, "cut.png"),
        cut(folder / "big.tif", 3000, "cut.tif"),
        strips,
        cut(folder / "small.heic", 600, "cut.heic"),
        cut(folder / "small.dng", 2000, "cut.dng"),
        folder / "badcrc.png",
        folder / "huge.jpg",
    };
    for (const std::string& path : damaged) {
        SCOPED_TRACE(path);
        IntImage image(5, 4, IntImage::RGB, IntImage::Depth16);
        // The buffer address is kept because a load that replaced the pixels and then failed would
        // show here even if the size happened to match.
        void* const before = image.data;
        MediaInfo info;
        info.camera = "kept";
        // A capture has to be closed by GetCapturedStderr before another may start, so each round
        // opens and closes its own.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(path, image, &info));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("Cannot load format 004."), std::string::npos) << message;
        EXPECT_EQ(image.data, before);
        EXPECT_EQ(image.width, 5);
        EXPECT_EQ(info.camera, "kept");
        EXPECT_EQ(info.propertyList, nullptr);
    }
}

TEST(LoadImage, FilesNoDecoderTakesAnswerFalseSilently)
{
    TempFolder folder;
    testsupport::writeFile(folder / "notes.jpg", "this is no picture at all");
    // Opening a pipe for reading waits for a writer, and none ever comes. A loader that simply
    // opened the path would hang here instead of answering false.
    ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
    for (const std::string& path : {folder / "missing.jpg", folder / "notes.jpg", folder / "pipe.jpg",
                                    folder.path()}) {
        IntImage image;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(path, image)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    }
}

TEST(LoadImage, OtherLayoutsDecodeAsImageMagickReadsThem)
{
    TempFolder folder;
    const struct {
        const char* file;
        bool alpha;
        int tolerance; // CMYK has no single conversion to RGB
    } rows[] = {
        {"palette.png", false, 0}, {"interlaced.png", false, 0}, {"greyalpha.png", true, 0},
        {"tiled.tif", false, 0},   {"planar.tif", false, 0},     {"cmyk.jpg", false, 3},
        {"grey.jpg", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        IntImage image;
        ASSERT_TRUE(load(photoFixture(row.file), image));
        // Palette and grey files are widened to three components, and grey with alpha to four, so
        // callers meet only RGB and RGBA.
        EXPECT_EQ(image.format, row.alpha ? IntImage::RGBA : IntImage::RGB);
        const std::string out = folder / "magick.raw";
        const std::string command = "convert '" + photoFixture(row.file) + "' -depth 8 " +
                                    (row.alpha ? "rgba:'" : "rgb:'") + out + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<uint8_t> expected = testsupport::readBytes(out);
        ASSERT_EQ(expected.size(), image.byteCount());
        // The largest difference found in any sample. A tolerance of 0 asks for identical bytes,
        // and only the CMYK row may be off by up to 3.
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(expected[i]) - int(image.data8()[i])));
        EXPECT_LE(worst, row.tolerance);
    }
}

// TIFFs of many strips or tiles decode in bands on several cores: each layout of the
// same 16-bit and 8-bit pictures loads as the PNG of those pictures does.
TEST(LoadImage, TiffsOfManyStripsAndTilesLoadAsThePngOfTheSamePicture)
{
    // The picture is 301 x 203, which no tile size here divides: 301 is 9 * 32 + 13 and 203 is 6 *
    // 32 + 11. The last tiles of each row and column are thus only partly filled. Strips of 3 rows
    // leave 2 for the last one.
    const struct {
        const char* name;
        const char* options;
    } rows[] = {
        {"strips.tif", "-compress zip"},
        {"single-rows.tif", "-define tiff:rows-per-strip=1 -compress zip"},
        {"uncompressed.tif", "-define tiff:rows-per-strip=3 -compress none"},
        {"tiles.tif", "-define tiff:tile-geometry=32x32 -compress zip"},
        {"planes.tif", "-define tiff:rows-per-strip=2 -interlace plane"},
        {"alpha.tif", "-alpha set -channel A -fx 'i/w' +channel -define tiff:rows-per-strip=2"},
        {"partial-tiles.tif", "-define tiff:tile-geometry=48x16"},
    };
    TempFolder folder;
    for (const char* depth : {"16", "8"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at " + depth + " bits");
            const std::string tiff = folder / row.name;
            const std::string png = tiff + ".png";
            // Both from the one picture (ImageMagick's plasma is the same for a seed).
            const std::string picture = std::string("convert -size 301x203 -seed 11 plasma:green-purple ");
            // The TIFF of this row gets its alpha from the row's options, so the PNG must be given
            // the same ramp. The choice goes by the word "alpha" in the file name, so renaming
            // that row would make the two pictures differ.
            const std::string alpha = std::strstr(row.name, "alpha") ? "-alpha set -channel A -fx 'i/w' +channel " : "";
            ASSERT_EQ(std::system((picture + row.options + " -depth " + depth + " '" + tiff + "' 2>/dev/null").c_str()), 0);
            ASSERT_EQ(std::system((picture + alpha + "-depth " + depth + " '" + png + "' 2>/dev/null").c_str()), 0);
            IntImage fromTiff, fromPng;
            ASSERT_TRUE(load(tiff, fromTiff));
            ASSERT_TRUE(load(png, fromPng));
            ASSERT_EQ(fromTiff.width, 301);
            ASSERT_EQ(fromTiff.height, 203);
            // Format and depth, like the size, must agree before the bytes are compared, since
            // together they set the length of both buffers.
            ASSERT_EQ(fromTiff.format, fromPng.format);
            ASSERT_EQ(fromTiff.depth, fromPng.depth);
            EXPECT_EQ(std::memcmp(fromTiff.data, fromPng.data, fromPng.byteCount()), 0);
        }
    }
}
