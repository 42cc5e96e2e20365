/*
 * Checks the saturation curve effect at the two extremes, a curve held at 0 and one held at 1,
 * then its names, entries and cloning.
 */
#include "mods/tone_color/ImageModSaturationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModSaturationCurve, CurveAtZeroGreysByVersion)
{
    // The two greys lie far enough apart for the 0.2 tolerance to tell them apart: the weighted
    // sum is 59.8 + 23.48 + 10.26 = 93.54, the root of the weighted squares sqrt(13822.6) =
    // 117.57.
    const ByteImage input = pixels8({{200, 40, 90}});
    const double r = 200, g = 40, b = 90;
    const float luma = float(0.299 * r + 0.587 * g + 0.114 * b);
    const float rms = float(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
    for (int version = 1; version <= 3; ++version) {
        ImageModSaturationCurve mod(1.0f, Curve("0 0 1 0"), version);
        FloatImage f = toFloat(input);
        mod.renderFloat(f, nullptr);
        const float expected = version == 1 ? luma : rms;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(f.data[k], expected, 0.2f) << version;
    }
}

TEST(ImageModSaturationCurve, CurveAtTheTopDrivesChannelsToTheEnds)
{
    // The luma of (140, 120, 110) is 124.84, so red lies above grey and goes to 255, while blue
    // lies below and goes to 0.
    ImageModSaturationCurve mod(1.0f, Curve("0 1 1 1"), 1);
    ByteImage image = pixels8({{140, 120, 110}});
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 255);
    EXPECT_EQ(image.data[2], 0);
}

TEST(ImageModSaturationCurve, EntriesAndFactory)
{
    ImageModSaturationCurve mod(0.5f, Curve("0 .5 1 .5"), 2);
    EXPECT_STREQ(mod.name.c_str(), "Saturation Curve");
    EXPECT_STREQ(mod.label().c_str(), "Hue Saturation");
    std::unique_ptr<ImageMod> clone = cloneOf(mod);
    EXPECT_EQ(clone->version, 2);
    EXPECT_EQ(clone->parameterAt(0)->asFloat()->value, 0.5f);
    EXPECT_TRUE(clone->parameterAt(1)->asCurve()->curve.cyclic);
    EXPECT_EQ(mod.animators.count, 2);
}

} // namespace
