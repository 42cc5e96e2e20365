#include "media/WorkingImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "tests/media/ImagingFixtures.h"
#include "tests/support/LcmsTransform.h"
#include "tests/support/PhotoFixtures.h"

using testsupport::photoFixture;
using testsupport::TempFolder;

TEST(LoadWorkingImage, JpegBytesBecomeEqualFloats)
{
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
    EXPECT_NEAR(three.data[1], 50.2f, 0.5f);
    EXPECT_NEAR(three.data[2], 25.1f, 0.5f);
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
    bool changed = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(image.data[i], float(samples[i])) << i;
        changed = changed || samples[i] != stored.data8()[i];
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(record.iccProfile, adobe);
}

TEST(LoadWorkingImage, SrgbByExifAndNoProfileAreLeftAsLoaded)
{
    for (const char* name : {"space1.jpg", "plain.jpg"}) {
        IntImage stored;
        ASSERT_TRUE(loadImage(DMString(photoFixture(name)), stored, false, nullptr));
        FloatImage image(1, 1, 3);
        ASSERT_TRUE(loadWorkingImage(image, DMString(photoFixture(name)), nullptr));
        for (size_t i = 0; i < stored.byteCount(); ++i)
            ASSERT_EQ(image.data[i], float(stored.data8()[i])) << name << " " << i;
    }
}

TEST(LoadWorkingImage, AFailedLoadLeavesTheImageAndTheRecord)
{
    FloatImage image(2, 2, 3);
    image.fill(1.0f, 2.0f, 3.0f, 255.0f);
    MediaInfo info;
    info.camera = "kept";
    EXPECT_FALSE(loadWorkingImage(image, DMString("/nonexistent/photo.jpg"), &info));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.data[2], 3.0f);
    EXPECT_EQ(info.camera, "kept");
}
