#include "mods/tone_color/ImageModMultiTool.h"

#include <gtest/gtest.h>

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
