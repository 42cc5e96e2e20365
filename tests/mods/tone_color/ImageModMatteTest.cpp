/*
 * Checks a matte effect that lifts the blacks and, depending on the shadow bias, darkens the
 * shadows again. The constructor takes the amount first and the bias second. The lift equals a
 * brightness step of 1 + 0.277 * amount, and at a bias of 1 that step is all that is left, which
 * lets one test compare the two mods sample for sample.
 */
#include "mods/tone_color/ImageModMatte.h"

#include <gtest/gtest.h>

#include "mods/tone_color/ImageModBrightness.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModMatte, FullAmountLiftsBlackTo70AndKeepsWhite)
{
    ImageModMatte mod(1.0f, 0.0f);
    ByteImage image = pixels8({{0, 0, 0}, {255, 255, 255}});
    mod.render8(image, nullptr);
    // The lift at full amount is 0.277 * 255 = 70.6, which the byte render cuts to 70 and the
    // float render keeps.
    EXPECT_EQ(image.data[0], 70);
    EXPECT_EQ(image.data[2], 70);
    EXPECT_EQ(image.data[3], 255);
    FloatImage f = toFloat(pixels8({{0, 0, 0}, {255, 255, 255}}));
    mod.renderFloat(f, nullptr);
    EXPECT_NEAR(f.data[0], 0.27699995f * 255.0f, 1e-2);
    EXPECT_NEAR(f.data[3], 255.0f, 1e-3);
}

TEST(ImageModMatte, ShadowBiasOneSkipsTheShadowStep)
{
    const ByteImage input = randomByteImage(10, 6, 3, 4);
    for (float amount : {0.3f, 1.0f}) {
        ImageModMatte mod(amount, 1.0f);
        ByteImage image(input);
        mod.render8(image, nullptr);
        ByteImage lifted(input);
        ImageModBrightness(1.0f + 0.27699995f * amount).render8(lifted, nullptr);
        EXPECT_TRUE(sameSamples(image, lifted)) << amount;
    }
}

TEST(ImageModMatte, NegativeBiasDarkensMoreThanPositive)
{
    const ByteImage input = pixels8({{60, 60, 60}});
    ByteImage strong(input), weak(input);
    ImageModMatte(0.5f, -0.8f).render8(strong, nullptr);
    ImageModMatte(0.5f, 0.8f).render8(weak, nullptr);
    EXPECT_LT(strong.data[0], weak.data[0]);
}

TEST(ImageModMatte, CopyCarriesOnlyTheParameters)
{
    ImageModMatte mod(0.4f, -0.2f);
    std::unique_ptr<ImageMod> copy = cloneOf(mod);
    EXPECT_TRUE(copy->equals(mod));
    EXPECT_STREQ(copy->label().c_str(), "Matte");
    EXPECT_EQ(copy->parameterCount(), 2);
}

} // namespace
