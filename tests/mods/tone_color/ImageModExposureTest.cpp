#include "mods/tone_color/ImageModExposure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mods/ImageModVarAnimator.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModExposure, AmountZeroCollapsesToTheLumaOfTheGammaResult)
{
    ImageModExposure mod(0.0f);
    ByteImage image = pixels8({{255, 100, 0}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 76);
    EXPECT_EQ(image.data[1], 76);
    EXPECT_EQ(image.data[2], 76);
    FloatImage f = toFloat(pixels8({{255, 100, 0}}));
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 76.245f, 1e-3);
    EXPECT_NEAR(f.data[2], 76.245f, 1e-3);
}

TEST(ImageModExposure, AmountTwoTurnsEverySampleAboveZeroWhite)
{
    ImageModExposure mod(2.0f);
    ByteImage image = pixels8({{255, 100, 0}, {1, 0, 254}});
    mod.render8(image, nullptr);
    const int expected[] = {255, 255, 0, 255, 0, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.data[i], expected[i]) << i;
}

TEST(ImageModExposure, DarkeningAppliesGammaThenTheSaturationWeight)
{
    ImageModExposure mod(0.5f);
    ByteImage image = pixels8({{200, 120, 40}});
    ByteImage expected(image);
    expected.gamma(expected.data, 0.5f);
    expected.saturatePixel(expected.data, std::pow(0.5f, 0.4f));
    mod.render8(image, nullptr);
    EXPECT_TRUE(sameSamples(image, expected));
    // Brightening leaves the colour alone: only the gamma.
    ImageModExposure up(1.5f);
    ByteImage bright = pixels8({{200, 120, 40}});
    ByteImage gammaOnly(bright);
    gammaOnly.gamma(gammaOnly.data, 1.5f);
    up.render8(bright, nullptr);
    EXPECT_TRUE(sameSamples(bright, gammaOnly));
}

TEST(ImageModExposure, MaskStrengthScalesTheAmountTowardOne)
{
    ImageModExposure mod(0.5f);
    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 120, 40}}));
    FloatImage expected(image);
    expected.gamma(expected.data, 0.75f);
    expected.saturatePixel(expected.data, std::pow(0.75f, 0.4f));
    mod.renderFloat(image, &context);
    EXPECT_TRUE(sameSamples(image, expected));
}

// The pixel blocks cover every pixel whatever the size; each pixel gets its own mask position.
TEST(ImageModExposure, PixelBlocksCoverEveryPixelAtItsPosition)
{
    for (auto size : {std::pair<int, int>{1, 1}, {7, 13}, {1000, 3}, {3, 1001}}) {
        ImageModExposure mod(0.3f);
        TestMask mask;
        mask.byPosition = [](int x, int y) { return ((x * 7 + y * 3) % 5) * 0.25f; };
        const ApplyContext context = maskContext(&mask);
        const ByteImage input = randomByteImage(size.first, size.second, 3, 21);
        ByteImage image(input);
        mod.render8(image, &context);
        ByteImage expected(input);
        for (int y = 0; y < input.height; ++y)
            for (int x = 0; x < input.width; ++x) {
                const float e = 1.0f + (0.3f - 1.0f) * mask.byPosition(x, y);
                uint8_t* p = expected.pixelAt(x, y);
                expected.gamma(p, e);
                if (e < 1.0f)
                    expected.saturatePixel(p, std::pow(1.0f - std::fabs(e - 1.0f), 0.4f));
            }
        EXPECT_TRUE(sameSamples(image, expected)) << size.first << "x" << size.second;
        EXPECT_EQ(mask.queries.load(), size.first * size.second);
    }
}

TEST(ImageModExposure, GreyImageStaysGreyAndAmountIsTheFirstEntry)
{
    ImageModExposure mod(0.4f);
    ByteImage grey(4, 1, 1);
    grey.data[0] = 0;
    grey.data[1] = 90;
    grey.data[2] = 180;
    grey.data[3] = 255;
    ByteImage expected(grey);
    for (int i = 0; i < 4; ++i)
        expected.gamma(expected.data + i, 0.4f); // the grey's own luma: saturation changes nothing
    mod.render8(grey, nullptr);
    EXPECT_TRUE(sameSamples(grey, expected));
    EXPECT_EQ(mod.amountParameter(), mod.parameterAt(0));
    EXPECT_STREQ(mod.name.c_str(), "Exposure");
    ASSERT_EQ(mod.animators.count, 1);
    // "1.8 .2 1.8" over 3 s at 0.05 s per frame: 59 frames, not 60.
    auto* hover = dynamic_cast<ImageModVarAnimatorFloat*>(mod.animators[0]);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->period, 59);
    EXPECT_EQ(hover->keys.count, 3);
}

TEST(ImageModExposure, AnEntryOfAnotherTypeCountsAsZero)
{
    ImageModExposure mod(1.0f);
    mod.parameterAt(0)->ensureChoice();
    ByteImage image = pixels8({{255, 100, 0}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 76);
}

} // namespace

namespace {

// Without a mask the renders remember the result per sample value (or compute directly once
// values prove not to repeat); with a full-strength mask they compute every sample. Both must
// give the same bits.
TEST(ImageModExposure, UnmaskedAndFullyMaskedRendersAgreeBitForBit)
{
    for (int channels : {1, 3, 4}) {
        const FloatImage input = memoTestImage(channels, 7);
        for (float amount : {0.25f, 0.75f, 1.625f}) { // 1 + (a - 1) x 1 gives a back exactly
            ImageModExposure mod(amount);
            TestMask full(1.0f);
            const ApplyContext context = maskContext(&full);
            FloatImage plain(input), masked(input);
            mod.renderFloat(plain, nullptr);
            mod.renderFloat(masked, &context);
            EXPECT_TRUE(sameSamples(plain, masked)) << amount << " on " << channels << " channels";
            const ByteImage input8 = randomByteImage(300, 200, channels, 5);
            ByteImage plain8(input8), masked8(input8);
            mod.render8(plain8, nullptr);
            mod.render8(masked8, &context);
            EXPECT_TRUE(sameSamples(plain8, masked8)) << amount << " on " << channels << " channels";
        }
    }
}

} // namespace
