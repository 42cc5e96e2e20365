#include "mods/tone_color/ImageModMultiTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

// What the steps give when run by hand, with the exposure step chosen by the caller.
ByteImage byHand(const ByteImage& input, ImageMod& exposure, const ApplyContext* context)
{
    ByteImage image(input);
    exposure.render8(image, context);
    ImageModContrast contrast(60.0f * 0.02f, 90.0f, 2);
    contrast.render8(image, context);
    ImageModSaturation saturation(40.0f * 0.02f, 1);
    saturation.render8(image, context);
    return image;
}

TEST(ImageModMultiTool, Version1ExposesThroughTheLegacyExposureLaterVersionsThroughExposure)
{
    const ByteImage input = randomByteImage(12, 9, 3, 8);
    ImageModGammaLegacy legacy(35.0f * 0.02f, 2);
    ImageModExposure exposure(35.0f * 0.02f);
    const ByteImage legacyResult = byHand(input, legacy, nullptr);
    const ByteImage exposureResult = byHand(input, exposure, nullptr);
    ASSERT_FALSE(sameSamples(legacyResult, exposureResult));
    for (int version : {1, 2, 3}) {
        ImageModMultiTool mod(version);
        tone::setFloatValue(mod, 0, 35.0f);
        tone::setFloatValue(mod, 1, 60.0f);
        tone::setFloatValue(mod, 2, 40.0f);
        ByteImage image(input);
        mod.render8(image, nullptr);
        EXPECT_TRUE(sameSamples(image, version < 2 ? legacyResult : exposureResult)) << version;
    }
}

TEST(ImageModMultiTool, TheMaskReachesEveryStepThatReadsIt)
{
    TestMask mask(0.0f);
    const ApplyContext context = maskContext(&mask);
    const ByteImage input = randomByteImage(6, 5, 3, 2);
    ImageModMultiTool v3(3);
    tone::setFloatValue(v3, 0, 35.0f);
    tone::setFloatValue(v3, 1, 60.0f);
    tone::setFloatValue(v3, 2, 40.0f);
    ByteImage image(input);
    v3.render8(image, &context);
    EXPECT_TRUE(sameSamples(image, input));
    // The legacy exposure applies to the whole image; the other two steps stay masked.
    ImageModMultiTool v1(1);
    tone::setFloatValue(v1, 0, 35.0f);
    tone::setFloatValue(v1, 1, 60.0f);
    tone::setFloatValue(v1, 2, 40.0f);
    ByteImage legacy(input);
    v1.render8(legacy, &context);
    ByteImage exposedOnly(input);
    ImageModGammaLegacy(35.0f * 0.02f, 2).render8(exposedOnly, nullptr);
    EXPECT_TRUE(sameSamples(legacy, exposedOnly));
}

// Whole levels (most samples) mixed with fractions and samples a float pipeline hands on:
// outside 0..255, zeros of both signs, denormals, infinities and samples that are not numbers.
FloatImage awkwardLevels(int width, int height, int channels)
{
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY, -0.0f, 1e-45f, -1e-45f, -3.0f, 300.0f,
                         254.99998f, 255.00002f, 0.5f, 89.99999f, 90.0f, 1e30f};
    FloatImage image(width, height, channels);
    uint32_t state = 3;
    for (size_t k = 0; k < image.sampleCount(); ++k) {
        state = state * 1664525u + 1013904223u;
        const uint32_t pick = (state >> 8) % 16;
        image.data[k] = pick < 12 ? float(state >> 24)
                                  : pick < 14 ? float(state >> 8) * (255.0f / 16777216.0f)
                                              : odd[(state >> 16) % (sizeof(odd) / sizeof(odd[0]))];
    }
    return image;
}

// Unmasked float renders run the three steps row by row: the same bits as the three steps'
// own renders one after the other, on small images and on images large enough for their
// curve tables, at every version and at settings that darken (the exposure then takes colour
// out between the curves) and lighten.
TEST(ImageModMultiTool, FloatRendersBitForBitTheThreeStepsOneAfterTheOther)
{
    const float settings[][3] = {{100, 100, 100}, {0, 0, 0},   {20, 80, 30}, {70, 35, 65},
                                 {80, 50, 10},    {50, 20, 50}, {50, 50, 90}, {30, 50, 50}};
    for (const auto& size : {std::pair<int, int>{37, 11}, std::pair<int, int>{301, 230}})
        for (int channels : {3, 4})
            for (int version : {1, 2, 3})
                for (const auto& entries : settings) {
                    const FloatImage source = awkwardLevels(size.first, size.second, channels);
                    ImageModMultiTool mod(version);
                    for (int k = 0; k < 3; ++k)
                        tone::setFloatValue(mod, k, entries[k]);
                    FloatImage rendered(source);
                    mod.renderFloat(rendered, nullptr);
                    FloatImage steps(source);
                    if (version < 2)
                        ImageModGammaLegacy(entries[0] * 0.02f, 2).renderFloat(steps, nullptr);
                    else
                        ImageModExposure(entries[0] * 0.02f).renderFloat(steps, nullptr);
                    ImageModContrast(entries[1] * 0.02f, 90.0f, 2).renderFloat(steps, nullptr);
                    ImageModSaturation(entries[2] * 0.02f, 1).renderFloat(steps, nullptr);
                    EXPECT_TRUE(sameSamples(rendered, steps))
                        << size.first << " x " << size.second << " channels " << channels << " version " << version
                        << " entries " << entries[0] << " " << entries[1] << " " << entries[2];
                }
}

TEST(ImageModMultiTool, EntriesAndDefaults)
{
    ImageModMultiTool mod;
    EXPECT_EQ(mod.version, 3);
    ASSERT_EQ(mod.parameterCount(), 3);
    EXPECT_STREQ(mod.parameterAt(1)->name.c_str(), "Contrast");
    EXPECT_EQ(mod.parameterAt(1)->asFloat()->tickCount, 8);
    EXPECT_FLOAT_EQ(tone::floatValue(mod, 2), 50.0f);
    EXPECT_EQ(mod.animators.count, 3);
    std::unique_ptr<ImageMod> fresh(ImageModMultiTool(1).createInstance());
    EXPECT_EQ(fresh->version, 3);
}

} // namespace
