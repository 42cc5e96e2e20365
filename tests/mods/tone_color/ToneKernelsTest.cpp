#include "mods/tone_color/ToneKernels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

FloatImage greyImage(int width, float value)
{
    FloatImage image(width, 1, 3);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = value;
    return image;
}

TEST(DynamicsKernels, OverlayKeepsPixelsOverAMidGreyNeighbourhood)
{
    FloatImage image = toFloat(pixels8({{200, 100, 30}, {0, 255, 128}}));
    const FloatImage input(image);
    const FloatImage blurred = greyImage(2, 127.5f);
    dynamicsRowFloat(image, blurred, 0, 0.8f, 0, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        EXPECT_NEAR(image.data[i], input.data[i], 1e-3) << i;
}

TEST(DynamicsKernels, OverlayDarkensOverBrightAndLightensOverDarkNeighbourhoods)
{
    const float bright = 230.0f, dark = 20.0f;
    for (float e : {bright, dark}) {
        FloatImage image = toFloat(pixels8({{100, 160, 60}}));
        const float k = 0.5f;
        const float b = 127.5f + k * (e - 127.5f);
        dynamicsRowFloat(image, greyImage(1, e), 0, k, 0, nullptr);
        EXPECT_NEAR(image.data[0], 100.0f * 0.007843138f * (255.0f - b), 1e-3);
        EXPECT_NEAR(image.data[1], 255.0f - (255.0f - 160.0f) * 0.007843138f * b, 1e-3);
        if (e == bright)
            EXPECT_LT(image.data[0], 100.0f);
        else
            EXPECT_GT(image.data[0], 100.0f);
    }
    // The 8-bit rows truncate the product, subtracting from 255 for the upper half.
    ByteImage image8 = pixels8({{100, 160, 60}});
    ByteImage blurred8 = pixels8({{230, 230, 230}});
    dynamicsRow8(image8, blurred8, 0, 0.5f, 0, nullptr);
    const float b = 127.5f + 0.5f * (230.0f - 127.5f);
    EXPECT_EQ(image8.data[0], int(100.0f * 2.0f * (255.0f - b) * 0.003921569f));
    EXPECT_EQ(image8.data[1], 255 - int((255.0f - 160.0f) * 2.0f * b * 0.003921569f));
}

TEST(DynamicsKernels, LuminancePushesTheLumaAwayFromTheNeighbourhood)
{
    FloatImage image = toFloat(pixels8({{150, 150, 150}, {90, 90, 90}}));
    FloatImage blurred = toFloat(pixels8({{120, 120, 120}, {90, 90, 90}}));
    dynamicsRowFloat(image, blurred, 0, 0.6f, 1, nullptr);
    const float g = tone::contrastExponent(1.6f);
    EXPECT_NEAR(image.data[0], 255.0f - std::pow(105.0f / 135.0f, g) * 135.0f, 1e-2);
    EXPECT_EQ(image.data[3], 90.0f); // equal to its neighbourhood: untouched
}

TEST(DynamicsKernels, MaskScalesTheAmountAndOddInputsAreRefused)
{
    TestMask none(0.0f);
    const ApplyContext context = maskContext(&none);
    FloatImage image = toFloat(pixels8({{100, 160, 60}}));
    const FloatImage input(image);
    dynamicsRowFloat(image, greyImage(1, 230.0f), 0, 0.9f, 1, &context);
    dynamicsRowFloat(image, greyImage(1, 230.0f), 0, 0.9f, 0, &context);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(image.data[i], input.data[i], 1e-3);
    // A blurred copy of another size, or a row outside the image, changes nothing.
    const FloatImage before(image);
    dynamicsRowFloat(image, greyImage(5, 230.0f), 0, 0.9f, 0, nullptr);
    dynamicsRowFloat(image, greyImage(1, 230.0f), 3, 0.9f, 0, nullptr);
    EXPECT_TRUE(sameSamples(image, before));
}

TEST(ToneKernels, PixelBlocksCoverEachPixelOnce)
{
    for (int64_t n : {int64_t(0), int64_t(1), int64_t(14), int64_t(15), int64_t(16), int64_t(100003)}) {
        std::vector<std::atomic<int>> seen(size_t(n > 0 ? n : 1));
        tone::forEachPixelBlock(n, [&](int64_t first, int64_t last) {
            for (int64_t i = first; i < last; ++i)
                seen[size_t(i)]++;
        });
        for (int64_t i = 0; i < n; ++i)
            ASSERT_EQ(seen[size_t(i)].load(), 1) << n << " " << i;
    }
}

} // namespace
