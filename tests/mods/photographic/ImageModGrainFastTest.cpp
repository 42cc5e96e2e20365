/*
 * Checks the grain effect in its two forms: version 1, which must match the legacy effect sample
 * for sample, and the later versions, which draw grain from a prebuilt noise tile. With a pass in
 * the context, pass 0 builds the tile and leaves the image alone and pass 1 draws it; a null
 * context does both in one call. The tile must not depend on the threading or the object, because
 * clones and separately rendered regions have to show the same grain. Further cases cover
 * clamping, tiny images and the grain size and margin arithmetic.
 */
#include "mods/photographic/ImageModGrainFast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModVarAnimator.h"
#include "mods/styles/ImageModGrainLegacy.h"
#include "platform/Parallel.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

ApplyContext passContext(int pass)
{
    ApplyContext c;
    c.passIndex = pass;
    return c;
}

TEST(ImageModGrainFast, VersionOneIsGrainLegacyInOnePass)
{
    ImageModGrainFast mod(60.0f, 40.0f, 30.0f, 1);
    EXPECT_EQ(mod.passCount(), 1);
    ImageModGrainLegacy legacy(60.0f, 40.0f, 30.0f);
    EXPECT_EQ(mod.tileMargin(900, 600, 1.0f), legacy.tileMargin(900, 600, 1.0f));
    const FloatImage input = toFloat(randomByteImage(50, 30, 3, 1));
    FloatImage a(input), b(input);
    // Both effects draw from this thread's generator, so it is reset to the same seed before each
    // render; otherwise the second would go on from where the first stopped and the grain would
    // differ.
    seedThreadRand15(1);
    mod.renderFloat(a, nullptr);
    seedThreadRand15(1);
    legacy.renderFloat(b, nullptr);
    EXPECT_TRUE(sameSamples(a, b));
    EXPECT_EQ(mod.noiseTile, nullptr);
}

// The tile is built in bands of rows side by side, each band's generator jumped to the
// grains it draws: every sample equals the one-thread build, which draws the grains in turn.
TEST(ImageModGrainFast, TheTileBuiltInBandsIsTheOneThreadTileSampleForSample)
{
    struct Case {
        float grain, amplitude;
        int64_t baseSize;
        float uniformity;
    };
    // A 24 MP frame's tile and grain, a coarse grain, one below a pixel (one grain per tile
    // pixel) and a tile hardly larger than its grain.
    const Case cases[] = {{2.375f, 0.125f, 2381, 50.0f}, {7.3f, 0.6f, 997, 0.0f}, {0.6f, 1.0f, 301, 100.0f},
                          {30.0f, 0.35f, 70, 25.0f}};
    for (const Case& c : cases) {
        // Two effects with equal settings, so that neither build can reuse a tile left by the
        // other.
        ImageModGrainFast serial(25.0f, 25.0f, c.uniformity, 3), banded(25.0f, 25.0f, c.uniformity, 3);
        platform::setForceSerial(true);
        serial.buildNoiseTile(c.grain, c.amplitude, c.baseSize);
        // The switch outlives the build, so it is turned back before the second one; left on, both
        // tiles would be serial and the comparison would show nothing.
        platform::setForceSerial(false);
        banded.buildNoiseTile(c.grain, c.amplitude, c.baseSize);
        ASSERT_NE(serial.noiseTile, nullptr);
        ASSERT_NE(banded.noiseTile, nullptr);
        EXPECT_TRUE(sameSamples(*serial.noiseTile, *banded.noiseTile)) << "grain " << c.grain << ", tile of " << c.baseSize;
    }
}

TEST(ImageModGrainFast, PassZeroBuildsTheTilePassOneDraws)
{
    ImageModGrainFast mod(70.0f, 60.0f, 40.0f, 3);
    EXPECT_EQ(mod.passCount(), 2);
    const FloatImage input = toFloat(randomByteImage(80, 50, 4, 2));
    FloatImage image(input);
    const ApplyContext first = passContext(0), second = passContext(1);
    mod.renderFloat(image, &first);
    EXPECT_TRUE(sameSamples(image, input));
    ASSERT_NE(mod.noiseTile, nullptr);
    // Kept to detect a rebuild: pass 1 must draw the very tile pass 0 made.
    const FloatImage* tile = mod.noiseTile;
    mod.renderFloat(image, &second);
    EXPECT_FALSE(sameSamples(image, input));
    EXPECT_EQ(mod.noiseTile, tile) << "the tile was rebuilt for unchanged inputs";
    // A direct call does both; a clone builds the same tile and draws the same grain.
    FloatImage direct(input);
    std::unique_ptr<ImageMod> copy = cloneOf(mod);
    copy->renderFloat(direct, nullptr);
    EXPECT_TRUE(sameSamples(direct, image));
    // Alpha is not grained.
    for (int i = 0; i < 80 * 50; ++i)
        ASSERT_EQ(image.data[i * 4 + 3], input.data[i * 4 + 3]);
}

TEST(ImageModGrainFast, AmountZeroKeepsAnEightBitImage)
{
    ImageModGrainFast mod(0.0f, 50.0f, 50.0f, 3);
    const ByteImage input = randomByteImage(40, 30, 3, 3);
    ByteImage image(input);
    mod.render8(image, nullptr);
    EXPECT_TRUE(sameSamples(image, input));
}

TEST(ImageModGrainFast, BlackAndWhiteGetNoGrainAndEightBitSaturates)
{
    // The ends of the range stay exact even at full amount, so pure black and pure white areas
    // keep their level.
    for (const int level : {0, 255}) {
        ByteImage image(60, 40, 3);
        for (size_t i = 0; i < image.sampleCount(); ++i)
            image.data[i] = uint8_t(level);
        ImageModGrainFast(100.0f, 50.0f, 0.0f, 3).render8(image, nullptr);
        for (size_t i = 0; i < image.sampleCount(); ++i)
            ASSERT_EQ(image.data[i], level) << level;
    }
    ByteImage bright(60, 40, 3);
    for (size_t i = 0; i < bright.sampleCount(); ++i)
        bright.data[i] = 250;
    FloatImage f = toFloat(bright);
    // One effect renders both images, 8 bit then float. At 250 there are only 5 levels of room
    // above, so bright grain has to be held at 255.
    ImageModGrainFast mod(100.0f, 30.0f, 0.0f, 2);
    mod.render8(bright, nullptr);
    mod.renderFloat(f, nullptr);
    bool moved = false;
    for (size_t i = 0; i < f.sampleCount(); ++i) {
        ASSERT_LE(f.data[i], 255.0f);
        moved |= bright.data[i] != 250;
    }
    EXPECT_TRUE(moved);
}

TEST(ImageModGrainFast, TinyImagesRender)
{
    for (const int size : {1, 2, 3}) {
        ImageModGrainFast mod(80.0f, 100.0f, 20.0f, 3);
        FloatImage image = toFloat(randomByteImage(size, size, 3, 4));
        mod.renderFloat(image, nullptr);
        ASSERT_NE(mod.noiseTile, nullptr);
        EXPECT_GE(mod.noiseTile->width, 1);
        for (size_t i = 0; i < image.sampleCount(); ++i)
            ASSERT_TRUE(image.data[i] >= 0.0f && image.data[i] <= 255.0f);
    }
}

TEST(ImageModGrainFast, GrainSizeAndMargin)
{
    ImageModGrainFast mod(25.0f, 100.0f, 50.0f, 3);
    // 4000 x 100 x 1.25e-5 is 5, plus 0.5 gives 5.5. At scale 2 the width of 2000 stands for 4000,
    // and the result is halved to 2.75 pixels.
    EXPECT_FLOAT_EQ(mod.grainSize(4000, 3000, 1.0f, false), 4000.0f * 100.0f * 1.25e-5f + 0.5f);
    EXPECT_FLOAT_EQ(mod.grainSize(2000, 1500, 2.0f, false), (4000.0f * 100.0f * 1.25e-5f + 0.5f) / 2.0f);
    ImageModGrainFast fine(25.0f, 0.0f, 50.0f, 3);
    // Grain size 0 leaves 0.5, divided by the scale of 4 to 0.125; with the last argument true the
    // result is 0.5.
    EXPECT_EQ(fine.grainSize(100, 100, 4.0f, false), 0.125f);
    EXPECT_EQ(fine.grainSize(100, 100, 4.0f, true), 0.5f);
    // A grain of 0.5 pixel needs no margin, although the formula below would give ceil(-0.5 x 0.43
    // + 0.5) = 1.
    EXPECT_EQ(fine.tileMargin(100, 100, 1.0f), 0);
    // Grain size 5.5: ceil(4.5 x 0.43 + 0.5) = 3.
    EXPECT_EQ(mod.tileMargin(4000, 3000, 1.0f), 3);
}

TEST(ImageModGrainFast, RegionsOfTheFrameShowTheFramesGrain)
{
    const FloatImage whole = toFloat(randomByteImage(120, 80, 3, 5));
    ImageModGrainFast mod(80.0f, 100.0f, 30.0f, 3);
    RenderGeometry g;
    g.outputWidth = 120;
    g.outputHeight = 80;
    ApplyContext c;
    c.geometry = &g;
    FloatImage full(whole);
    mod.renderFloat(full, &c);
    // A region with the tile margin around the part compared.
    const int margin = mod.tileMargin(120, 80, 1.0f);
    // The part with its margin has to lie inside the 120 x 80 frame for the copy below; these
    // numbers allow a margin of up to 21, set by y0.
    const int x0 = 37, y0 = 21, w = 50, h = 30;
    FloatImage part(w + 2 * margin, h + 2 * margin, 3);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            for (int k = 0; k < 3; ++k)
                part.pixelAt(x, y)[k] = whole.pixelAt(x + x0 - margin, y + y0 - margin)[k];
    // The context points at g, so moving the region changes what the next render sees. This must
    // come after the full-frame render, which uses the default region.
    g.regionX = x0 - margin;
    g.regionY = y0 - margin;
    std::unique_ptr<ImageMod> viewer = cloneOf(mod);
    viewer->renderFloat(part, &c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(part.pixelAt(x + margin, y + margin)[k], full.pixelAt(x + x0, y + y0)[k], 1e-3f)
                    << x << "," << y;
}

TEST(ImageModGrainFast, EntriesFactoryAndHoverPeriods)
{
    ImageModGrainFast mod;
    EXPECT_STREQ(mod.name.c_str(), "Grain");
    EXPECT_EQ(mod.version, 3);
    EXPECT_TRUE(mod.needsFullResolution());
    EXPECT_EQ(mod.frameInterval(), 0.4f);
    ASSERT_EQ(mod.animators.count, 3);
    const auto period = [&](int i) { return static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[i])->period; };
    EXPECT_EQ(period(0), 5);
    EXPECT_EQ(period(1), 8);
    EXPECT_EQ(period(2), 7);
    mod.setVersion(1);
    EXPECT_EQ(std::unique_ptr<ImageMod>(mod.createInstance())->version, 1);
}

} // namespace
