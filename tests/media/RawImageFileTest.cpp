/*
 * Checks the raw picture format: a 12-byte tag, width and height as little-endian 32-bit numbers,
 * then four bytes per pixel. Small helpers build the expected bytes by hand, so the writer is
 * compared with the format and not merely with the reader. The tests go from layouts and sample
 * conversion to files that must be refused, with the target image left as it was. The last ones
 * make writes fail and check that the old file survives.
 */
#include "media/RawImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <cmath>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "platform/ImagingFactory.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Twelve characters; with the two numbers after it the pixels start at byte 20, which is why the
// tests use substr(20).
const std::string kTag = "RGBA8XXXXXXX";

// Lowest byte first whatever the machine's own order: 2 becomes 02 00 00 00.
std::string le32(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// The tag can be replaced so that a test can spoil it while the sizes stay right.
std::string header(uint32_t width, uint32_t height, const std::string& tag = kTag)
{
    return tag + le32(width) + le32(height);
}

// Takes ints so that values above 127 can be written plainly; char(200) is the byte 0xC8.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

IntImage rgbaImage()
{
    IntImage image(2, 1, IntImage::RGBA, IntImage::Depth8);
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(image.data8(), px, 8);
    return image;
}

} // namespace

TEST(RawImageFile, TwoPixelsAreExactlyTheTwentyEightBytesAndReadBack)
{
    TempFolder folder;
    const std::string path = folder / "two.lyi";
    ASSERT_TRUE(writeRawImage(DMString(path), rgbaImage()));
    EXPECT_EQ(readFile(path), header(2, 1) + bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(readFile(path).size(), 28u);

    // Size, format and depth all differ from the file's, so the read has to replace each of them.
    IntImage back(5, 5, IntImage::RGB, IntImage::Depth16);
    ASSERT_TRUE(readRawImage(DMString(path), back));
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.height, 1);
    EXPECT_EQ(back.format, IntImage::RGBA);
    EXPECT_EQ(back.depth, IntImage::Depth8);
    EXPECT_EQ(std::memcmp(back.data8(), rgbaImage().data8(), 8), 0);
}

TEST(RawImageFile, IntImageLayoutsAndDepthsBecomeRgbaBytes)
{
    TempFolder folder;
    const std::string path = folder / "x.lyi";

    IntImage deep(1, 1, IntImage::RGB, IntImage::Depth16);
    // Only the high byte of a sample is kept. Rounding would turn 0x12FF into 0x13 and 0x00FF into
    // 0x01 instead of 0x12 and 0x00.
    const uint16_t samples[3] = {0x12FF, 0x00FF, 0xFFFF};
    std::memcpy(deep.data16(), samples, sizeof samples);
    ASSERT_TRUE(writeRawImage(DMString(path), deep));
    EXPECT_EQ(readFile(path).substr(20), bytes({0x12, 0x00, 0xFF, 255}));

    // Grey has no colour channels of its own: the value is repeated for red, green and blue, and
    // alpha is 255.
    IntImage grey(2, 1, IntImage::Grey, IntImage::Depth8);
    grey.data8()[0] = 9;
    grey.data8()[1] = 200;
    ASSERT_TRUE(writeRawImage(DMString(path), grey));
    EXPECT_EQ(readFile(path).substr(20), bytes({9, 9, 9, 255, 200, 200, 200, 255}));

    IntImage greyDeep(1, 1, IntImage::Grey, IntImage::Depth16);
    greyDeep.data16()[0] = 0xAB01;
    ASSERT_TRUE(writeRawImage(DMString(path), greyDeep));
    EXPECT_EQ(readFile(path).substr(20), bytes({0xAB, 0xAB, 0xAB, 255}));
}

TEST(RawImageFile, FloatSamplesAreClampedThenTruncated)
{
    TempFolder folder;
    const GrowString path((folder / "f.lyi").c_str());
    FloatImage image(3, 1, 4);
    // 254.9 becomes 254, -3 becomes 0 and 300 becomes 255. NAN has to be caught before the cast,
    // since converting it to an integer is undefined in C++; it becomes 0.
    const float samples[12] = {254.9f, 0.5f, 255.0f, 128.0f, -3.0f, 300.0f, NAN, 1.99f, 7.0f, 8.0f, 9.0f, 10.0f};
    std::memcpy(image.data, samples, sizeof samples);
    ASSERT_TRUE(writeRawImage(path, image));
    EXPECT_EQ(readFile(path.c_str()).substr(20), bytes({254, 0, 255, 128, 0, 255, 0, 1, 7, 8, 9, 10}));

    FloatImage back(1, 1, 4);
    ASSERT_TRUE(readRawImage(path, back));
    ASSERT_EQ(back.width, 3);
    // The fraction was lost in the file, so 254.9 comes back as 254.
    EXPECT_EQ(back.data[0], 254.0f);
    EXPECT_EQ(back.data[11], 10.0f);
}

TEST(RawImageFile, ThreeChannelByteImageWritesAlphaAndDropsItOnReading)
{
    TempFolder folder;
    const GrowString path((folder / "b.lyi").c_str());
    ByteImage image(1, 2, 3);
    const uint8_t samples[6] = {10, 20, 30, 40, 50, 60};
    std::memcpy(image.data, samples, 6);
    ASSERT_TRUE(writeRawImage(path, image));
    EXPECT_EQ(readFile(path.c_str()).substr(20), bytes({10, 20, 30, 255, 40, 50, 60, 255}));

    ByteImage three(4, 4, 3);
    ASSERT_TRUE(readRawImage(path, three));
    EXPECT_EQ(three.fPixelWidth, 3);
    EXPECT_EQ(three.width, 1);
    EXPECT_EQ(three.height, 2);
    EXPECT_EQ(std::memcmp(three.data, samples, 6), 0);

    // A one-channel target takes the red byte of each pixel: 10 and 40.
    ByteImage one(1, 1, 1);
    ASSERT_TRUE(readRawImage(path, one));
    EXPECT_EQ(one.data[0], 10);
    EXPECT_EQ(one.data[1], 40);
}

TEST(RawImageFile, BadFilesAnswerFalseAndLeaveTheImageAsItWas)
{
    TempFolder folder;
    const std::string pixels = bytes({1, 2, 3, 4});
    // Each row breaks one rule. The largest header's byte count, about 2^66, does not fit in 64
    // bits, so a product that wrapped could look small enough. A width of 0x80000000 is one more
    // than a 32-bit int holds. A 2 x 2 picture needs 16 bytes of pixels, and one row has 15.
    const struct {
        const char* what;
        std::string content;
    } rows[] = {
        {"lower-case tag", header(1, 1, "rgba8xxxxxxx") + pixels},
        {"NUL in the tag", header(1, 1, std::string("RGBA8XX\0XXXX", 12)) + pixels},
        {"width 0", header(0, 1) + pixels},
        {"height 0", header(1, 0)},
        {"100000 x 100000 in 20 bytes", header(100000, 100000)},
        {"largest header", header(0xFFFFFFFFu, 0xFFFFFFFFu) + pixels},
        {"wider than an image can be", header(0x80000000u, 1) + std::string(64, 'x')},
        {"cut after the header", header(2, 2)},
        {"cut inside the pixels", header(2, 2) + std::string(15, '\1')},
        {"cut inside the header", kTag + le32(1)},
        {"empty", ""},
    };
    for (const auto& row : rows) {
        const std::string path = folder / "bad.lyi";
        writeFile(path, row.content);
        IntImage image(3, 2, IntImage::RGB, IntImage::Depth16);
        // The same pointer afterwards shows that the pixels were not even reallocated, so the
        // reader must finish its checks before it touches the target.
        void* const before = image.data;
        EXPECT_FALSE(readRawImage(DMString(path), image)) << row.what;
        EXPECT_EQ(image.data, before) << row.what;
        EXPECT_EQ(image.width, 3) << row.what;
        EXPECT_EQ(image.depth, IntImage::Depth16) << row.what;

        ByteImage bytesImage(3, 2, 4);
        EXPECT_FALSE(readRawImage(GrowString(path.c_str()), bytesImage)) << row.what;
        EXPECT_EQ(bytesImage.width, 3) << row.what;
        FloatImage floats(3, 2, 3);
        EXPECT_FALSE(readRawImage(GrowString(path.c_str()), floats)) << row.what;
        EXPECT_EQ(floats.width, 3) << row.what;
    }
    IntImage image;
    EXPECT_FALSE(readRawImage(DMString(folder / "missing.lyi"), image));
    // A folder's path exists but holds no picture.
    EXPECT_FALSE(readRawImage(DMString(folder.path()), image));
    // A FIFO that no one writes: the reader must not wait for it.
    const std::string fifo = folder / "pipe.lyi";
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did so
    // would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readRawImage(DMString(fifo), image));
}

// The decoders' pixel limit holds for raw files too, whatever bytes the file has.
TEST(RawImageFile, APictureBeyondThePixelLimitIsRefused)
{
    TempFolder folder;
    const std::string path = folder / "big.lyi";
    // 1 << 20 is 1048576 pixels, exactly 1024 x 1024, which still loads. 1025 x 1024 is over, and
    // 1 x 1048577 is one pixel too many, so the limit counts pixels and not the length of a side.
    platform::setDecodedPixelLimitForTesting(1u << 20);
    const struct {
        uint32_t width, height;
        bool loads;
    } rows[] = {{1024, 1024, true}, {1025, 1024, false}, {1, 1048577, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        // All the pixels are really there, so a refusal can only come from the limit and not from
        // a short file.
        writeFile(path, header(row.width, row.height) + std::string(size_t(row.width) * row.height * 4, '\7'));
        IntImage image;
        EXPECT_EQ(readRawImage(DMString(path), image), row.loads);
        FloatImage floats(1, 1, 3);
        EXPECT_EQ(readRawImage(GrowString(path.c_str()), floats), row.loads);
    }
    // Without this the small test limit would stay in force for the sparse file below and for
    // later tests in the same process.
    platform::setDecodedPixelLimitForTesting(0);

    // 30000 x 30000 of a sparse file: 3.6 GB of pixels that take no room on the disk.
    writeFile(path, header(30000, 30000));
    // The length agrees with the header, so the file is not refused as cut short. The off_t casts
    // matter: 3600000000 is more than a 32-bit int holds.
    ASSERT_EQ(::truncate(path.c_str(), off_t(20) + off_t(30000) * 30000 * 4), 0);
    IntImage image;
    EXPECT_FALSE(readRawImage(DMString(path), image));
}

TEST(RawImageFile, ExtraBytesAfterThePixelsAreIgnored)
{
    TempFolder folder;
    const std::string path = folder / "long.lyi";
    writeFile(path, header(1, 1) + bytes({1, 2, 3, 4, 9, 9}));
    IntImage image;
    ASSERT_TRUE(readRawImage(DMString(path), image));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data8()), 4), bytes({1, 2, 3, 4}));
}

TEST(RawImageFile, AFailedWriteKeepsTheOldFile)
{
    TempFolder folder;
    const std::string path = folder / "keep.lyi";
    writeFile(path, "old contents");
    // Nothing to write: the old file stays.
    EXPECT_FALSE(writeRawImage(DMString(path), IntImage()));
    EXPECT_FALSE(writeRawImage(GrowString(path.c_str()), ByteImage()));
    EXPECT_EQ(readFile(path), "old contents");
    // A folder that cannot take the temporary file.
    const std::string locked = folder / "locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    writeFile(locked + "/keep.lyi", "old contents");
    // Read and search rights without write: the old file stays readable, but no new file can be
    // made beside it.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    if (::access(locked.c_str(), W_OK) != 0) {  // root writes anywhere
        EXPECT_FALSE(writeRawImage(DMString(locked + "/keep.lyi"), rgbaImage()));
        EXPECT_EQ(readFile(locked + "/keep.lyi"), "old contents");
    }
    ::chmod(locked.c_str(), 0755);
}

TEST(RawImageFile, AWriteErrorHalfWayKeepsTheOldFile)
{
    TempFolder folder;
    const std::string path = folder / "big.lyi";
    writeFile(path, "old contents");
    // In a child process whose file-size limit stops the write after 1000 bytes.
    const auto writeOverLimit = [&path] {
        // By default the signal would kill the process at the limit. Ignored, it lets the write
        // fail with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered too, which an ordinary process cannot undo; this is why it
        // happens in a child.
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 100 x 100 pixels of four bytes and the header make 40020 bytes, far beyond the limit.
        IntImage image(100, 100, IntImage::RGBA, IntImage::Depth8);
        std::memset(image.data8(), 7, image.byteCount());
        const bool ok = writeRawImage(DMString(path), image);
        ::_exit(!ok && readFile(path) == "old contents" ? 0 : 1); // no static destructors in the child
    };
    // The exit code is all that comes back from the child, so 0 stands for both conditions: the
    // write was refused and the old file was intact.
    EXPECT_EXIT(writeOverLimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path), "old contents");
}
