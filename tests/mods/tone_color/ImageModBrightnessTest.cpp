#include "mods/tone_color/ImageModBrightness.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModBrightness, BelowOneScalesAboveOneLiftsBlack)
{
    ImageModBrightness half(0.5f);
    FloatImage a = toFloat(pixels8({{200, 100, 0}, {255, 255, 255}}));
    half.renderFloat(a, nullptr);
    EXPECT_NEAR(a.data[0], 100.0f, 0.05f);
    EXPECT_NEAR(a.data[1], 50.0f, 0.05f);
    EXPECT_NEAR(a.data[3], 127.5f, 0.05f);

    ImageModBrightness lift(1.5f);
    FloatImage b = toFloat(pixels8({{0, 0, 0}, {255, 255, 255}}));
    lift.renderFloat(b, nullptr);
    EXPECT_NEAR(b.data[0], 127.5f, 1e-3);
    EXPECT_NEAR(b.data[3], 255.0f, 1e-3);
    ByteImage c = pixels8({{0, 0, 0}, {255, 255, 255}});
    lift.render8(c, nullptr);
    EXPECT_EQ(c.data[0], 127);
    EXPECT_EQ(c.data[3], 255);
}

TEST(ImageModBrightness, HalfMaskLandsHalfway)
{
    ImageModBrightness mod(1.5f);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{0, 100, 255}}));
    FloatImage full(image);
    mod.renderFloat(full, nullptr);
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], full.data[0] * 0.5f, 1e-3);
    EXPECT_NEAR(image.data[1], (100 + full.data[1]) * 0.5f, 1e-3);
}

TEST(ImageModBrightness, AnEntryOfAnotherTypeCountsAsZeroAndRenders)
{
    ImageModBrightness mod(1.0f);
    mod.parameterAt(0)->ensureChoice();
    ByteImage image = pixels8({{200, 100, 50}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0); // amount 0 scales every channel to 0
}

} // namespace
