#include "mods/tone_color/ImageModSplitTone.h"

#include <gtest/gtest.h>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModSplitTone, BlackTakesTheDarkColourAndWhiteTheLight)
{
    ImageModSplitTone mod; // Tint, Amount 1
    ByteImage image = pixels8({{0, 0, 0, 9}, {255, 255, 255, 9}}, 4);
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0);
    EXPECT_EQ(image.data[1], 24);
    EXPECT_EQ(image.data[2], 101);
    EXPECT_EQ(image.data[3], 9);
    EXPECT_EQ(image.data[4], 255);
    EXPECT_EQ(image.data[5], 220);
    EXPECT_EQ(image.data[6], 107);

    FloatImage f(1, 1, 3);
    f.data[0] = f.data[1] = f.data[2] = 127.5f;
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 127.5f, 0.01f);
    EXPECT_NEAR(f.data[1], (24.415525f + 220.66708f) * 0.5f, 0.01f);
    EXPECT_NEAR(f.data[2], (101.20623f + 107.36842f) * 0.5f, 0.01f);
}

TEST(ImageModSplitTone, EqualColoursActLikeOneColour)
{
    ImageModSplitTone mod(0.6f, ColorRGBA(200, 40, 90, 255), ColorRGBA(200, 40, 90, 255));
    FloatImage f = toFloat(pixels8({{10, 100, 250}}));
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 0.6f * 200 + 0.4f * 10, 1e-3f);
    EXPECT_NEAR(f.data[1], 0.6f * 40 + 0.4f * 100, 1e-3f);
    EXPECT_NEAR(f.data[2], 0.6f * 90 + 0.4f * 250, 1e-3f);
}

TEST(ImageModSplitTone, GreyImageUsesItsOneSampleAsLuminance)
{
    ImageModSplitTone mod;
    ByteImage image(2, 1, 1);
    image.data[0] = 0;
    image.data[1] = 255;
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 0);   // dark colour's red
    EXPECT_EQ(image.data[1], 255); // light colour's red
}

TEST(ImageModSplitTone, EntriesAndFactory)
{
    ImageModSplitTone mod;
    mod.setVersion(4);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1);
    ASSERT_EQ(fresh->parameterCount(), 4);
    auto* split = static_cast<ImageModSplitTone*>(fresh.get());
    EXPECT_EQ(split->colorMethodEntry, split->parameterAt(3));
    EXPECT_EQ(split->colorMethodEntry->asChoice()->selectedIndex, 1);
    EXPECT_EQ(fresh->animators.count, 3);
    EXPECT_STREQ(fresh->label().c_str(), "Split Tone");
}

} // namespace
