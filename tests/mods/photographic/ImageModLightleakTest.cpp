/*
 * Checks that the light leak derives its settings from the amount and variation and renders them
 * through the discolor effect. The static leakFor gives offset, colour, stretch and strength
 * without an image, so its numbers are tested alone, and the render is then compared with a
 * discolor effect built from the same leak. The other cases cover the zero amount, the range of
 * the random variation and the entries.
 */
#include "mods/photographic/ImageModLightleak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "mods/ImageModVarAnimator.h"
#include "mods/styles/ImageModDiscolor.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

TEST(ImageModLightleak, AmountZeroLeavesTheImageAndAsksNoMask)
{
    ImageModLightleak mod;
    mod.parameterAt(0)->asFloat()->value = 0.0f;
    TestMask mask(1.0f);
    const ApplyContext context = maskContext(&mask);
    const ByteImage input = randomByteImage(20, 10, 3, 1);
    ByteImage image(input);
    mod.render8(image, &context);
    EXPECT_TRUE(sameSamples(image, input));
    EXPECT_EQ(mask.queries.load(), 0);
}

TEST(ImageModLightleak, VariationZeroGivesTheFixedLeak)
{
    const ImageModLightleak::Leak leak = ImageModLightleak::leakFor(0.5f, 0.0f);
    // Each colour, the stretch and the strength is a cosine of the offset scaled around a
    // midpoint: red is 237.5 plus or minus 17.5, hence the range 220 to 255 checked below. The
    // sums are done in double before narrowing to float, because the comparison is exact.
    const double e = 248.75;
    EXPECT_EQ(leak.offset, 248.75f);
    EXPECT_EQ(leak.red, float(std::cos(e * 0.08105308810215502) * 17.5 + 237.5));
    EXPECT_EQ(leak.green, float(std::cos(e * 0.06000441866188032) * 37.5 + 162.5));
    EXPECT_EQ(leak.blue, float(std::cos(e * 0.033740705144660564) * 60.0 + 140.0));
    EXPECT_EQ(leak.stretch, float(std::cos(e * 0.044673449142009804) * 0.11500000953674316 + 0.1850000098347664));
    EXPECT_EQ(leak.strength, float(std::cos(e * 0.029405306921233814) * 0.19999998807907104 + 0.699999988079071) * 0.5f);
    // Over many variations the settings stay in their ranges.
    for (int v = -5000; v < 5000; v += 37) {
        // With amount 1 the strength is not scaled down, so it spans 0.5 to 0.9; at 0.5 it would
        // be halved.
        const ImageModLightleak::Leak l = ImageModLightleak::leakFor(1.0f, float(v));
        EXPECT_TRUE(l.red >= 220.0f && l.red <= 255.0f) << v;
        EXPECT_TRUE(l.green >= 125.0f && l.green <= 200.0f) << v;
        EXPECT_TRUE(l.blue >= 80.0f && l.blue <= 200.0f) << v;
        EXPECT_TRUE(l.stretch >= 0.07f && l.stretch <= 0.3f) << v;
        EXPECT_TRUE(l.strength >= 0.5f && l.strength <= 0.9f) << v;
    }
}

TEST(ImageModLightleak, RendersTheDiscolorOfItsLeakWithTheSameContext)
{
    ImageModLightleak mod;
    mod.parameterAt(0)->asFloat()->value = 0.8f;
    mod.parameterAt(1)->asFloat()->value = 123.0f;
    const ImageModLightleak::Leak leak = ImageModLightleak::leakFor(0.8f, 123.0f);
    ImageModDiscolor discolor(leak.strength, leak.offset, ColorRGBA(leak.red, leak.green, leak.blue, 255.0f), 1.45f,
                              leak.stretch);
    TestMask mask;
    // Strengths of 0, 0.25, 0.5, 0.75 and 1 repeat across the picture, so a render that ignored
    // the mask would differ from the direct one.
    mask.byPosition = [](int x, int y) { return float((x + y) % 5) * 0.25f; };
    const ApplyContext context = maskContext(&mask);
    const FloatImage input = toFloat(randomByteImage(90, 40, 4, 2));
    FloatImage a(input), b(input);
    mod.renderFloat(a, &context);
    discolor.renderFloat(b, &context);
    EXPECT_TRUE(sameSamples(a, b));
    EXPECT_FALSE(sameSamples(a, input));
}

TEST(ImageModLightleak, RemixGivesAWholeNumberInRange)
{
    ImageModLightleak mod;
    std::srand(7);
    for (int i = 0; i < 300; ++i) {
        mod.randomizeVariation();
        const float v = mod.parameterAt(1)->asFloat()->value;
        EXPECT_EQ(v, std::floor(v));
        EXPECT_GE(v, -5000.0f);
        EXPECT_LE(v, 4999.0f);
    }
}

TEST(ImageModLightleak, Entries)
{
    ImageModLightleak mod;
    EXPECT_STREQ(mod.name.c_str(), "Lightleak");
    EXPECT_STREQ(mod.label().c_str(), "Light Leak");
    ASSERT_EQ(mod.parameterCount(), 2);
    EXPECT_STREQ(mod.parameterAt(1)->caption().c_str(), "Remix");
    EXPECT_FALSE(mod.parameterAt(1)->asFloat()->clampMaximum);
    EXPECT_EQ(mod.variationParameters().count, 1);
    ASSERT_EQ(mod.animators.count, 1);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[0])->period, 1999);
    // The version is not carried over: a new instance starts at 1 although 5 was set here.
    mod.setVersion(5);
    EXPECT_EQ(std::unique_ptr<ImageMod>(mod.createInstance())->version, 1);
}

} // namespace
