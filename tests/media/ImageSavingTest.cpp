/*
 * Saves generated pictures and a tagged photo fixture through saveImage, then checks the results
 * by several routes: loading them again, reading TIFF tags with libtiff, collecting ICC markers
 * with libjpeg, asking ImageMagick's identify, and comparing raw bytes. Generated samples come
 * from pattern, and a record from deepInfo asks the saver for 16 bits. Each test works in its own
 * TempFolder, so no test relies on a file another one wrote. Besides successful saves, the tests
 * cover refusals, where saveImage must return false and leave whatever already stood under the
 * name unchanged.
 */
#include "media/ImageSaving.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <tiffio.h>
#include <jpeglib.h>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/MediaInfo.h"
#include "platform/PhotoProperties.h"
#include "tests/media/ImagingFixtures.h"
#include "tests/support/PhotoFixtures.h"

using platform::PhotoPropertyReader;
using platform::PropertyValue;
using testsupport::photoFixture;
using testsupport::TempFolder;

namespace {

// A picture whose every sample differs: RGB or RGBA, 8 or 16 bits.
IntImage pattern(int format, int depth, int width = 5, int height = 3)
{
    // The multipliers are odd, so 8-bit values repeat only after 256 samples and 16-bit values
    // after 65536. The default 5 x 3 RGBA picture has 60 samples, all different, so a swapped
    // channel or shifted row shows up in a comparison. Sample 1 is 42 at 8 bits and 3018 at 16
    // bits; sample 7 at 8 bits is 264, which wraps to 8.
    IntImage image(width, height, format, depth);
    const size_t n = size_t(width) * size_t(height) * size_t(image.componentCount);
    for (size_t i = 0; i < n; ++i) {
        if (depth == IntImage::Depth16)
            image.data16()[i] = uint16_t(i * 3001 + 17);
        else
            image.data8()[i] = uint8_t(i * 37 + 5);
    }
    return image;
}

// A default record says 8 bits per sample, so a test that wants 16-bit output has to pass this
// one. The depth of the image alone does not bring it about, as SampleWidths shows.
MediaInfo deepInfo()
{
    MediaInfo info;
    info.bitsPerSample = 16;
    return info;
}

// The zeros stand for a tag that is absent or a file that did not open, so an expectation on a
// real value fails in both cases.
struct TiffTags {
    uint16_t bits = 0, samples = 0, compression = 0, extraCount = 0, extra = 0;
    bool hasIcc = false;
};

TiffTags tiffTags(const std::string& path)
{
    TiffTags t;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return t;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression);
    uint16_t* types = nullptr;
    // libtiff hands out a pointer to its own array here, which lasts only as long as the open
    // file. The first type is therefore copied before TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &t.extraCount, &types) && t.extraCount > 0)
        t.extra = types[0];
    uint32_t length = 0;
    void* icc = nullptr;
    t.hasIcc = TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &icc) && length > 0;
    TIFFClose(tif);
    return t;
}

// Returns the format name and bit depth as identify prints them, for example "PNG 8". This judges
// the file by its content and not by its extension, independently of the project's own loader.
std::string magickFormat(const std::string& path)
{
    TempFolder folder;
    // The / operator binds tighter than +, so the folder and file name are joined before the
    // command text is put together. The single quotes keep the shell from splitting the paths.
    const std::string command =
        "identify -format '%m %z' '" + path + "' > '" + folder / "out.txt" + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The text is read into the returned string before the TempFolder goes out of scope.
    return testsupport::readFile(folder / "out.txt");
}

bool load(const std::string& path, IntImage& image, MediaInfo* info = nullptr)
{
    return loadImage(DMString(path), image, false, info);
}

// The size, channel count and depth are compared first, and && stops at the first difference, so
// memcmp runs only when both buffers have the same byte count. The format field itself is not
// compared.
bool sameSamples(const IntImage& a, const IntImage& b)
{
    return a.width == b.width && a.height == b.height && a.componentCount == b.componentCount &&
           a.depth == b.depth && std::memcmp(a.data, b.data, a.byteCount()) == 0;
}

} // namespace

TEST(SaveImage, SixteenBitRgbaTiffIsDeflateWithUnassociatedAlpha)
{
    TempFolder folder;
    // The upper-case extension also checks that the container is chosen without regard to case.
    const std::string path = folder / "out.TIFF";
    MediaInfo info = deepInfo();
    ASSERT_TRUE(saveImage(DMString(path), pattern(IntImage::RGBA, IntImage::Depth16), 90.0f, &info));
    const TiffTags t = tiffTags(path);
    EXPECT_EQ(t.bits, 16);
    EXPECT_EQ(t.samples, 4);
    EXPECT_EQ(t.compression, COMPRESSION_ADOBE_DEFLATE);
    // Four samples per pixel do not say what the fourth one means. The single extra-sample entry
    // marks it as alpha that has not been multiplied into the colours, so a reader must not divide
    // it out.
    EXPECT_EQ(t.extraCount, 1);
    EXPECT_EQ(t.extra, EXTRASAMPLE_UNASSALPHA);
}

TEST(SaveImage, ContainersByExtension)
{
    TempFolder folder;
    // One RGBA source serves each row, so the JPEG rows also show that a picture with alpha is
    // accepted by a container that has none.
    const IntImage rgba = pattern(IntImage::RGBA, IntImage::Depth8);
    // An extension no encoder has is refused: nothing is written under it.
    const struct {
        const char* name;
        const char* format;  // null: refused
    } rows[] = {
        {"a.png", "PNG 8"}, {"a.jpg", "JPEG 8"}, {"a.bmp", nullptr}, {"noextension", nullptr},
        {"a.tif", "TIFF 8"}, {"a.JPEG", "JPEG 8"}, {"a.TIFF", "TIFF 8"}, {"a.png.gif", nullptr},
    };
    // The row "a.png.gif" shows that the last extension decides: the inner ".png" does not rescue
    // it. For refused names the return value is not enough, so the folder is checked for a stray
    // file as well.
    for (const auto& row : rows) {
        const std::string path = folder / row.name;
        EXPECT_EQ(saveImage(DMString(path), rgba, 90.0f, nullptr), row.format != nullptr) << row.name;
        if (row.format)
            EXPECT_EQ(magickFormat(path), row.format) << row.name;
        else
            EXPECT_FALSE(std::filesystem::exists(path)) << row.name;
    }
    // PNG is lossless, so its samples must match exactly. JPEG is lossy and drops the alpha, so
    // only the RGB format of the loaded picture is checked.
    IntImage png, jpeg;
    ASSERT_TRUE(load(folder / "a.png", png));
    EXPECT_TRUE(sameSamples(png, rgba));
    ASSERT_TRUE(load(folder / "a.JPEG", jpeg));
    EXPECT_EQ(jpeg.format, IntImage::RGB);
}

TEST(SaveImage, JpegIsAlwaysEightBit)
{
    TempFolder folder;
    // The record asks for 16 bits and the image has them, yet the container decides: the saver has
    // to fall back to 8 bits instead of refusing.
    MediaInfo info = deepInfo();
    const IntImage deep = pattern(IntImage::RGB, IntImage::Depth16, 16, 16);
    ASSERT_TRUE(saveImage(DMString(folder / "deep.jpg"), deep, 100.0f, &info));
    EXPECT_EQ(magickFormat(folder / "deep.jpg"), "JPEG 8");
    IntImage back;
    ASSERT_TRUE(load(folder / "deep.jpg", back));
    EXPECT_EQ(back.width, 16);
}

TEST(SaveImage, SampleWidths)
{
    TempFolder folder;
    MediaInfo deep = deepInfo();
    // An 8-bit image asked for 16 bits: v x 257.
    const IntImage eight = pattern(IntImage::RGB, IntImage::Depth8);
    ASSERT_TRUE(saveImage(DMString(folder / "wide.png"), eight, 90.0f, &deep));
    IntImage wide;
    ASSERT_TRUE(load(folder / "wide.png", wide));
    ASSERT_EQ(wide.depth, IntImage::Depth16);
    // At 8 bits a sample is one byte, so the byte count of the source is also its sample count.
    for (size_t i = 0; i < eight.byteCount(); ++i)
        ASSERT_EQ(wide.data16()[i], eight.data8()[i] * 257) << i;

    // A 16-bit image without a record: the high byte.
    const IntImage sixteen = pattern(IntImage::RGB, IntImage::Depth16);
    for (const char* name : {"narrow.png", "narrow.tif"}) {
        ASSERT_TRUE(saveImage(DMString(folder / name), sixteen, 90.0f, nullptr));
        IntImage narrow;
        ASSERT_TRUE(load(folder / name, narrow));
        ASSERT_EQ(narrow.depth, IntImage::Depth8) << name;
        for (size_t i = 0; i < size_t(sixteen.width) * sixteen.height * 3; ++i)
            ASSERT_EQ(narrow.data8()[i], sixteen.data16()[i] >> 8) << name << " " << i;
    }

    // Grey: three equal samples.
    IntImage grey(3, 1, IntImage::Grey, IntImage::Depth8);
    grey.data8()[0] = 7;
    grey.data8()[1] = 130;
    grey.data8()[2] = 250;
    ASSERT_TRUE(saveImage(DMString(folder / "grey.png"), grey, 90.0f, nullptr));
    IntImage three;
    ASSERT_TRUE(load(folder / "grey.png", three));
    ASSERT_EQ(three.componentCount, 3);
    for (int x = 0; x < 3; ++x)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(three.data8()[x * 3 + k], grey.data8()[x]);
}

TEST(SaveImage, SixteenBitPicturesComeBackIdentical)
{
    TempFolder folder;
    MediaInfo info = deepInfo();
    for (int format : {IntImage::RGB, IntImage::RGBA})
        for (const char* name : {"deep.png", "deep.tif"}) {
            // Names the container and format in failure messages, since the same assertions run
            // for four combinations.
            SCOPED_TRACE(std::string(name) + (format == IntImage::RGBA ? " RGBA" : " RGB"));
            IntImage image = pattern(format, IntImage::Depth16, 7, 4);
            // Index 3 is the alpha of the first pixel, and 1000 out of 65535 is nearly
            // transparent. Colours under such a low alpha would lose precision if they were
            // multiplied by it and divided again, so the exact comparison below would notice.
            if (format == IntImage::RGBA)
                image.data16()[3] = 1000; // keep it transparent somewhere
            ASSERT_TRUE(saveImage(DMString(folder / name), image, 90.0f, &info));
            IntImage back;
            MediaInfo backInfo;
            // The record is loaded along with the picture, to show that the depth of 16 is
            // reported as well as kept in the samples.
            ASSERT_TRUE(load(folder / name, back, &backInfo));
            EXPECT_EQ(backInfo.bitsPerSample, 16);
            EXPECT_TRUE(sameSamples(back, image));
        }
}

TEST(SaveImage, ColourProfileByContainerAndKind)
{
    TempFolder folder;
    IntImage image;
    MediaInfo source;
    ASSERT_TRUE(load(photoFixture("tagged.jpg"), image, &source));
    // A linear curve differs from the real sRGB one, so these bytes contradict the kinds set
    // below. That makes it visible whether a container stored the bytes or just the kind.
    const std::vector<uint8_t> gamma1 = imagingfixtures::gammaOneProfile();

    MediaInfo srgb = source;
    srgb.iccProfile = gamma1;
    srgb.profileKind = DMColorManager::ProfileSrgb;
    ASSERT_TRUE(saveImage(DMString(folder / "srgb.jpg"), image, 90.0f, &srgb));
    IntImage back;
    MediaInfo backInfo;
    ASSERT_TRUE(load(folder / "srgb.jpg", back, &backInfo));
    EXPECT_EQ(backInfo.profileKind, DMColorManager::ProfileSrgb);
    // Getting the built-in profile back, and not the gamma 1.0 bytes, shows that the JPEG conveyed
    // the kind and the loader supplied the profile for it.
    EXPECT_EQ(backInfo.iccProfile, builtInSrgbProfile()) << "the JPEG carries no ICC bytes";

    MediaInfo adobe = srgb;
    // The bytes stay the same as in the sRGB case and only the kind changes, so the different
    // result must come from the kind.
    adobe.profileKind = DMColorManager::ProfileAdobeRgb;
    ASSERT_TRUE(saveImage(DMString(folder / "adobe.jpg"), image, 90.0f, &adobe));
    ASSERT_TRUE(load(folder / "adobe.jpg", back, &backInfo));
    EXPECT_EQ(backInfo.profileKind, DMColorManager::ProfileAdobeRgb);

    // Without a property list the colour space is written all the same.
    MediaInfo bare;
    bare.iccProfile = gamma1;
    bare.profileKind = DMColorManager::ProfileSrgb;
    ASSERT_TRUE(saveImage(DMString(folder / "bare.jpg"), image, 90.0f, &bare));
    ASSERT_TRUE(load(folder / "bare.jpg", back, &backInfo));
    EXPECT_EQ(backInfo.profileKind, DMColorManager::ProfileSrgb);

    // PNG and TIFF behave the other way round: the bytes are embedded even though the kind says
    // sRGB. On loading they are not recognised as a standard profile, so the kind comes back as
    // custom.
    for (const char* name : {"srgb.png", "srgb.tif"}) {
        ASSERT_TRUE(saveImage(DMString(folder / name), image, 90.0f, &srgb));
        ASSERT_TRUE(load(folder / name, back, &backInfo));
        EXPECT_EQ(backInfo.iccProfile, gamma1) << name;
        EXPECT_EQ(backInfo.profileKind, DMColorManager::ProfileCustom) << name;
    }
    // A custom profile in a JPEG is embedded.
    MediaInfo custom = source;
    custom.iccProfile = gamma1;
    // With the same bytes as before, the custom kind alone switches the JPEG from naming a colour
    // space to embedding the profile.
    custom.profileKind = DMColorManager::ProfileCustom;
    ASSERT_TRUE(saveImage(DMString(folder / "custom.jpg"), image, 90.0f, &custom));
    ASSERT_TRUE(load(folder / "custom.jpg", back, &backInfo));
    EXPECT_EQ(backInfo.iccProfile, gamma1);
    // No bytes: no profile whatever the kind.
    MediaInfo none = source;
    none.iccProfile.clear();
    none.profileKind = DMColorManager::ProfileSrgb;
    ASSERT_TRUE(saveImage(DMString(folder / "none.png"), image, 90.0f, &none));
    ASSERT_TRUE(load(folder / "none.png", back, &backInfo));
    EXPECT_EQ(backInfo.profileKind, DMColorManager::ProfileNone);
    EXPECT_TRUE(backInfo.iccProfile.empty());
}

// The expected strings and the 1/250 exposure are the fixture's own values, so a property lost on
// the first load fails here too, not just one lost in the save.
TEST(SaveImage, PropertiesSurviveAJpegRoundTripWithoutTheMakerNote)
{
    TempFolder folder;
    IntImage image;
    MediaInfo info;
    ASSERT_TRUE(load(photoFixture("tagged.jpg"), image, &info));
    ASSERT_TRUE(saveImage(DMString(folder / "copy.jpg"), image, 90.0f, &info));
    IntImage back;
    MediaInfo again;
    ASSERT_TRUE(load(folder / "copy.jpg", back, &again));
    EXPECT_EQ(again.fNumber, info.fNumber);
    EXPECT_EQ(again.exposureNumerator, 1u);
    EXPECT_EQ(again.exposureDenominator, 250u);
    EXPECT_EQ(again.location, "48.858222 N 2.2945 E");
    EXPECT_EQ(again.camera, "Maker Cam 1");
    EXPECT_EQ(again.dateTaken, "2021/03/07 09:05:02");
    // The pixels were turned at load: the copy is upright with no orientation and no maker note.
    EXPECT_EQ(back.width, image.width);
    // The file is opened with the property reader directly, because the question is what is stored
    // in it, not what a MediaInfo makes of it. An orientation left in the copy would turn the
    // already upright pixels again on the next load.
    auto reader = PhotoPropertyReader::fromFile(folder / "copy.jpg");
    ASSERT_NE(reader, nullptr);
    PropertyValue v;
    EXPECT_FALSE(reader->get("System.Photo.MakerNote", v));
    EXPECT_FALSE(reader->get("System.Photo.Orientation", v));
    EXPECT_EQ(magickFormat(folder / "copy.jpg"), "JPEG 8");
}

TEST(SaveImage, QualityReachesTheJpegEncoder)
{
    TempFolder folder;
    const IntImage image = pattern(IntImage::RGB, IntImage::Depth8, 64, 64);
    ASSERT_TRUE(saveImage(DMString(folder / "q90.jpg"), image, 90.0f, nullptr));
    ASSERT_TRUE(saveImage(DMString(folder / "q40.jpg"), image, 40.0f, nullptr));
    const std::string command = "identify -format '%Q %Q' '" + folder / "q90.jpg" + "' '" + folder / "q40.jpg" +
                                "' > '" + folder / "q.txt" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // identify applies the format once to each picture and adds no separator. The first prints "90
    // 90" and the second "40 40", which run together as "90 9040 40".
    EXPECT_EQ(testsupport::readFile(folder / "q.txt"), "90 9040 40");
}

TEST(SaveImage, AFailedSaveLeavesTheOldFileByteIdentical)
{
    TempFolder folder;
    const std::string path = folder / "photo.jpg";
    // The existing file is a real photo, so any partial overwrite shows up in the byte comparison.
    testsupport::writeBytes(path, testsupport::readBytes(photoFixture("tagged.jpg")));
    const std::vector<uint8_t> before = testsupport::readBytes(path);

    // Nothing to write.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveImage(DMString(path), IntImage(), 90.0f, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kBadFormatMessage);
    EXPECT_EQ(testsupport::readBytes(path), before);

    // The file system refuses the bytes half way, in a child whose file size is limited.
    const auto saveOverLimit = [&] {
        // By default the signal for exceeding the file size limit kills the process. When it is
        // ignored, the write fails with an error instead, and that error path is what the test is
        // after.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 4096 bytes, while the picture holds 300 x 300 x 3 samples of two bytes,
        // 540000 bytes before compression. Lowering the hard limit cannot be undone without
        // privileges, one more reason to do it in a child process.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const IntImage big = pattern(IntImage::RGB, IntImage::Depth16, 300, 300);
        MediaInfo deep = deepInfo();
        // The JPEG save runs only after the TIFF save has returned false, so exit status 0 means
        // that both were tried and both failed.
        const bool ok = saveImage(DMString(folder / "photo.tif"), big, 90.0f, &deep) ||
                        saveImage(DMString(path), big, 100.0f, nullptr);
        ::_exit(ok ? 1 : 0); // no static destructors: they would remove the shared fixtures
    };
    // The old TIFF is put in place by the parent, outside the limit. Its content is the JPEG's
    // bytes, which does not matter because it is only compared and not decoded.
    testsupport::writeBytes(folder / "photo.tif", before);
    EXPECT_EXIT(saveOverLimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_EQ(testsupport::readBytes(folder / "photo.tif"), before);
    // No temporary file is left beside them.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.is_regular_file() ? 1 : 0;
    // Just photo.jpg and photo.tif may remain.
    EXPECT_EQ(files, 2);
}

TEST(SaveImage, ADevicePipeOrFolderBehindTheNameIsRefusedAndLeftAsItIs)
{
    TempFolder folder;
    std::vector<std::string> nodes = {folder / "pipe"};
    // Nothing reads from this pipe, so a save that simply opened it for writing would wait for a
    // reader instead of returning.
    ASSERT_EQ(::mkfifo(nodes[0].c_str(), 0600), 0);
    // Creating a device node needs privileges, so this case joins the list only when the test runs
    // as root.
    if (::geteuid() == 0) {
        // Made here with the numbers of /dev/null, which a save as root must never replace.
        nodes.push_back(folder / "null");
        ASSERT_EQ(::mknod(nodes.back().c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    nodes.push_back(folder / "dir.jpg");
    std::filesystem::create_directory(nodes.back());
    const IntImage image = pattern(IntImage::RGB, IntImage::Depth8);
    for (const std::string& node : nodes) {
        struct stat before;
        // The state is recorded with lstat before any save, once per node, and the attempts with
        // all four extensions are compared against it.
        ASSERT_EQ(::lstat(node.c_str(), &before), 0);
        for (const char* extension : {"jpg", "png", "tif", "lyi"}) {
            const std::string link = folder / (std::string("link.") + extension);
            // Removes just the link left by an earlier node, not what it points to. Without this,
            // create_symlink would fail on the existing name.
            std::filesystem::remove(link);
            std::filesystem::create_symlink(node, link);
            testing::internal::CaptureStdout();
            EXPECT_FALSE(saveImage(DMString(link), image, 90.0f, nullptr)) << node << " " << extension;
            const std::string said = testing::internal::GetCapturedStdout();
            // The message names the link the caller passed, not the node behind it. For "lyi" just
            // the refusal is checked, not its wording.
            if (std::string(extension) != "lyi")
                EXPECT_NE(said.find("cannot save " + link + ": It is not a regular file"), std::string::npos)
                    << said;
            struct stat after;
            ASSERT_EQ(::lstat(node.c_str(), &after), 0);
            // An unchanged inode shows the node was not replaced by a new file of the same name.
            // The mode covers its type and permissions, and the device number matters for the
            // character device.
            EXPECT_EQ(after.st_ino, before.st_ino) << node << " " << extension;
            EXPECT_EQ(after.st_mode, before.st_mode) << node << " " << extension;
            EXPECT_EQ(after.st_rdev, before.st_rdev) << node << " " << extension;
        }
    }
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        entries += entry.path().filename().string().rfind("link.", 0) == 0 ? 0 : 1;
    EXPECT_EQ(entries, nodes.size()); // no temporary file left
}

// The encoder takes the image's own samples where their layout is the one it writes; the
// file is byte for byte the one written from a copy made sample by sample as the encoder
// sees it (16 bits through pixel16, 8 bits as stored or by their high byte).
TEST(SaveImage, TheImageItselfAndACopyOfItWriteTheSameFile)
{
    // The rows pair layouts that can be passed straight through with ones that need converting:
    // b.jpg has to lose its alpha, e.jpg and f.png narrow 16 bits to 8, and g.png widens 8 bits to
    // 16.
    const struct {
        int format, depth;
        const char* name;
        bool deep;  // the record asks for 16 bits
    } rows[] = {
        {IntImage::RGB, IntImage::Depth8, "a.jpg", false},   {IntImage::RGB, IntImage::Depth8, "a.png", false},
        {IntImage::RGB, IntImage::Depth8, "a.tif", false},   {IntImage::RGBA, IntImage::Depth8, "b.png", false},
        {IntImage::RGBA, IntImage::Depth8, "b.tif", false},  {IntImage::RGBA, IntImage::Depth8, "b.jpg", false},
        {IntImage::RGB, IntImage::Depth16, "c.png", true},   {IntImage::RGB, IntImage::Depth16, "c.tif", true},
        {IntImage::RGBA, IntImage::Depth16, "d.png", true},  {IntImage::RGB, IntImage::Depth16, "e.jpg", true},
        {IntImage::RGB, IntImage::Depth16, "f.png", false},  {IntImage::RGB, IntImage::Depth8, "g.png", true},
    };
    TempFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IntImage image = pattern(row.format, row.depth, 23, 9);
        MediaInfo info = row.deep ? deepInfo() : MediaInfo();
        ASSERT_TRUE(saveImage(DMString(folder / row.name), image, 85.0f, &info));

        const platform::EncodeContainer container = containerForPath(DMString(row.name));
        const bool jpeg = container == platform::EncodeContainer::Jpeg;
        // This request repeats by hand the choices saveImage is expected to make, so a change to
        // its depth, channel or quality rules has to be made here too.
        platform::EncodeRequest request;
        request.container = container;
        request.bits = row.deep && !jpeg ? 16 : 8;
        request.channels = !jpeg && image.componentCount == 4 ? 4 : 3;
        request.width = image.width;
        request.height = image.height;
        // The encoder takes a fraction, so 0.85 matches the 85.0f passed to saveImage above.
        request.quality = 0.85f;
        std::vector<uint8_t> copy8;
        std::vector<uint16_t> copy16;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                Rgba16 p;
                image.pixel16(x, y, p);
                const uint16_t wide[4] = {p.r, p.g, p.b, p.a};
                const size_t first = image.pixelIndex(x, y) * size_t(image.componentCount);
                // Stopping at the request's channel count leaves the alpha out of an RGBA picture
                // saved as JPEG. Samples are pushed without row padding, giving a tightly packed
                // buffer.
                for (int k = 0; k < request.channels; ++k) {
                    if (request.bits == 16)
                        copy16.push_back(wide[k]);
                    else
                        copy8.push_back(image.depth == IntImage::Depth16 ? uint8_t(image.data16()[first + size_t(k)] >> 8)
                                                                         : image.data8()[first + size_t(k)]);
                }
            }
        request.pixels = request.bits == 16 ? static_cast<const void*>(copy16.data()) : copy8.data();
        // The records in this test carry no properties, so the reference gets an empty writer. Any
        // metadata on one side alone would break the byte comparison.
        platform::PhotoPropertyWriter none;
        request.properties = &none;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(platform::ImagingFactory().encode(request, expected));
        EXPECT_TRUE(testsupport::readBytes(folder / row.name) == expected);
    }
}

namespace {

// The ICC bytes of a JPEG file as libjpeg puts its APP2 markers together; empty when they
// do not form a profile.
std::vector<uint8_t> jpegIccProfile(const std::string& path)
{
    std::vector<uint8_t> profile;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return profile;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // Markers are dropped unless libjpeg is told to keep them before the header is read. The limit
    // 0xFFFF is the largest length a marker can state, so none is cut short.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET* icc = nullptr;
    unsigned int length = 0;
    // The library checks the numbering of the markers and joins them into a buffer from malloc,
    // which the caller has to free.
    if (jpeg_read_icc_profile(&cinfo, &icc, &length) && icc) {
        profile.assign(icc, icc + length);
        std::free(icc);
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return profile;
}

} // namespace

TEST(SaveImage, AJpegTakesAColourProfileOfUpTo255MarkersAndRefusesALongerOne)
{
    TempFolder folder;
    const IntImage image = pattern(IntImage::RGB, IntImage::Depth8);
    // A marker's length field allows 65535 bytes, counting its own 2. The ICC signature takes 12
    // more and the sequence number and count one each, leaving 65519. With 255 markers that is
    // 16707345 bytes.
    const size_t most = size_t(255) * 65519; // 65519 profile bytes in each numbered marker
    MediaInfo info;
    info.profileKind = DMColorManager::ProfileCustom;
    info.iccProfile.resize(most);
    for (size_t i = 0; i < most; ++i)
        info.iccProfile[i] = uint8_t(i * 7 + i / 65519);
    ASSERT_TRUE(saveImage(DMString(folder / "most.jpg"), image, 90.0f, &info));
    EXPECT_EQ(jpegIccProfile(folder / "most.jpg"), info.iccProfile);

    // One byte more needs a 256th marker, which the one-byte count cannot number.
    info.iccProfile.push_back(1);
    // The refusal is checked twice, over an existing file that must keep its bytes and under a new
    // name that must not appear.
    const std::string path = folder / "over.jpg";
    testsupport::writeBytes(path, testsupport::readBytes(photoFixture("tagged.jpg")));
    const std::vector<uint8_t> before = testsupport::readBytes(path);
    EXPECT_FALSE(saveImage(DMString(path), image, 90.0f, &info));
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_FALSE(saveImage(DMString(folder / "new.jpg"), image, 90.0f, &info));
    EXPECT_FALSE(std::filesystem::exists(folder / "new.jpg"));
    // PNG and TIFF hold such a profile whole.
    EXPECT_TRUE(saveImage(DMString(folder / "over.png"), image, 90.0f, &info));
}
