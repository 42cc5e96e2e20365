// The Mono look: its own grey pass at version 2, the three-stage chain at other versions.

#include "mods/styles/ImageModMono.h"

#include <gtest/gtest.h>

#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/LegacyTestSupport.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

TEST(ImageModMono, WeightsAtRemixZero)
{
    const ImageModMono::Weights w = ImageModMono::weightsFor(0.0f);
    EXPECT_EQ(w.red, 0.92216396f);
    EXPECT_EQ(w.green, 0.9601159f);
    EXPECT_EQ(w.blue, 0.8644843f);
    EXPECT_EQ(w.normaliser, 0.93821084f);
    // Remix moves the three weights apart; the normaliser never drops below 0.01.
    const ImageModMono::Weights moved = ImageModMono::weightsFor(13.0f);
    EXPECT_NE(moved.red, w.red);
    EXPECT_NE(moved.green, w.green);
    EXPECT_NE(moved.blue, w.blue);
    for (float r = -400.0f; r < 400.0f; r += 0.37f) {
        const ImageModMono::Weights any = ImageModMono::weightsFor(r);
        ASSERT_GE(any.normaliser, 0.01f) << r;
        ASSERT_LE(any.normaliser, 1.0f) << r;
    }
}

// q = (235, 244, 220), L = 238.573, L / h = 254.285, truncated.
TEST(ImageModMono, EightBitWhiteBecomes254)
{
    ImageModMono mono;
    ByteImage white = tonetest::pixels8({{255, 255, 255, 200}}, 4);
    mono.render8(white, nullptr);
    EXPECT_EQ(white.data[0], 254);
    EXPECT_EQ(white.data[1], 254);
    EXPECT_EQ(white.data[2], 254);
    EXPECT_EQ(white.data[3], 200) << "alpha is not touched";
    FloatImage f(1, 1, 3);
    f.data[0] = f.data[1] = f.data[2] = 255.0f;
    mono.renderFloat(f, nullptr);
    // Without the truncations: L = 255 x (0.299 wR + 0.587 wG + 0.114 wB) = 239.156.
    EXPECT_NEAR(f.data[0], 254.906f, 0.001f);
}

TEST(ImageModMono, FullAmountIsGreyAndHalfAmountIsTheExactHalfMix)
{
    const ByteImage bytes = tonetest::randomByteImage(31, 9, 4, 77);
    const FloatImage floats = tonetest::toFloat(bytes);
    ImageModMono full(1.0f, 21.5f, 2), half(0.5f, 21.5f, 2);
    ByteImage b(bytes);
    FloatImage f1(floats), fh(floats);
    full.render8(b, nullptr);
    full.renderFloat(f1, nullptr);
    half.renderFloat(fh, nullptr);
    for (int i = 0; i < b.width * b.height; ++i) {
        const uint8_t* p = b.data + 4 * i;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << i;
        const float* q = f1.data + 4 * i;
        ASSERT_TRUE(q[0] == q[1] && q[1] == q[2]) << "pixel " << i;
        // Half of the input and half of the full-strength grey, where that grey was not
        // limited to 255.
        for (int k = 0; k < 3; ++k)
            if (q[k] < 255.0f)
                EXPECT_EQ(fh.data[4 * i + k], floats.data[4 * i + k] * 0.5f + q[k] * 0.5f) << "pixel " << i;
        EXPECT_EQ(fh.data[4 * i + 3], floats.data[4 * i + 3]);
    }
}

TEST(ImageModMono, AOneChannelImageUsesTheRedWeight)
{
    const ImageModMono::Weights w = ImageModMono::weightsFor(0.0f);
    ImageModMono mono;
    FloatImage f(2, 1, 1);
    f.data[0] = 100.0f;
    f.data[1] = 200.0f;
    ByteImage b(2, 1, 1);
    b.data[0] = 100;
    b.data[1] = 200;
    mono.renderFloat(f, nullptr);
    mono.render8(b, nullptr);
    EXPECT_EQ(f.data[0], 100.0f * w.red * (1.0f / w.normaliser));
    EXPECT_EQ(f.data[1], 200.0f * w.red * (1.0f / w.normaliser));
    // 8-bit: trunc(100 x 0.92216) = 92, 92 / 0.93821 = 98.06.
    EXPECT_EQ(b.data[0], 98);
    EXPECT_EQ(b.data[1], 196);
}

TEST(ImageModMono, TwinsDifferOnlyByTheTruncations)
{
    for (const float remix : {0.0f, 7.0f, -31.0f, 4800.0f}) {
        const ByteImage bytes = tonetest::randomByteImage(40, 20, 3, 5);
        ByteImage b(bytes);
        FloatImage f = tonetest::toFloat(bytes);
        ImageModMono mono(0.75f, remix, 2);
        mono.render8(b, nullptr);
        mono.renderFloat(f, nullptr);
        // Each weighted sample loses under a level before the sum, divided by h >= 0.5 here.
        const ImageModMono::Weights w = ImageModMono::weightsFor(remix);
        EXPECT_LE(tonetest::largestTwinGap(b, f), 1.0f + 0.75f / w.normaliser) << remix;
    }
}

// The version-2 pass changes the whole image whatever mask stands in front of it.
TEST(ImageModMono, AMaskDoesNotLimitTheGreyPass)
{
    const FloatImage input = tonetest::toFloat(tonetest::randomByteImage(9, 5, 3, 3));
    tonetest::TestMask mask(0.0f);
    const ApplyContext context = tonetest::maskContext(&mask);
    ImageModMono mono;
    FloatImage plain(input), masked(input);
    mono.renderFloat(plain, nullptr);
    mono.renderFloat(masked, &context);
    EXPECT_TRUE(tonetest::sameSamples(plain, masked));
    EXPECT_EQ(mask.queries.load(), 0);
}

TEST(ImageModMono, OtherVersionsChainColorcrossSaturationAndContrast)
{
    for (const int version : {1, 3}) {
        ImageModMono mono(1.0f, 0.0f, version);
        StageRecorder stages = recordStages(mono, 1.0f, 0.0f);
        expectStageClasses(stages, {typeid(ImageModColorcross), typeid(ImageModSaturation),
                                    typeid(ImageModLuminanceContrast)});
        if (stages.size() != 3)
            continue;
        EXPECT_EQ(floatAt(stages[0], 0), 1.0f);
        EXPECT_EQ(floatAt(stages[0], 1), 970.699f);
        EXPECT_EQ(stages[0].version, 2);
        EXPECT_EQ(floatAt(stages[1], 0), 0.0f);
        EXPECT_EQ(stages[1].version, 1);
        EXPECT_EQ(floatAt(stages[2], 0), 1.0846407f);
        EXPECT_EQ(floatAt(stages[2], 1), 54.9498f);
    }
    ImageModMono current;
    EXPECT_EQ(recordStages(current, 1.0f, 0.0f).size(), 0u) << "version 2 is one pixel pass";
}

// Version 2's float pixels of three or four channels run four at a time, and eight at a time
// where the processor has AVX2; each must keep the bits of the written form on either path:
// each sample times its weight in float, 0.587 G + 0.299 R + 0.114 B of those in double taken
// as a float, over the normaliser and times Amount, then each colour sample c becomes
// clamp(c (1 - a) + grey, 0, 255), alpha untouched, for awkward samples in any lane, in the
// pixels left over at the end of a row (45 pixels a row: 40, 4 and 1), and for pixels whose
// grey shows the order of its sum.
TEST(ImageModMono, Version2FloatRendersBitForBitTheWrittenArithmetic)
{
    const auto held = [](float v) {
        const float low = v > 0.0f ? v : 0.0f;
        return low < 255.0f ? low : 255.0f;
    };
    legacytest::onBothLaneWidths([&](const std::string& lanes) {
        for (const float amount : {1.0f, 0.4f})
            for (const float remix : {0.0f, 13.0f})
                for (const int channels : {3, 4})
                    for (const int width : {37, 45}) {
                        ImageModMono mod(amount, remix, 2);
                        const ImageModMono::Weights w = ImageModMono::weightsFor(remix);
                        FloatImage source = tonetest::awkwardSampleImage(width, 181, channels);
                        legacytest::SampleSum sum;
                        sum.channel[0] = 1;
                        sum.channel[1] = 0;
                        sum.weight[0] = 0.587;
                        sum.weight[1] = 0.299;
                        sum.scale[0] = w.green;
                        sum.scale[1] = w.red;
                        sum.scale[2] = w.blue;
                        legacytest::putOrderSensitivePixels(source, 120, sum);
                        FloatImage rendered(source), byHand(source);
                        mod.renderFloat(rendered, nullptr);
                        for (size_t i = 0; i < byHand.sampleCount(); i += size_t(channels)) {
                            float* p = byHand.data + i;
                            const float red = p[0] * w.red, green = p[1] * w.green, blue = p[2] * w.blue;
                            const float grey =
                                float(0.587 * double(green) + 0.299 * double(red) + 0.114 * double(blue));
                            const float t = grey * (1.0f / w.normaliser) * amount;
                            for (int c = 0; c < 3; ++c)
                                p[c] = held(p[c] * (1.0f - amount) + t);
                        }
                        size_t slips = 0;
                        for (size_t i = 0; i < source.sampleCount(); ++i)
                            if (!tonetest::sameBitsOrNaN(byHand.data[i], rendered.data[i]) && slips++ < 5)
                                ADD_FAILURE() << lanes << ": sample " << i << " = " << source.data[i] << ": "
                                              << rendered.data[i] << " instead of " << byHand.data[i] << " (amount "
                                              << amount << ", remix " << remix << ", " << channels << " channels, "
                                              << width << " wide)";
                        EXPECT_EQ(slips, 0u);
                    }
    });
}

} // namespace
