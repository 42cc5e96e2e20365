#include "mods/styles/ImageModDiscolor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dunmarrow_std_core/graphics/Blur.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ValueNoise.h"
#include "platform/Parallel.h"
#include "tests/mods/styles/LegacyTestSupport.h"

namespace {

using namespace tonetest;
using legacytest::regionOf;
using legacytest::uniform;

TEST(ImageModDiscolor, ScaleZeroGivesOneUniformCast)
{
    // Every pixel reads the noise at (0, 0): 1.5 x V(0, 0), about 0.096 strength per Amount.
    const float sum = 1.5f * valueNoise2D(0.0f, 0.0f);
    const float strength = powerSCurve(sum * 0.5f + 0.5f, 3.0f);
    EXPECT_NEAR(strength, 0.096f, 0.001f);
    ImageModDiscolor mod(0.5f, 0.0f, ColorRGBA(255.0f, 127.5f, 0.0f, 255.0f), 0.0f, 1.0f);
    FloatImage image = uniform(13, 7, 4, 100.0f);
    mod.renderFloat(image, nullptr);
    const float w = strength * 0.5f;
    for (int i = 0; i < 13 * 7; ++i) {
        EXPECT_FLOAT_EQ(image.data[i * 4 + 0], 100.0f + 155.0f * (w * 127.5f * 0.007843138f));
        EXPECT_EQ(image.data[i * 4 + 1], 100.0f); // a component of 127.5 leaves its channel
        EXPECT_FLOAT_EQ(image.data[i * 4 + 2], 100.0f - 100.0f * w * 127.5f * 0.007843138f);
        EXPECT_EQ(image.data[i * 4 + 3], 100.0f); // alpha untouched
    }
}

TEST(ImageModDiscolor, AmountZeroAndZeroMaskChangeNothing)
{
    const ByteImage input = randomByteImage(30, 9, 3, 4);
    ImageModDiscolor none(0.0f);
    ByteImage a(input);
    none.render8(a, nullptr);
    EXPECT_TRUE(sameSamples(a, input));
    ImageModDiscolor full(1.0f);
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    ByteImage b(input);
    full.render8(b, &context);
    EXPECT_TRUE(sameSamples(b, input));
    EXPECT_GT(mask.queries.load(), 0);
}

TEST(ImageModDiscolor, WhiteOnlyLightensBlackOnlyDarkens)
{
    const FloatImage input = toFloat(randomByteImage(60, 30, 3, 5));
    for (const bool white : {true, false}) {
        const float c = white ? 255.0f : 0.0f;
        ImageModDiscolor mod(1.0f, 0.0f, ColorRGBA(c, c, c, 255.0f), 1.0f, 1.0f);
        FloatImage image(input);
        mod.renderFloat(image, nullptr);
        bool moved = false;
        for (size_t i = 0; i < image.sampleCount(); ++i) {
            if (white)
                ASSERT_GE(image.data[i], input.data[i]);
            else
                ASSERT_LE(image.data[i], input.data[i]);
            moved |= image.data[i] != input.data[i];
        }
        EXPECT_TRUE(moved);
    }
}

TEST(ImageModDiscolor, ParallelRowsEqualASerialRun)
{
    const FloatImage input = toFloat(randomByteImage(97, 61, 4, 6));
    const ByteImage bytes = randomByteImage(97, 61, 3, 7);
    ImageModDiscolor mod(0.8f, 12.0f, ColorRGBA(255.0f, 60.0f, 200.0f, 255.0f), 1.5f, 0.7f);
    FloatImage parallel(input), serial(input);
    ByteImage parallel8(bytes), serial8(bytes);
    mod.renderFloat(parallel, nullptr);
    mod.render8(parallel8, nullptr);
    platform::setForceSerial(true);
    mod.renderFloat(serial, nullptr);
    mod.render8(serial8, nullptr);
    platform::setForceSerial(false);
    EXPECT_TRUE(sameSamples(parallel, serial));
    EXPECT_TRUE(sameSamples(parallel8, serial8));
}

TEST(ImageModDiscolor, TheFrameSetsFrequencyAndOrigin)
{
    // A region of the frame, with a border band, shows the whole frame's blotches.
    const FloatImage whole = toFloat(randomByteImage(80, 40, 3, 8));
    ImageModDiscolor mod(1.0f, 7.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.0f, 1.0f);
    RenderGeometry g;
    g.outputWidth = 80 + 10;
    g.outputHeight = 40;
    g.borderInsets.left = 6;
    g.borderInsets.right = 4;
    g.borderInsets.top = 3;
    ApplyContext c;
    c.geometry = &g;
    FloatImage full(whole);
    mod.renderFloat(full, &c);
    FloatImage part = regionOf(whole, 33, 21, 30, 12);
    g.regionX = 33;
    g.regionY = 21;
    mod.renderFloat(part, &c);
    EXPECT_TRUE(sameSamples(part, regionOf(full, 33, 21, 30, 12)));
    // Without geometry the image's own width gives the frequency: a different pattern.
    FloatImage plain(whole);
    mod.renderFloat(plain, nullptr);
    EXPECT_FALSE(sameSamples(plain, full));
}

TEST(ImageModDiscolor, ScaleTwoStaysFinite)
{
    ImageModDiscolor mod(1.0f, 0.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 2.0f, 2.0f);
    FloatImage image = toFloat(randomByteImage(25, 25, 3, 9));
    mod.renderFloat(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f) << i;
}

TEST(ImageModDiscolor, TwinsAgreeUpToTruncation)
{
    const ByteImage input = randomByteImage(41, 23, 4, 10);
    ImageModDiscolor mod(0.9f, 3.0f, ColorRGBA(230.0f, 20.0f, 140.0f, 255.0f), 1.2f, 1.0f);
    ByteImage b(input);
    mod.render8(b, nullptr);
    FloatImage f = toFloat(input);
    mod.renderFloat(f, nullptr);
    EXPECT_LT(largestTwinGap(b, f), 1.0f);
}

TEST(ImageModDiscolor, EntriesAndFactory)
{
    ImageModDiscolor mod;
    EXPECT_STREQ(mod.name.c_str(), "Discolor");
    EXPECT_STREQ(mod.label().c_str(), "Discolor");
    ASSERT_EQ(mod.parameterCount(), 5);
    EXPECT_FALSE(mod.parameterAt(1)->asFloat()->clampMaximum);
    EXPECT_FALSE(mod.parameterAt(3)->visible);
    EXPECT_FALSE(mod.parameterAt(4)->visible);
    EXPECT_EQ(mod.parameterAt(2)->asColor()->color, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f));
}

} // namespace
