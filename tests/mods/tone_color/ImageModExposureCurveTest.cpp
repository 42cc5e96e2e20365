/*
 * Checks a gamma adjustment whose strength is read from a curve and scaled by an amount k: a curve
 * height h gives the gamma setting x = 2 k h + (1 - k), so height 0.5 is neutral. Expected pixels
 * come from the image classes' own gamma and gammaAndSaturation, so the tests pin the setting and
 * the choice of step, not the gamma formula. The version selects between those two steps and also
 * sets the label and description.
 */
#include "mods/tone_color/ImageModExposureCurve.h"

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModExposureCurve, DarkeningDesaturatesOnlyOutsideVersion2)
{
    const ByteImage input = pixels8({{200, 120, 60}});
    ByteImage v1(input), v2(input);
    ImageModExposureCurve(1.0f, Curve("0 0 1 0"), 1).render8(v1, nullptr);
    ImageModExposureCurve(1.0f, Curve("0 0 1 0"), 2).render8(v2, nullptr);
    // Curve height 0 everywhere: x = 1 - k = 0, the darkest gamma.
    ByteImage gammaOnly(input);
    // The image is a single pixel, so passing data covers all of it.
    gammaOnly.gamma(gammaOnly.data, 0.0f);
    EXPECT_TRUE(sameSamples(v2, gammaOnly));
    ByteImage withSaturation(input);
    withSaturation.gammaAndSaturation(withSaturation.data, 0.0f);
    EXPECT_TRUE(sameSamples(v1, withSaturation));
}

TEST(ImageModExposureCurve, HeightAboveHalfBrightensThatLuma)
{
    ImageModExposureCurve mod(0.5f, Curve("0 1 1 1"), 2);
    FloatImage image = toFloat(pixels8({{100, 100, 100}}));
    mod.renderFloat(image, nullptr);
    FloatImage expected = toFloat(pixels8({{100, 100, 100}}));
    // With k = 0.5 and height 1, x = 2 x 0.5 x 1 + 0.5 = 1.5, above the neutral 1. The curve is
    // flat, so the pixel's luma does not affect the height read.
    expected.gamma(expected.data, 2.0f * 0.5f * 1.0f + 0.5f);
    EXPECT_NEAR(image.data[0], expected.data[0], 1e-3);
    EXPECT_GT(image.data[0], 100.0f);
}

TEST(ImageModExposureCurve, LabelsFollowTheVersion)
{
    ImageModExposureCurve mod(1.0f, Curve("0 .5 1 .5"), 2);
    EXPECT_STREQ(mod.label().c_str(), "Gamma Curve");
    EXPECT_STREQ(mod.description.c_str(), "Adjust gamma using a horizontal curve editor.");
    mod.setVersion(1);
    EXPECT_STREQ(mod.label().c_str(), "Exposure Curve");
    EXPECT_STREQ(mod.description.c_str(), "Adjust exposure using a horizontal curve editor.");
    EXPECT_STREQ(mod.name.c_str(), "Exposure Curve");
    // A new instance takes over the current version, 1, not the 2 that mod was constructed with,
    // and its label must follow.
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 1);
    EXPECT_STREQ(fresh->label().c_str(), "Exposure Curve");
    EXPECT_EQ(mod.parameterAt(1)->controlStyle, 8);
}

} // namespace
