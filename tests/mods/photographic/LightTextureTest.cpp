#include "mods/photographic/LightTexture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The red value along a ray from the centre, and the distance where it falls below half of
// its rim value.
float halfRadius(const ByteImage& t, float degrees)
{
    const float c = 500.0f, a = degrees * 3.14159265f / 180.0f;
    for (float r = 300.0f; r < 499.0f; r += 0.5f) {
        const int x = int(c + r * std::cos(a)), y = int(c + r * std::sin(a));
        if (t.pixelAt(x, y)[0] < 101)
            return r;
    }
    return 500.0f;
}

TEST(LightTexture, TheApertureMatchesItsDescription)
{
    ByteImage texture;
    ASSERT_TRUE(decodeLightTexture(lightTextureBase64(), texture));
    ASSERT_EQ(texture.width, 1000);
    ASSERT_EQ(texture.height, 1000);
    ASSERT_EQ(texture.fPixelWidth, 3);
    for (size_t i = 0; i < texture.sampleCount(); i += 3)
        ASSERT_TRUE(texture.data[i + 1] == 0 && texture.data[i + 2] == 0) << i;
    EXPECT_NEAR(texture.pixelAt(500, 500)[0], 184, 3);
    EXPECT_EQ(texture.pixelAt(0, 0)[0], 0);
    EXPECT_EQ(texture.pixelAt(999, 500)[0], 0);
    // Seven corners at the half-intensity level 400..427 pixels out; flat sides near 370.
    const float corners[] = {42, 95, 149, 198, 248, 298, 349};
    for (int i = 0; i < 7; ++i) {
        const float r = halfRadius(texture, corners[i]);
        EXPECT_GE(r, 398.0f) << corners[i];
        EXPECT_LE(r, 429.0f) << corners[i];
        const float next = corners[(i + 1) % 7] + (i == 6 ? 360.0f : 0.0f);
        const float side = halfRadius(texture, (corners[i] + next) * 0.5f);
        EXPECT_NEAR(side, 370.0f, 15.0f) << "side after " << corners[i];
    }
    // Just inside the rim red rises to 200..203; the edge falls to 0 over about 80 pixels.
    int brightest = 0;
    for (int x = 700; x < 880; ++x)
        brightest = std::max<int>(brightest, texture.pixelAt(x, 500)[0]);
    EXPECT_GE(brightest, 199);
    EXPECT_LE(brightest, 203);
}

TEST(LightTexture, CachesAreLoadedOncePerEffect)
{
    const ByteImage& bokeh = bokehLightTexture();
    const ByteImage& flare = lensFlareLightTexture();
    EXPECT_EQ(&bokeh, &bokehLightTexture());
    EXPECT_NE(&bokeh, &flare);
    EXPECT_EQ(bokeh.width, 1000);
    EXPECT_EQ(flare.height, 1000);
}

TEST(LightTexture, TextThatIsNoPictureIsRefused)
{
    ByteImage image(2, 2, 3);
    image.fill(1.0f, 2.0f, 3.0f, 255.0f);
    EXPECT_FALSE(decodeLightTexture(DMString("bm90IGEgcGljdHVyZQ=="), image));
    EXPECT_FALSE(decodeLightTexture(DMString("!!!"), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.data[0], 1);
}

TEST(LightTexture, PlacementHashOfZeroIsTheConstantTerm)
{
    EXPECT_EQ(placementHash(0), int32_t(uint32_t(-771171059) & 0x7fffffffu));
    EXPECT_NEAR(double(placementHash(0)) / 2147483648.0, 0.6409, 0.00005);
    // The same seed gives the same value; the range is 0 .. 2^31 - 1 for any seed.
    for (const int32_t s : {1, -1, 12345, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(placementHash(s), placementHash(s));
        EXPECT_GE(placementHash(s), 0);
    }
    EXPECT_NE(placementHash(1), placementHash(2));
}

} // namespace
