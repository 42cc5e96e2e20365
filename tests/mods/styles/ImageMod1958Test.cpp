// The 1958 look: version 2 adds a blur to the recipe of version 1.

#include "mods/styles/ImageMod1958.h"

#include <gtest/gtest.h>

#include "mods/photographic/ImageModBlur.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "tests/mods/styles/StyleTestSupport.h"

namespace {

using namespace styletest;

// Remix 0: phase 607.92, blur amount 5 cos(607.92 x 0.0952531) + 20 = 21.057974, mix
// 15 cos(607.92 x 0.0880274) + 65 = 50.08508.
TEST(ImageMod1958, VersionTwoIsVersionOneWithABlurThatFollowsTheAmount)
{
    ImageMod1958 two(2), one(1);
    for (const float a : {1.0f, 0.5f}) {
        const StageRecorder s2 = recordStages(two, a, 0.0f);
        const StageRecorder s1 = recordStages(one, a, 0.0f);
        expectStageClasses(s2, {typeid(ImageModLuminanceCurve), typeid(ImageModColorizeCurve),
                                typeid(ImageModLuminanceContrast), typeid(ImageModSaturation), typeid(ImageModBlur)});
        // The loop below reads s1[0] to s1[3], so a wrong count has to end the test here.
        ASSERT_EQ(s1.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(s1[i].equals(s2[i])) << "stage " << i;
        // The blur amount is scaled by the Amount: 21.057974 at 1, 10.528987 at 0.5. The
        // comparison is exact, so a product rounded in another way fails.
        EXPECT_EQ(floatAt(s2[4], 0), 21.057974f * a);
        EXPECT_EQ(floatAt(s2[4], 1), 50.08508f) << "the mix does not follow the Amount";
    }
    // ceil(6000 x 21.058^2 x 0.000003) = 8.
    EXPECT_EQ(two.tileMargin(6000, 4000, 1.0f), 8);
    // Version 1 has no blur stage, so it asks for no extra pixels around a tile.
    EXPECT_EQ(one.tileMargin(6000, 4000, 1.0f), 0);
}

// The maroon colour (255, 0, 204) turns by up to 20 degrees with Remix.
TEST(ImageMod1958, TheColourHueMovesWithRemix)
{
    ImageMod1958 look(2);
    const float base = ColorRGBA(255.0f, 0.0f, 204.0f, 255.0f).hue();
    for (float r = -50.0f; r < 50.0f; r += 3.0f) {
        const StageRecorder s = recordStages(look, 1.0f, r);
        // The base hue is 312 degrees. A hue that has passed 360 reads as a small number, so a hue
        // of 2 gives -310 here and the correction below turns that into 50.
        float shift = colourAt(s[1], 1).hue() - base;
        if (shift < -180.0f)
            shift += 360.0f;
        // The extra hundredth of a degree leaves room for float rounding on the way from hue to
        // colour and back.
        EXPECT_LE(std::fabs(shift), 20.01f) << r;
    }
}

} // namespace
