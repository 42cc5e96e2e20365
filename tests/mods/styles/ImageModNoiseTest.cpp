#include "mods/styles/ImageModNoise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/styles/ValueNoise.h"
#include "tests/mods/styles/LegacyTestSupport.h"

namespace {

using namespace tonetest;
using legacytest::regionOf;
using legacytest::uniform;

FloatImage noiseOf(ImageModNoise& mod, const FloatImage& source, const ApplyContext* context = nullptr)
{
    FloatImage image(source);
    mod.renderFloat(image, context);
    return image;
}

TEST(ImageModNoise, AmountZeroLeavesTheImageUntouched)
{
    const ByteImage input = randomByteImage(9, 4, 4, 3);
    for (const int version : {1, 2, 3, 4}) {
        ImageModNoise mod(0.0f, 20.0f, 0.0f, version);
        ByteImage b(input);
        mod.render8(b, nullptr);
        EXPECT_TRUE(sameSamples(b, input)) << version;
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        EXPECT_TRUE(sameSamples(f, toFloat(input))) << version;
    }
}

TEST(ImageModNoise, ScaleHundredGivesOneValueEverywhere)
{
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(60.0f, 100.0f, 0.0f, version);
        const FloatImage out = noiseOf(mod, uniform(17, 9, 3, 100.0f));
        EXPECT_NE(out.data[0], 100.0f) << version;
        for (size_t i = 0; i < out.sampleCount(); ++i)
            ASSERT_EQ(out.data[i], out.data[0]) << version << " sample " << i;
    }
}

TEST(ImageModNoise, ModesThreeAndFourAreTheSame)
{
    const FloatImage input = toFloat(randomByteImage(23, 11, 4, 8));
    ImageModNoise three(50.0f, 20.0f, 3.0f, 3), four(50.0f, 20.0f, 3.0f, 4);
    EXPECT_TRUE(sameSamples(noiseOf(three, input), noiseOf(four, input)));
}

TEST(ImageModNoise, AdditiveModesChangeAlphaTheTonalModeDoesNot)
{
    for (const int version : {1, 2, 3, 4}) {
        ImageModNoise mod(80.0f, 10.0f, 0.0f, version);
        const FloatImage out = noiseOf(mod, uniform(31, 7, 4, 128.0f));
        bool alphaMoved = false, colourMoved = false;
        for (int i = 0; i < 31 * 7; ++i) {
            alphaMoved |= out.data[i * 4 + 3] != 128.0f;
            colourMoved |= out.data[i * 4] != 128.0f;
        }
        EXPECT_TRUE(colourMoved) << version;
        EXPECT_EQ(alphaMoved, version != 1) << version;
    }
}

TEST(ImageModNoise, TonalModeKeepsWhiteWhite)
{
    ImageModNoise mod(100.0f, 0.0f, 0.0f, 1);
    ByteImage image(12, 5, 3);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = 255;
    mod.render8(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_EQ(image.data[i], 255) << i;
}

TEST(ImageModNoise, TheContextIntegerMovesThePattern)
{
    const FloatImage input = toFloat(randomByteImage(20, 6, 3, 2));
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(70.0f, 20.0f, 0.0f, version);
        ApplyContext zero, one;
        one.contextValue = 1;
        EXPECT_TRUE(sameSamples(noiseOf(mod, input, &zero), noiseOf(mod, input))) << version;
        EXPECT_FALSE(sameSamples(noiseOf(mod, input, &zero), noiseOf(mod, input, &one))) << version;
    }
}

TEST(ImageModNoise, AdditiveGrainFollowsTheFormula)
{
    // One pixel at the frame's origin, mode 4: the fractal value at (base, 10000).
    const float amount = 40.0f, scale = 20.0f, offset = 2.0f;
    ImageModNoise mod(amount, scale, offset, 4);
    FloatImage image = uniform(1, 1, 3, 100.0f);
    mod.renderFloat(image, nullptr);
    const float inner = float(double(scale) * 0.006 + 0.4);
    const float q = std::pow(float(1.0 / double(inner) - 1.0), 2.6f);
    const float base = (0.0f - offset * 50.0f) * q + 10000.0f + scale * 1000.0f;
    const float g = fractalNoise2D(base, 10000.0f, 4, 1.137f, 0.7f);
    const float weight = std::sqrt(1.0f - std::fabs((100.0f - 127.5f) * 0.007843138f) * 0.7f);
    EXPECT_FLOAT_EQ(image.data[0], 100.0f + g * weight * amount * amount * 0.0001f * 255.0f);
}

TEST(ImageModNoise, AFourthChoiceEntrySetsTheMode)
{
    ImageModNoise mod(60.0f, 20.0f, 0.0f, 1);
    GrowStringArray options;
    options.push(GrowString("one"));
    options.push(GrowString("two"));
    options.push(GrowString("three"));
    options.push(GrowString("four"));
    ModParameter method{GrowString("Method"), true};
    method.value = new ImageModVariableDataChoice(options, 2);
    mod.addParameter(method);
    EXPECT_EQ(mod.noiseMode(), 3);
    ImageModNoise three(60.0f, 20.0f, 0.0f, 3);
    const FloatImage input = toFloat(randomByteImage(8, 8, 3, 5));
    EXPECT_TRUE(sameSamples(noiseOf(mod, input), noiseOf(three, input)));
    // A fourth entry that holds no choice gives mode 1.
    ImageModNoise plain(60.0f, 20.0f, 0.0f, 4);
    plain.addParameter(ModParameter{GrowString("Other"), true});
    EXPECT_EQ(plain.noiseMode(), 1);
}

TEST(ImageModNoise, RegionsOfTheFrameMatchTheWholeFrame)
{
    const FloatImage whole = toFloat(randomByteImage(40, 20, 3, 6));
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(70.0f, 30.0f, 0.0f, version);
        RenderGeometry g;
        g.outputWidth = 40;
        g.outputHeight = 20;
        ApplyContext c;
        c.geometry = &g;
        const FloatImage full = noiseOf(mod, whole, &c);
        FloatImage part = regionOf(whole, 20, 9, 15, 8);
        g.regionX = 20;
        g.regionY = 9;
        mod.renderFloat(part, &c);
        EXPECT_TRUE(sameSamples(part, regionOf(full, 20, 9, 15, 8))) << version;
    }
}

TEST(ImageModNoise, TwinsAgreeUpToTruncation)
{
    const ByteImage input = randomByteImage(21, 13, 4, 9);
    for (const int version : {1, 2, 4}) {
        ImageModNoise mod(90.0f, 15.0f, 1.0f, version);
        ByteImage b(input);
        mod.render8(b, nullptr);
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        EXPECT_LT(largestTwinGap(b, f), 1.0f) << version;
    }
}

TEST(ImageModNoise, EntriesAndFactory)
{
    ImageModNoise mod(10.0f, 5.0f, 3.0f, 1);
    EXPECT_STREQ(mod.name.c_str(), "Noise");
    EXPECT_STREQ(mod.label().c_str(), "Grain");
    const ImageModVariableDataFloat* offset = mod.parameterAt(2)->asFloat();
    EXPECT_FALSE(offset->clampMinimum || offset->clampMaximum);
    EXPECT_EQ(offset->maximum, 100.0f);
    EXPECT_EQ(cloneOf(mod)->version, 1);
    std::unique_ptr<ImageMod> fresh(ImageModNoise().createInstance());
    EXPECT_EQ(fresh->version, 4);
    EXPECT_EQ(fresh->parameterAt(0)->asFloat()->value, 25.0f);
    EXPECT_EQ(fresh->parameterAt(1)->asFloat()->value, 20.0f);
}

} // namespace
