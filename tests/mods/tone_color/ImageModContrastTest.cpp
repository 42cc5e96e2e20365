#include "mods/tone_color/ImageModContrast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

float contrast(float v, float c, float g)
{
    if (v > c)
        return 255.0f - std::pow((255.0f - v) / (255.0f - c), g) * (255.0f - c);
    if (v < c)
        return std::pow(v / c, g) * c;
    return v;
}

TEST(ImageModContrast, Version2WorksAround90WhateverCenterHolds)
{
    ImageModContrast mod(1.5f, 200.0f, 2);
    FloatImage image = toFloat(pixels8({{90, 200, 30}}));
    mod.renderFloat(image, nullptr);
    EXPECT_EQ(image.data[0], 90.0f);
    EXPECT_NEAR(image.data[1], contrast(200, 90, 2.0f), 1e-3);
    EXPECT_NEAR(image.data[2], contrast(30, 90, 2.0f), 1e-3);
}

TEST(ImageModContrast, Version1UsesCenterAndNeverMovesTheCenterSample)
{
    ImageModContrast mod(0.5f, 200.0f, 1);
    ByteImage image = pixels8({{200, 90, 250}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 200);
    EXPECT_EQ(image.data[1], int(contrast(90, 200, 0.5f)));
    EXPECT_EQ(image.data[2], int(contrast(250, 200, 0.5f)));
}

TEST(ImageModContrast, AmountTwoSplitsAtTheCenter)
{
    ImageModContrast mod(2.0f, 90.0f, 2);
    ByteImage image = pixels8({{91, 89, 90}, {0, 255, 200}});
    mod.render8(image, nullptr);
    const int expected[] = {255, 0, 90, 0, 255, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.data[i], expected[i]) << i;
}

TEST(ImageModContrast, SetVersionShowsCenterAndChangesTheHelp)
{
    ImageModContrast mod(1.0f, 90.0f, 2);
    EXPECT_FALSE(mod.parameterAt(1)->visible);
    EXPECT_STREQ(mod.description.c_str(), "Adjust contrast between the light and dark regions of your image.");
    mod.setVersion(1);
    EXPECT_EQ(mod.version, 1);
    EXPECT_TRUE(mod.parameterAt(1)->visible);
    EXPECT_STREQ(mod.description.c_str(),
                 "Adjust contrast. The Contrast Origin slider determines the brightness value from which the contrast "
                 "emanates.");
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1);
    EXPECT_TRUE(fresh->parameterAt(1)->visible);
    EXPECT_STREQ(mod.parameterAt(1)->caption().c_str(), "Contrast Origin");
}

TEST(ImageModContrast, MaskScalesTheAmount)
{
    ImageModContrast mod(1.5f, 90.0f, 2);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 30, 90}}));
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], contrast(200, 90, tone::contrastExponent(1.25f)), 1e-3);
    EXPECT_NEAR(image.data[1], contrast(30, 90, tone::contrastExponent(1.25f)), 1e-3);
}

} // namespace

namespace {

TEST(ImageModContrast, UnmaskedAndFullyMaskedRendersAgreeBitForBit)
{
    for (int channels : {1, 3, 4}) {
        FloatImage input = memoTestImage(channels, 9);
        input.data[0] = 90.0f;
        for (float amount : {0.5f, 0.75f, 1.625f}) { // 1 + (a - 1) x 1 gives a back exactly
            ImageModContrast mod(amount, 90.0f, 2);
            TestMask full(1.0f);
            const ApplyContext context = maskContext(&full);
            FloatImage plain(input), masked(input);
            mod.renderFloat(plain, nullptr);
            mod.renderFloat(masked, &context);
            EXPECT_TRUE(sameSamples(plain, masked)) << amount << " on " << channels << " channels";
            ByteImage input8 = randomByteImage(40, 30, channels, 5);
            ByteImage plain8(input8), masked8(input8);
            mod.render8(plain8, nullptr);
            mod.render8(masked8, &context);
            EXPECT_TRUE(sameSamples(plain8, masked8)) << amount << " on " << channels << " channels";
        }
    }
}

} // namespace
