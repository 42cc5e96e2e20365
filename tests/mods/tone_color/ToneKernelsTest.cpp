#include "mods/tone_color/ToneKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "platform/Parallel.h"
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

TEST(ToneKernels, PixelBlocksStayWithinTheirCeilingAndAreCutFinerForLargeImages)
{
    struct Case {
        int64_t pixels;
        int threads;
        int64_t size, count;
    };
    const Case cases[] = {
        {0, 15, 0, 0},
        {1, 15, 1, 1},
        {100, 15, 7, 15},            // small images: the ceiling, one block per thread
        {10, 64, 1, 10},
        {1000000, 15, 32768, 31},    // no block below 32768 pixels
        {24000000, 15, 200000, 120}, // a 24 MP photo: eight blocks per thread
        {24000000, 1, 3000000, 8},
    };
    for (const Case& c : cases) {
        const tone::PixelBlocks b = tone::pixelBlocks(c.pixels, c.threads);
        EXPECT_EQ(b.size, c.size) << c.pixels << " / " << c.threads;
        EXPECT_EQ(b.count, c.count) << c.pixels << " / " << c.threads;
        if (c.pixels > 0) {
            EXPECT_LE(b.size, (c.pixels + c.threads - 1) / c.threads);
            EXPECT_GE(b.size * b.count, c.pixels);
            EXPECT_LT(b.size * (b.count - 1), c.pixels);
        }
    }
}

// The effects on pixel blocks, cut into many blocks, render every sample bit for bit as the
// whole image taken as one block does (with and without a mask that varies per pixel).
TEST(ToneKernels, BlockSplitRendersMatchTheOneBlockRender)
{
    const int width = 1024, height = 640; // 655,360 pixels: many blocks on any machine
    ASSERT_GT(tone::pixelBlocks(int64_t(width) * height, 2).count, 2);
    TestMask mask;
    mask.byPosition = [](int x, int y) { return float((x * 7 + y * 3) % 9) * 0.125f; };
    const ApplyContext masked = maskContext(&mask);
    std::vector<std::function<std::unique_ptr<ImageMod>()>> makers = {
        [] { return std::unique_ptr<ImageMod>(new ImageModExposure(0.6f)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModExposure(1.4f)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModContrast(1.4f, 120.0f, 1)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModContrast(0.7f, 60.0f, 2)); },
        [] { return std::unique_ptr<ImageMod>(new ImageModAdvancedContrast(1.3f, 100.0f, 1)); },
    };
    const ByteImage input8 = randomByteImage(width, height, 3, 77);
    FloatImage inputF = toFloat(input8);
    for (size_t i = 0; i < inputF.sampleCount(); i += 7)
        inputF.data[i] += 0.37f; // float values an 8-bit image cannot hold
    for (size_t m = 0; m < makers.size(); ++m)
        for (const ApplyContext* context : {static_cast<const ApplyContext*>(nullptr), &masked}) {
            std::unique_ptr<ImageMod> mod = makers[m]();
            ByteImage split8(input8), whole8(input8);
            FloatImage splitF(inputF), wholeF(inputF);
            mod->render8(split8, context);
            mod->renderFloat(splitF, context);
            platform::setForceSerial(true);
            mod->render8(whole8, context);
            mod->renderFloat(wholeF, context);
            platform::setForceSerial(false);
            EXPECT_FALSE(sameSamples(split8, input8)) << m; // the effect did something
            EXPECT_EQ(std::memcmp(split8.data, whole8.data, split8.sampleCount()), 0) << m;
            EXPECT_EQ(std::memcmp(splitF.data, wholeF.data, splitF.sampleCount() * sizeof(float)), 0) << m;
        }
}

} // namespace
