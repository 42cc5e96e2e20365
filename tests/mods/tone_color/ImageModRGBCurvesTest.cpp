#include "mods/tone_color/ImageModRGBCurves.h"

#include <gtest/gtest.h>

#include <optional>

#include "mods/tone_color/ColourLanesAvx2.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModRGBCurves, InvertedRedCurveInvertsRedOnly)
{
    ImageModRGBCurves mod(Curve("0 1 1 0"), Curve(0), Curve(0), Curve(0), 1.0f);
    const ByteImage input = randomByteImage(9, 7, 4, 13);
    ByteImage image(input);
    mod.render8(image, nullptr);
    for (int i = 0; i < input.width * input.height; ++i) {
        ASSERT_LE(std::abs(int(image.data[i * 4]) - (255 - int(input.data[i * 4]))), 1);
        ASSERT_EQ(image.data[i * 4 + 1], input.data[i * 4 + 1]);
        ASSERT_EQ(image.data[i * 4 + 2], input.data[i * 4 + 2]);
        ASSERT_EQ(image.data[i * 4 + 3], input.data[i * 4 + 3]);
    }
}

TEST(ImageModRGBCurves, ChannelCurveThenCombinedCurve)
{
    ImageModRGBCurves mod(Curve("0 0 1 .5"), Curve(0), Curve(0), Curve("0 .5 1 1"), 1.0f);
    FloatImage image = toFloat(pixels8({{200, 100, 0}}));
    mod.renderFloat(image, nullptr);
    EXPECT_NEAR(image.data[0], 127.5f + 0.5f * 100.0f, 0.05f); // 200 -> 100 -> 177.5
    EXPECT_NEAR(image.data[1], 127.5f + 0.5f * 100.0f, 0.05f); // 100 -> (rgb only) 177.5
    EXPECT_NEAR(image.data[2], 127.5f, 0.05f);
}

TEST(ImageModRGBCurves, TheMaskTakesThePlaceOfTheAmount)
{
    ImageModRGBCurves mod(Curve("0 1 1 0"), Curve(0), Curve(0), Curve(0), 0.3f);
    TestMask mask(1.0f);
    const ApplyContext context = maskContext(&mask);
    FloatImage image = toFloat(pixels8({{200, 100, 0}}));
    mod.renderFloat(image, &context);
    EXPECT_NEAR(image.data[0], 55.0f, 0.05f);
    mask.strength = 0.5f;
    FloatImage half = toFloat(pixels8({{200, 100, 0}}));
    mod.renderFloat(half, &context);
    EXPECT_NEAR(half.data[0], 127.5f, 0.05f);
}

TEST(ImageModRGBCurves, EntriesAndFactory)
{
    ImageModRGBCurves mod;
    ASSERT_EQ(mod.parameterCount(), 5);
    EXPECT_FALSE(mod.parameterAt(3)->visible);
    EXPECT_FALSE(mod.parameterAt(4)->visible);
    EXPECT_STREQ(mod.label().c_str(), "R,G,B Curves");
    EXPECT_EQ(mod.animators.count, 3);
}

// Straight curves leave every sample as it is: the render prepares no rows, so a look that
// runs the effect at its defaults does not walk the image for it.
TEST(ImageModRGBCurves, StraightCurvesPrepareNoRows)
{
    ImageModRGBCurves straight(Curve(0), Curve(0), Curve(0), Curve(0), 1.0f);
    ImageModRGBCurves red(Curve("0 0 .3 .5 1 1"), Curve(0), Curve(0), Curve(0), 1.0f);
    const FloatImage f(64, 8, 3);
    const ByteImage b(64, 8, 4);
    TestMask mask(0.5f);
    const ApplyContext masked = maskContext(&mask);
    for (const ApplyContext* context : {static_cast<const ApplyContext*>(nullptr), &masked}) {
        EXPECT_EQ(straight.prepareRows(f, context), nullptr);
        EXPECT_EQ(straight.prepareRows(b, context), nullptr);
        EXPECT_NE(red.prepareRows(f, context), nullptr);
        EXPECT_NE(red.prepareRows(b, context), nullptr);
    }
}

// Float samples run eight pixels at a time through all of their channel's curves in the AVX2
// rows, four pixels of a channel at a time in the baseline rows, without a mask; each must
// keep the bits of the written form, each step (1 - a) c + a 255 curve(c x 0.003921569), for
// any sample (those whose scaled value is just below 1 among them), in any lane, and in the
// pixels left over at the end of a row, whichever channels have curves of their own.
TEST(ImageModRGBCurves, FloatRendersBitForBitTheWrittenArithmetic)
{
    const Curve red("0 0 .3 .5 1 1"), green("0 .05 .4 .6 1 .95"), blue("0 .1 1 .9"), rgb("0 0 .5 .4 1 1");
    const Curve straight(0);
    const std::vector<float> edge = unitEdgeSamples([](float v) { return v * 0.003921569f; });
    struct Steps {
        const Curve* own[3];
        const Curve* combined;
    };
    const Steps settings[] = {{{&red, nullptr, &blue}, &rgb}, {{&red, &green, &blue}, &rgb},
                              {{nullptr, &green, nullptr}, nullptr}, {{nullptr, nullptr, nullptr}, &rgb}};
    for (const bool wide : {true, false})
        for (const Steps& steps : settings)
            for (const float amount : {1.0f, 0.7f})
                for (const int channels : {3, 4}) {
                    std::optional<lanes8::BaselineForced> baseline;
                    if (!wide)
                        baseline.emplace();
                    const auto or_straight = [&](const Curve* c) { return c ? *c : straight; };
                    ImageModRGBCurves mod(or_straight(steps.own[0]), or_straight(steps.own[1]),
                                          or_straight(steps.own[2]), or_straight(steps.combined), amount);
                    FloatImage source = awkwardSampleImage(37, 181, channels);
                    placeSamples(source, edge, 7003);
                    FloatImage rendered(source);
                    mod.renderFloat(rendered, nullptr);
                    size_t slips = 0;
                    for (size_t i = 0; i < source.sampleCount(); ++i) {
                        const int c = int(i % size_t(channels));
                        float v = source.data[i];
                        const Curve* order[2] = {c < 3 ? steps.own[c] : nullptr, c < 3 ? steps.combined : nullptr};
                        for (const Curve* curve : order)
                            if (curve)
                                v = (1.0f - amount) * v + amount * 255.0f * curve->valueAt(v * 0.003921569f);
                        if (!sameBitsOrNaN(v, rendered.data[i]) && slips++ < 5)
                            ADD_FAILURE() << "sample " << i << " = " << source.data[i] << ": " << rendered.data[i]
                                          << " instead of " << v << " (amount " << amount << ", " << channels
                                          << " channels, " << (wide ? "AVX2" : "baseline") << " rows)";
                    }
                    EXPECT_EQ(slips, 0u);
                }
}

} // namespace
