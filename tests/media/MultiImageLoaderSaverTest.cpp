/*
 * Checks the loader and saver class that fills byte and float images from files or Qt resources
 * and writes them back. Loads keep the target's channel count, replace its size and hang the
 * photo's properties on the image, from where a later save writes them out. Many cases compare the
 * class with the free functions loadImage and saveImage. The last test sets the program-wide
 * instance through which the ByteImage file constructor loads, and takes it away again.
 */
#include "media/MultiImageLoaderSaver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "media/MultiImageLoaderSaverMetadata.h"
#include "media/RawImageFile.h"
#include "platform/PhotoProperties.h"
#include "tests/support/PhotoFixtures.h"

using platform::PropertyValue;
using testsupport::photoFixture;
using testsupport::TempFolder;

namespace {

// The ":/" prefix makes this a Qt resource, so the tests that use it need no file on disk.
const char* const kPicture = ":/img/text_entry_bg.png";

GrowString g(const std::string& s)
{
    return GrowString(s.c_str());
}

// Answers null for an image without metadata as well as for metadata of another type, so callers
// assert on it before reading values.
const MultiImageLoaderSaverMetadata* metadataOf(const FlexImageMetadata* m)
{
    return dynamic_cast<const MultiImageLoaderSaverMetadata*>(m);
}

} // namespace

TEST(MultiImageLoaderSaver, ResourcePicturesIntoThreeAndFourChannels)
{
    // Qt's own decoding serves as the reference for each pixel below.
    const QImage picture(kPicture);
    ASSERT_FALSE(picture.isNull());
    MultiImageLoaderSaver loader;
    // The 2 x 2 size is only a start and gets replaced. The channel count is what the caller
    // chooses, and it survives the load.
    ByteImage three(2, 2, 3), four(2, 2, 4);
    ASSERT_TRUE(loader.load(kPicture, three, 0));
    ASSERT_TRUE(loader.load(kPicture, four, 0));
    // Float images use the same 0 to 255 scale as bytes: an opaque pixel has alpha 255.0, not 1.0.
    FloatImage floats(1, 1, 4);
    ASSERT_TRUE(loader.load(kPicture, floats, 0));
    ASSERT_EQ(three.width, picture.width());
    ASSERT_EQ(three.height, picture.height());
    EXPECT_EQ(three.fPixelWidth, 3);
    EXPECT_EQ(four.fPixelWidth, 4);
    // Guards the test itself: with a fully opaque picture, a loader that filled in 255 would pass
    // the alpha checks.
    bool sawTransparent = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const uint8_t* t = three.pixelAt(x, y);
            const uint8_t* f = four.pixelAt(x, y);
            ASSERT_EQ(t[0], qRed(p));
            ASSERT_EQ(t[1], qGreen(p));
            ASSERT_EQ(t[2], qBlue(p));
            ASSERT_EQ(f[3], qAlpha(p));
            ASSERT_EQ(floats.pixelAt(x, y)[3], float(qAlpha(p)));
            sawTransparent = sawTransparent || qAlpha(p) < 255;
        }
    EXPECT_TRUE(sawTransparent);
}

TEST(MultiImageLoaderSaver, AMissingResourceAnswersFalseWithoutAMessage)
{
    // A missing resource differs from a missing file: it fails silently, whereas the next test
    // expects a message for the file. The image keeps its old size.
    MultiImageLoaderSaver loader;
    ByteImage image(3, 3, 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loader.load(":/missing.png", image, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image.width, 3);
}

TEST(MultiImageLoaderSaver, CodecFailuresShowTheClassPathMessages)
{
    TempFolder folder;
    testsupport::writeFile(folder / "notes.png", "no picture");
    std::vector<uint8_t> cut = testsupport::readBytes(photoFixture("six.jpg"));
    // Half a JPEG still starts like one, so it fails at a later step than the text file does and
    // gets the other message.
    cut.resize(cut.size() / 2);
    testsupport::writeBytes(folder / "cut.jpg", cut);
    MultiImageLoaderSaver loader;
    const struct {
        std::string path;
        const char* message;
    } rows[] = {
        {folder / "missing.jpg", "Cannot decode file."},
        {folder / "notes.png", "Cannot decode file."},
        {folder / "cut.jpg", "Cannot load format."},
    };
    for (const auto& row : rows) {
        ByteImage image(3, 3, 3);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loader.load(g(row.path), image, 0)) << row.path;
        // Looks for the message inside the output, so text around it does no harm.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(row.message), std::string::npos) << row.path;
    }
}

TEST(MultiImageLoaderSaver, KeepsTheStoredOrientationAndTheProperties)
{
    MultiImageLoaderSaver loader;
    ByteImage image(1, 1, 3);
    ASSERT_TRUE(loader.load(g(photoFixture("six_6.jpg")), image, 0));
    // Orientation 6 asks a viewer for a quarter turn, which would make this picture 2 x 3. Staying
    // at 3 x 2 shows that the pixels were not turned, and so the value 6 kept below still
    // describes them.
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    const auto* metadata = metadataOf(image.metadata);
    ASSERT_NE(metadata, nullptr);
    ASSERT_EQ(metadata->values.count, photoPropertyNames().count);
    EXPECT_STREQ(photoPropertyNames()[63], "System.Photo.Orientation");
    EXPECT_EQ(metadata->values[63], PropertyValue::fromUInt16(6));
    EXPECT_EQ(metadata->bitsPerSample, 8);

    // The stored pixels, 8-bit, as the free loader reads them unturned.
    IntImage stored;
    ASSERT_TRUE(loadImage(DMString(photoFixture("six.jpg")), stored, false, nullptr));
    EXPECT_EQ(std::memcmp(image.data, stored.data8(), stored.byteCount()), 0);
}

TEST(MultiImageLoaderSaver, BitsPerSampleOfTheClassPath)
{
    MultiImageLoaderSaver loader;
    // The depth describes the file, not the image it was loaded into: each target here is a float
    // image. The float file and the 16-bit grey file give 0, while 16-bit RGB gives 16.
    const struct {
        const char* file;
        int bits;
    } rows[] = {{"rgb48.tif", 16}, {"float.tif", 0}, {"plain.tif", 8}, {"grey16.png", 0}, {"opaque_rgba.png", 8}};
    for (const auto& row : rows) {
        FloatImage image(1, 1, 3);
        ASSERT_TRUE(loader.load(g(photoFixture(row.file)), image, 0)) << row.file;
        ASSERT_NE(image.metadata, nullptr) << row.file;
        EXPECT_EQ(image.metadata->bitsPerSample, row.bits) << row.file;
    }
}

TEST(MultiImageLoaderSaver, SixteenBitSamplesMapBackToEveryByte)
{
    // The constant in single precision maps 257 k to k for every byte.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(uint8_t(float(k * 257) * 0.0038910506f), k) << k;

    TempFolder folder;
    // A 16-bit sample of k * 257 holds byte k in both halves: 0xAB becomes 0xABAB, and 255 becomes
    // 65535. That makes k the exact answer for each pixel.
    IntImage ramp(256, 1, IntImage::RGB, IntImage::Depth16);
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c)
            ramp.data16()[k * 3 + c] = uint16_t(k * 257);
    MediaInfo deep;
    deep.bitsPerSample = 16;
    ASSERT_TRUE(saveImage(DMString(folder / "ramp.png"), ramp, 90.0f, &deep));
    MultiImageLoaderSaver loader;
    ByteImage bytes(1, 1, 3);
    FloatImage floats(1, 1, 3);
    ASSERT_TRUE(loader.load(g(folder / "ramp.png"), bytes, 0));
    ASSERT_TRUE(loader.load(g(folder / "ramp.png"), floats, 0));
    for (int k = 0; k < 256; ++k) {
        // The byte cast truncates, so a product a little under k would show up here as k - 1.
        EXPECT_EQ(bytes.pixelAt(k, 0)[1], k);
        EXPECT_FLOAT_EQ(floats.pixelAt(k, 0)[2], float(k));
    }
}

TEST(MultiImageLoaderSaver, FloatSamplesSavedWithSixteenBits)
{
    TempFolder folder;
    FloatImage image(4, 1, 3);
    const float samples[12] = {255.0f, 127.9f, 0.0f, 1.0f, 300.0f, -5.0f, 254.999f, 0.5f, 128.0f, 10.0f, 20.0f, 30.0f};
    std::memcpy(image.data, samples, sizeof samples);
    MultiImageLoaderSaver saver;
    // 1 selects 16 bits per sample and 0, set further down, selects 8.
    saver.outputDepth = 1;
    ASSERT_TRUE(saver.save(g(folder / "f.png"), image, 90.0f));
    IntImage back;
    ASSERT_TRUE(loadImage(DMString(folder / "f.png"), back, false, nullptr));
    ASSERT_EQ(back.depth, IntImage::Depth16);
    // Each sample is held to 0..255, multiplied by 257 and cut to its integer part. 127.9 gives
    // 32870.3 and so 32870, 254.999 gives 65534.7 and so 65534, 0.5 gives 128.5 and so 128. 300
    // ends at 65535 and -5 at 0.
    const uint16_t expected[12] = {65535, 32870, 0, 257, 65535, 0, 65534, 128, 32896, 2570, 5140, 7710};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back.data16()[i], expected[i]) << i;

    // Eight bits: the integer part.
    saver.outputDepth = 0;
    ASSERT_TRUE(saver.save(g(folder / "f8.png"), image, 90.0f));
    ASSERT_TRUE(loadImage(DMString(folder / "f8.png"), back, false, nullptr));
    ASSERT_EQ(back.depth, IntImage::Depth8);
    // The same samples without scaling: 127.9 becomes 127, 254.999 becomes 254 and 0.5 becomes 0,
    // so nothing is rounded up.
    const uint8_t expected8[12] = {255, 127, 0, 1, 255, 0, 254, 0, 128, 10, 20, 30};
    EXPECT_EQ(std::memcmp(back.data8(), expected8, 12), 0);
}

TEST(MultiImageLoaderSaver, SavesKeepAlphaForPngAndTiffOnlyAndWriteTheProperties)
{
    TempFolder folder;
    MultiImageLoaderSaver loader;
    ByteImage photo(1, 1, 4);
    ASSERT_TRUE(loader.load(g(photoFixture("tagged.jpg")), photo, 0));
    // One pixel that is not opaque gives the alpha channel something to keep.
    photo.pixelAt(0, 0)[3] = 100;
    for (const char* name : {"a.png", "a.tif", "a.jpg"}) {
        ASSERT_TRUE(loader.save(g(folder / name), photo, 90.0f)) << name;
        IntImage back;
        ASSERT_TRUE(loadImage(DMString(folder / name), back, false, nullptr)) << name;
        // JPEG has no alpha channel, so that file comes back with three components.
        EXPECT_EQ(back.componentCount, std::string(name) == "a.jpg" ? 3 : 4) << name;
        // Read again through the class, because the metadata hangs on the image it loads; the
        // plain loadImage above was given no place for it.
        ByteImage reread(1, 1, 3);
        ASSERT_TRUE(loader.load(g(folder / name), reread, 0));
        const auto* metadata = metadataOf(reread.metadata);
        ASSERT_NE(metadata, nullptr) << name;
        // The class path keeps the orientation with the other properties.
        EXPECT_EQ(metadata->values[63], PropertyValue::fromUInt16(6)) << name;
        EXPECT_EQ(metadata->values[35].doubleValue(), 2.8) << name; // FNumber
    }
}

TEST(MultiImageLoaderSaver, RefusesTheExtensionsSaveImageRefusesWithItsAnswer)
{
    // The two save paths are twins: a name no encoder has is refused by both, with the same
    // line, and nothing is written under it (a "x.bmp" already there keeps its bytes).
    TempFolder folder;
    MultiImageLoaderSaver saver;
    ByteImage bytes(2, 1, 3);
    bytes.fill(10.0f, 20.0f, 30.0f, 255.0f);
    FloatImage floats(2, 1, 3);
    floats.fill(10.0f, 20.0f, 30.0f, 255.0f);
    IntImage ints(2, 1, IntImage::RGB, IntImage::Depth8);
    // A save's answer and the line it printed.
    const auto answerOf = [](const auto& save) {
        // The printed line is captured along with the answer, so the comparison below covers the
        // whole text and also catches a line printed on success.
        testing::internal::CaptureStdout();
        const bool ok = save();
        return std::make_pair(ok, testing::internal::GetCapturedStdout());
    };
    // Letter case does not matter, and only the last extension counts: "x.png.gif" is refused for
    // its ".gif" although ".png" would be taken.
    const struct {
        const char* name;
        bool taken;
    } rows[] = {
        {"x.bmp", false}, {"noextension", false}, {"x.BMP", false}, {"x.png.gif", false},
        {"x.jpg", true},  {"x.PNG", true},        {"x.tiff", true},
    };
    // Gives the refused saves a file they could damage. Its three bytes are checked after the
    // loop.
    testsupport::writeBytes(folder / "x.bmp", std::vector<uint8_t>{'o', 'l', 'd'});
    for (const auto& row : rows) {
        const std::string path = folder / row.name;
        const std::string refusal = row.taken ? "" : "cannot save " + path + ": no image type has its extension\n";
        const std::pair<bool, std::string> expected(row.taken, refusal);
        // The three saves share one path, so for an accepted name the second and third also
        // replace an existing file.
        EXPECT_EQ(answerOf([&] { return saveImage(DMString(path), ints, 90.0f, nullptr); }), expected) << row.name;
        EXPECT_EQ(answerOf([&] { return saver.save(g(path), bytes, 90.0f); }), expected) << row.name;
        EXPECT_EQ(answerOf([&] { return saver.save(g(path), floats, 90.0f); }), expected) << row.name;
        // "x.bmp" was put there by the test and exists either way, so its bytes are compared
        // instead.
        if (std::string(row.name) != "x.bmp")
            EXPECT_EQ(std::filesystem::exists(path), row.taken) << row.name;
    }
    EXPECT_EQ(testsupport::readBytes(folder / "x.bmp"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(MultiImageLoaderSaver, RawFilesByExtension)
{
    TempFolder folder;
    MultiImageLoaderSaver saver;
    ByteImage image(2, 1, 3);
    const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(image.data, px, 6);
    // The upper-case extension still selects the raw format.
    ASSERT_TRUE(saver.save(g(folder / "x.LYI"), image, 90.0f));
    // A 20-byte header and two pixels of four bytes make 28: the three channels were widened with
    // an alpha byte.
    EXPECT_EQ(testsupport::readFile(folder / "x.LYI").size(), 28u);
    FloatImage back(1, 1, 4);
    ASSERT_TRUE(saver.load(g(folder / "x.LYI"), back, 0));
    EXPECT_EQ(back.pixelAt(1, 0)[2], 6.0f);
    // The source had no alpha, so the written file holds 255 and a four-channel target receives
    // it.
    EXPECT_EQ(back.pixelAt(1, 0)[3], 255.0f);
}

TEST(MultiImageLoaderSaver, TheProgramInstanceServesTheByteImageFileConstructor)
{
    // The instance is shared by the whole program. This test needs it unset at the start, so a
    // test that left one behind would break it.
    EXPECT_EQ(programImageLoaderSaver(), nullptr);
    // Starts as true, so the constructor has to write the failure itself.
    bool ok = true;
    ByteImage before(kPicture, &ok, 4);
    EXPECT_FALSE(ok);
    // Without a loader the constructor still leaves a usable width, 10, rather than an empty
    // image.
    EXPECT_EQ(before.width, 10);

    MultiImageLoaderSaver instance;
    setProgramImageLoaderSaver(&instance);
    EXPECT_EQ(programImageLoaderSaver(), &instance);
    ByteImage picture(kPicture, &ok, 4);
    EXPECT_TRUE(ok);
    EXPECT_EQ(picture.width, QImage(kPicture).width());
    ByteImage photo(photoFixture("six.jpg").c_str(), &ok, 3);
    EXPECT_TRUE(ok);
    EXPECT_EQ(photo.width, 3);
    // The instance lives on this function's stack, so the pointer must be withdrawn before it goes
    // out of scope. Doing so clears the ByteImage loader as well.
    setProgramImageLoaderSaver(nullptr);
    EXPECT_EQ(byteImageFileLoader(), nullptr);
}
