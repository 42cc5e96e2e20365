/*
 * Loads photos into a FloatImage whose channel count the caller fixes, and checks the samples,
 * which lie on a 0 to 255 scale whatever the stored depth. Expected values are literals or come
 * from the plain image loader, a direct Little CMS transform, or a slow reference decode with
 * every step spelled out. Three channels receive premultiplied colour, while four keep colour and
 * alpha apart. The last test makes its own pictures with command-line tools and compares both
 * loaders with the reference byte for byte.
 */
#include "media/WorkingImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "platform/ImagingFactory.h"
#include "tests/media/ImagingFixtures.h"
#include "tests/support/LcmsTransform.h"
#include "tests/support/PhotoFixtures.h"

using testsupport::photoFixture;
using testsupport::TempFolder;

TEST(LoadWorkingImage, JpegBytesBecomeEqualFloats)
{
    // The 1 x 1 size is a placeholder that the load replaces; the 3 is the channel count, which it
    // keeps.
    FloatImage image(1, 1, 3);
    MediaInfo info;
    ASSERT_TRUE(loadWorkingImage(image, DMString(photoFixture("grey200.jpg")), &info));
    ASSERT_EQ(image.width, 4);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_EQ(image.data[i], 200.0f) << i;
    EXPECT_EQ(info.bitsPerSample, 8);

    // Every stored byte maps to the same float.
    IntImage bytes;
    ASSERT_TRUE(loadImage(DMString(photoFixture("six.jpg")), bytes, false, nullptr));
    FloatImage six(1, 1, 3);
    ASSERT_TRUE(loadWorkingImage(six, DMString(photoFixture("six.jpg")), nullptr));
    for (size_t i = 0; i < bytes.byteCount(); ++i)
        EXPECT_EQ(six.data[i], float(bytes.data8()[i])) << i;
}

TEST(LoadWorkingImage, RgbaIsPremultipliedIntoThreeChannelsAndKeptInFour)
{
    FloatImage three(1, 1, 3), four(1, 1, 4);
    ASSERT_TRUE(loadWorkingImage(three, DMString(photoFixture("half_alpha.png")), nullptr));
    ASSERT_TRUE(loadWorkingImage(four, DMString(photoFixture("half_alpha.png")), nullptr));
    // Stored (200, 100, 50) at alpha 128: about half of each on black.
    EXPECT_NEAR(three.data[0], 100.4f, 0.5f);
    // Premultiplying scales by 128 / 255, so 100 becomes 50.2 and 50 becomes 25.1; the tolerance
    // leaves room for rounding.
    EXPECT_NEAR(three.data[1], 50.2f, 0.5f);
    EXPECT_NEAR(three.data[2], 25.1f, 0.5f);
    // With a channel to hold alpha, the colour stays unscaled.
    EXPECT_EQ(four.data[0], 200.0f);
    EXPECT_EQ(four.data[1], 100.0f);
    EXPECT_EQ(four.data[2], 50.0f);
    EXPECT_EQ(four.data[3], 128.0f);
    // An opaque picture into four channels gets alpha 255.
    FloatImage opaque(1, 1, 4);
    ASSERT_TRUE(loadWorkingImage(opaque, DMString(photoFixture("six.jpg")), nullptr));
    EXPECT_EQ(opaque.data[3], 255.0f);
}

TEST(LoadWorkingImage, AnEmbeddedProfileIsConvertedStraightToSrgb)
{
    TempFolder folder;
    // The display must not matter: a display profile unlike sRGB is in force.
    overrideDisplayProfileForTesting(imagingfixtures::gammaOneProfile());
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    ASSERT_TRUE(imagingfixtures::withProfile(photoFixture("six.jpg"), folder / "adobe.jpg", adobe));
    IntImage stored;
    MediaInfo info;
    // These samples are still in the embedded profile's space, so they can feed the reference
    // transform below.
    ASSERT_TRUE(loadImage(DMString(folder / "adobe.jpg"), stored, false, &info));
    ASSERT_EQ(info.profileKind, DMColorManager::ProfileCustom);
    ASSERT_EQ(info.iccProfile, adobe);

    // The reference: Little CMS directly from Adobe RGB to sRGB, on the picture's 8-bit samples.
    const std::vector<uint8_t> samples = testsupport::directTransform8(
        adobe, builtInSrgbProfile(), std::vector<uint8_t>(stored.data8(), stored.data8() + stored.byteCount()));

    FloatImage image(1, 1, 3);
    MediaInfo record;
    ASSERT_TRUE(loadWorkingImage(image, DMString(folder / "adobe.jpg"), &record));
    overrideDisplayProfileForTesting(std::nullopt);
    ASSERT_EQ(image.sampleCount(), samples.size());
    // Guards against an empty proof: if the transform left every sample alone, the equality checks
    // would also pass with no conversion at all.
    bool changed = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(image.data[i], float(samples[i])) << i;
        changed = changed || samples[i] != stored.data8()[i];
    }
    EXPECT_TRUE(changed);
    // The record still holds the embedded profile, although the pixels are now sRGB.
    EXPECT_EQ(record.iccProfile, adobe);
}

TEST(LoadWorkingImage, SrgbByExifAndNoProfileAreLeftAsLoaded)
{
    for (const char* name : {"space1.jpg", "plain.jpg"}) {
        IntImage stored;
        ASSERT_TRUE(loadImage(DMString(photoFixture(name)), stored, false, nullptr));
        FloatImage image(1, 1, 3);
        ASSERT_TRUE(loadWorkingImage(image, DMString(photoFixture(name)), nullptr));
        // Equality with the stored bytes shows that no colour transform ran on either picture.
        for (size_t i = 0; i < stored.byteCount(); ++i)
            ASSERT_EQ(image.data[i], float(stored.data8()[i])) << name << " " << i;
    }
}

TEST(LoadWorkingImage, AFailedLoadLeavesTheImageAndTheRecord)
{
    FloatImage image(2, 2, 3);
    // Each channel gets its own value, so an overwritten or shifted sample would show.
    image.fill(1.0f, 2.0f, 3.0f, 255.0f);
    MediaInfo info;
    info.camera = "kept";
    EXPECT_FALSE(loadWorkingImage(image, DMString("/nonexistent/photo.jpg"), &info));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.data[2], 3.0f);
    EXPECT_EQ(info.camera, "kept");
}

namespace {

// The way a photo reached the working image before the 8-bit and 16-bit shortcuts, kept
// literally as the reference: the frame as 16-bit RGBA, a scan of every alpha sample,
// 8-bit samples narrowed by a double multiply, the orientation's flips, and each sample
// widened to 16 bits and scaled.
bool referenceLoad(const std::string& path, IntImage& image, FloatImage& working)
{
    const int channels = working.fPixelWidth;
    platform::DecodedImage decoded;
    if (platform::ImagingFactory().decodeFile(path, decoded) != platform::DecodeStatus::Ok)
        return false;
    // Exif orientation. Values 5 to 8 need a quarter turn, done while copying; the flips then
    // finish the job. 6 is the turn alone, 3 is both flips, and 8 is the turn plus both flips.
    const int v = decoded.orientation;
    const bool transpose = v >= 5 && v <= 8;
    const bool flipVertical = v == 3 || v == 4 || v == 7 || v == 8;
    const bool flipHorizontal = v == 2 || v == 3 || v == 5 || v == 8;
    const bool deep = decoded.sourceFormat == platform::SourcePixelFormat::Rgb48 ||
                      decoded.sourceFormat == platform::SourcePixelFormat::Rgba64 ||
                      decoded.sourceFormat == platform::SourcePixelFormat::Float;
    const size_t pixels = size_t(decoded.width) * size_t(decoded.height);
    bool transparent = false;
    // One alpha sample below 65535 makes the picture RGBA. A file that has an alpha channel but is
    // opaque throughout ends up as RGB.
    for (size_t i = 0; i < pixels && !transparent; ++i)
        transparent = decoded.rgba[i * 4 + 3] < 65535;
    const int w = decoded.width, h = decoded.height;
    // A quarter turn swaps the sides: a 37 x 23 frame becomes 23 x 37.
    image.reallocate(transpose ? h : w, transpose ? w : h, transparent ? IntImage::RGBA : IntImage::RGB,
                     deep ? IntImage::Depth16 : IntImage::Depth8);
    for (int ty = 0; ty < image.height; ++ty)
        for (int tx = 0; tx < image.width; ++tx) {
            const int sx = transpose ? ty : tx;
            // Clockwise turn: the target's top left pixel reads the source's bottom left one. With
            // h = 23, target (0, 0) takes source (0, 22).
            const int sy = transpose ? h - 1 - tx : ty;
            // The frame has four samples per pixel even when the target keeps three, hence the
            // fixed 4 here and componentCount in the line below.
            const uint16_t* in = decoded.rgba.get() + (size_t(sy) * size_t(w) + size_t(sx)) * 4;
            const size_t out = (size_t(ty) * size_t(image.width) + size_t(tx)) * size_t(image.componentCount);
            for (int k = 0; k < image.componentCount; ++k) {
                // Deep samples are copied as they are. The 8-bit cast drops the fraction: 500 /
                // 257 is about 1.95 and is stored as 1.
                if (deep)
                    image.data16()[out + size_t(k)] = in[k];
                else
                    image.data8()[out + size_t(k)] = uint8_t(double(in[k]) * (1.0 / 257.0));
            }
        }
    // The flips must follow the turn, because they act on the turned picture. Flipping first would
    // exchange the results of orientations 5 and 7.
    if (flipVertical)
        image.flipVertical();
    if (flipHorizontal)
        image.flipHorizontal();

    // Work on a copy, since premultiplying below must not touch the picture handed back to the
    // caller, which is compared with loadImage's result.
    IntImage loaded(image);
    working.resize(loaded.width, loaded.height);
    // Alpha starts at 255 because an RGB picture writes only three of the four channels.
    if (channels > 3)
        working.fill(0.0f, 0.0f, 0.0f, 255.0f);
    // Premultiplied at the picture's own depth, before widening, so any rounding happens at that
    // depth. Doing it on the floats could change the last bits.
    if (loaded.componentCount == 4 && channels == 3)
        loaded.premultiplyAlpha();
    // Three when either side lacks alpha, so the fourth float is written only if both have it.
    const int take = std::min(channels, loaded.componentCount);
    for (int y = 0; y < working.height; ++y) {
        float* out = working.row(y);
        for (int x = 0; x < working.width; ++x, out += channels) {
            const size_t first = loaded.pixelIndex(x, y) * size_t(loaded.componentCount);
            uint16_t s[4] = {0, 0, 0, 65535};
            // Eight-bit samples are spread over the 16-bit range, so one scale serves both depths:
            // 200 becomes 51400.
            for (int k = 0; k < loaded.componentCount && k < 4; ++k)
                s[k] = deep ? loaded.data16()[first + size_t(k)]
                            : uint16_t(float(loaded.data8()[first + size_t(k)]) * 257.0f);
            if (loaded.componentCount == 1)
                s[1] = s[2] = s[0];
            // The factor is close to 1 / 257, which brings 51400 back to 200 and 65535 to 255.
            // Deep samples keep their fractions: 500 gives about 1.95.
            for (int k = 0; k < take; ++k)
                out[k] = float(s[k]) * 0.0038910506f;
        }
    }
    return true;
}

// Compares bit patterns, so even 0.0 and -0.0 differ, which == would miss.
bool sameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

} // namespace

// Small photos of every kind the shortcuts take, stored upright and turned: the loaded
// picture and the working image in three and four channels are the reference's, bit for bit.
TEST(LoadWorkingImage, TheShortcutsGiveTheSamePixelsAsTheLiteralPath)
{
    // The file extension picks the format and the names must differ, as all rows share one folder.
    // The -fx rows ramp alpha across or down the picture, giving many levels of transparency.
    const struct {
        const char* name;
        const char* convert;  // ImageMagick arguments after the 37 x 23 picture
        int orientation;      // 0 none
    } rows[] = {
        {"rgb.jpg", "-quality 92", 0},
        {"rgb6.jpg", "-quality 92", 6},
        {"rgb3.jpg", "-quality 92", 3},
        {"rgb8.jpg", "-quality 92", 8},
        {"cmyk.jpg", "-colorspace CMYK", 0},
        {"cmyk5.jpg", "-colorspace CMYK", 5},
        {"grey.jpg", "-colorspace Gray", 0},
        {"grey7.jpg", "-colorspace Gray", 7},
        {"rgb16.tif", "-depth 16 -compress zip", 0},
        {"rgb16-6.tif", "-depth 16 -compress zip", 6},
        {"rgba16.tif", "-alpha set -channel A -fx 'i/w' +channel -depth 16", 0},
        {"rgba16-2.tif", "-alpha set -channel A -fx 'i/w' +channel -depth 16", 2},
        {"opaque-alpha16.tif", "-alpha opaque -depth 16", 0},
        {"rgb8.tif", "-depth 8", 0},
        {"rgba.png", "-alpha set -channel A -fx 'j/h' +channel -depth 8", 4},
        {"rgba16.png", "-alpha set -channel A -fx 'j/h' +channel -depth 16", 0},
    };
    TempFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder / row.name;
        // The fixed seed makes the plasma repeatable. The sides differ in length, so a missed
        // quarter turn shows in the size.
        const std::string command = std::string("convert -size 37x23 -seed 7 plasma:red-blue ") + row.convert +
                                    " '" + path + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Only the tag is written; the stored pixels stay unturned, leaving the turn to the
        // loader.
        if (row.orientation)
            ASSERT_TRUE(imagingfixtures::exiv2("-M\"set Exif.Image.Orientation " + std::to_string(row.orientation) +
                                                   "\"",
                                               path));
        // Both counts are needed: RGBA pictures are premultiplied for three channels and left
        // alone for four.
        for (int channels : {3, 4}) {
            IntImage expected;
            FloatImage expectedWorking(1, 1, channels);
            ASSERT_TRUE(referenceLoad(path, expected, expectedWorking));
            IntImage image;
            ASSERT_TRUE(loadImage(DMString(path), image, false, nullptr));
            // Size, format and depth are asserted first because the byte comparison takes its
            // length from the expected picture and would overrun a smaller one.
            ASSERT_EQ(image.width, expected.width);
            ASSERT_EQ(image.height, expected.height);
            ASSERT_EQ(image.format, expected.format);
            ASSERT_EQ(image.depth, expected.depth);
            EXPECT_TRUE(sameBytes(image.data, expected.data, expected.byteCount()));
            FloatImage working(1, 1, channels);
            ASSERT_TRUE(loadWorkingImage(working, DMString(path), nullptr));
            ASSERT_EQ(working.width, expectedWorking.width);
            ASSERT_EQ(working.height, expectedWorking.height);
            EXPECT_TRUE(sameBytes(working.data, expectedWorking.data, expectedWorking.sampleCount() * sizeof(float)))
                << channels << " channels";
        }
    }
}
