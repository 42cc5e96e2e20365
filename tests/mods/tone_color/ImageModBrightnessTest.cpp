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

// The float twin reads v / 255 as the 8-bit one does: a fraction rounded from 0.003921569
// lifts 100 at Amount 0.8 to 80.0000076 where the 8-bit render truncates 79.9999952 to 79.
TEST(ImageModBrightness, TwinsAgreeOnTheFraction)
{
    ImageModBrightness mod(0.8f);
    ByteImage image8 = pixels8({{100, 100, 100}});
    mod.render8(image8, nullptr);
    EXPECT_EQ(image8.data[0], 79);
    FloatImage imageF = toFloat(pixels8({{100, 100, 100}}));
    mod.renderFloat(imageF, nullptr);
    EXPECT_LT(imageF.data[0], 80.0f);
    EXPECT_EQ(int(imageF.data[0]), 79);

    // Every sample at a few amounts: the truncated float render is the 8-bit one.
    for (float amount : {0.8f, 0.3f, 1.2f, 1.7f}) {
        ImageModBrightness each(amount);
        ByteImage all8(256, 1, 1);
        for (int v = 0; v < 256; ++v)
            all8.data[v] = uint8_t(v);
        FloatImage allF = toFloat(all8);
        each.render8(all8, nullptr);
        each.renderFloat(allF, nullptr);
        for (int v = 0; v < 256; ++v)
            EXPECT_EQ(int(allF.data[v]), all8.data[v]) << "amount " << amount << " sample " << v;
    }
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

// Float samples run four pixels at a time through the curve without a mask; each must keep
// the bits of the written form v (1 - 1) + 255 curve(v / 255), alpha untouched, for any
// sample, in any lane, and in the pixels left over at the end of a row.
TEST(ImageModBrightness, FloatRendersBitForBitTheWrittenArithmetic)
{
    for (const float amount : {1.4f, 0.63f, 2.0f, 0.0f})
        for (const int channels : {3, 4}) {
            ImageModBrightness mod(amount);
            Curve curve("0 0 1 1");
            if (amount >= 1.0f)
                curve.setPoint(0, CurvePoint(0.0f, amount - 1.0f));
            else
                curve.setPoint(1, CurvePoint(1.0f, amount));
            const FloatImage source = awkwardSampleImage(37, 181, channels);
            FloatImage rendered(source);
            mod.renderFloat(rendered, nullptr);
            size_t slips = 0;
            for (size_t i = 0; i < source.sampleCount(); ++i) {
                const float v = source.data[i];
                const float m = 1.0f;
                const float expected =
                    i % size_t(channels) == 3 ? v : v * (1.0f - m) + m * 255.0f * curve.valueAt(v / 255.0f);
                if (!sameBitsOrNaN(expected, rendered.data[i]) && slips++ < 5)
                    ADD_FAILURE() << "sample " << i << " = " << v << ": " << rendered.data[i] << " instead of "
                                  << expected << " (amount " << amount << ", " << channels << " channels)";
            }
            EXPECT_EQ(slips, 0u);
        }
}

} // namespace
