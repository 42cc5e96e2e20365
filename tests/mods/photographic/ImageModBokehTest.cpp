/*
 * Renders synthetic photos through the bokeh effect and compares the samples with the input or
 * with a second render. A render depends on an earlier analysis of the photo, so the templated
 * helper runs both in that order, in float or 8 bit by the image type. The cases cover
 * repeatability, settings that must leave the photo alone, the clamping of added light at 255, and
 * extreme or NaN entries. Parameters are reached by index, so these tests depend on the order of
 * the effect's entries.
 */
#include "mods/photographic/ImageModBokeh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mods/ImageModVarAnimator.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

// A photo of smooth gradients (so "Blurred Areas" finds room) at 150 x 100.
FloatImage smoothPhoto(float brightness = 1.0f)
{
    FloatImage image(150, 100, 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x) {
            float* p = image.pixelAt(x, y);
            p[0] = brightness * (60.0f + x * 0.5f);
            p[1] = brightness * (40.0f + y * 0.6f);
            p[2] = brightness * 90.0f;
        }
    return image;
}

// Analysis and render each get their own copy: the input stays intact for the comparison, and
// nothing analysis may write to its copy can reach the result. Calling this again on the same
// effect analyses again first.
template <typename Image>
Image rendered(ImageModBokeh& mod, const Image& input, const ApplyContext* context = nullptr)
{
    Image analysed(input), image(input);
    if constexpr (std::is_same_v<Image, FloatImage>) {
        mod.analyzeFloat(analysed, context);
        mod.renderFloat(image, context);
    } else {
        mod.analyze8(analysed, context);
        mod.render8(image, context);
    }
    return image;
}

std::unique_ptr<ImageModBokeh> bokeh(float amount, float density, float variation, int positioning)
{
    auto mod = std::make_unique<ImageModBokeh>(amount, density);
    mod->parameterAt(4)->asFloat()->value = variation;
    mod->parameterAt(3)->asChoice()->selectedIndex = positioning;
    return mod;
}

TEST(ImageModBokeh, TheSameVariationGivesTheSameLights)
{
    const FloatImage photo = smoothPhoto();
    ImageModBokeh a(0.8f, 0.7f), b(0.8f, 0.7f);
    a.parameterAt(4)->asFloat()->value = 17.25f;
    b.parameterAt(4)->asFloat()->value = 17.25f;
    const FloatImage first = rendered(a, photo);
    // Without this the equalities below would also hold for an effect that draws nothing.
    EXPECT_FALSE(sameSamples(first, photo));
    EXPECT_TRUE(sameSamples(first, rendered(b, photo)));
    EXPECT_TRUE(sameSamples(first, rendered(a, photo))) << "a second render differs";
    b.parameterAt(4)->asFloat()->value = 18.25f;
    EXPECT_FALSE(sameSamples(first, rendered(b, photo)));
}

TEST(ImageModBokeh, AmountZeroDoesNoWork)
{
    ImageModBokeh mod(0.0f, 1.0f);
    TestMask mask;
    const ApplyContext context = maskContext(&mask);
    const FloatImage photo = smoothPhoto();
    EXPECT_TRUE(sameSamples(rendered(mod, photo, &context), photo));
    EXPECT_EQ(mask.queries.load(), 0);
    // No analysis yet: nowhere known to place lights.
    ImageModBokeh fresh(0.8f, 1.0f);
    // Calls the render directly, since the helper would run the analysis first.
    FloatImage image(photo);
    fresh.renderFloat(image, nullptr);
    EXPECT_TRUE(sameSamples(image, photo));
}

TEST(ImageModBokeh, HighlightsOnADarkPhotoStillPlacesLights)
{
    // Nothing reaches the first threshold of 250: it falls by 10 every N0 attempts.
    const FloatImage dark = smoothPhoto(0.3f);
    // The brightest sample here is 0.3 x (60 + 149 x 0.5) = 40.35, far below 250, yet each
    // positioning must still change the picture.
    for (const int positioning : {ImageModBokeh::kHighlights, ImageModBokeh::kBlurredAreas, ImageModBokeh::kWholeImage}) {
        auto mod = bokeh(0.9f, 0.5f, 3.5f, positioning);
        EXPECT_FALSE(sameSamples(rendered(*mod, dark), dark)) << positioning;
    }
}

TEST(ImageModBokeh, EightBitSaturatesAtWhite)
{
    ByteImage white(120, 80, 3);
    for (size_t i = 0; i < white.sampleCount(); ++i)
        white.data[i] = 250;
    auto mod = bokeh(1.0f, 1.0f, 4.0f, ImageModBokeh::kWholeImage);
    const ByteImage out = rendered(*mod, white);
    bool reached = false;
    for (size_t i = 0; i < out.sampleCount(); ++i) {
        // Light only adds, so a sample below 250 means a wrapped byte: 250 + 10 stored without
        // saturation would be 4.
        ASSERT_GE(out.data[i], 250) << i;
        reached |= out.data[i] == 255;
    }
    EXPECT_TRUE(reached);
    // The float render clamps to 255 as well.
    FloatImage f = toFloat(white);
    const FloatImage fo = rendered(*mod, f);
    for (size_t i = 0; i < fo.sampleCount(); ++i)
        ASSERT_LE(fo.data[i], 255.0f);
}

TEST(ImageModBokeh, DensityZeroPlacesNoLightAndHugeValuesStayBounded)
{
    const FloatImage photo = smoothPhoto();
    auto none = bokeh(1.0f, 0.0f, 2.0f, ImageModBokeh::kWholeImage);
    EXPECT_TRUE(sameSamples(rendered(*none, photo), photo));
    for (const float v : {NAN}) {
        auto unchanged = bokeh(1.0f, 0.5f, v, ImageModBokeh::kWholeImage);
        EXPECT_TRUE(sameSamples(rendered(*unchanged, photo), photo));
    }
    // The float 2147483647.0f is rounded to 2147483648, one past the largest 32-bit int, and 1e30
    // is far beyond it. The range check also fails for NaN, as both comparisons are then false.
    for (const float v : {1e30f, -1e30f, 2147483647.0f}) {
        auto wild = bokeh(1.0f, 1e30f, v, ImageModBokeh::kBlurredAreas);
        const FloatImage out = rendered(*wild, photo);
        for (size_t i = 0; i < out.sampleCount(); ++i)
            ASSERT_TRUE(out.data[i] >= 0.0f && out.data[i] <= 255.0f) << v;
    }
}

TEST(ImageModBokeh, EntriesAndHoverPeriods)
{
    ImageModBokeh mod;
    EXPECT_STREQ(mod.name.c_str(), "Bokeh Lights");
    EXPECT_TRUE(mod.needsAnalysis());
    EXPECT_EQ(mod.frameInterval(), 1.0f);
    ASSERT_EQ(mod.parameterCount(), 5);
    EXPECT_STREQ(mod.parameterAt(4)->caption().c_str(), "Remix");
    ASSERT_EQ(mod.animators.count, 2);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[0])->period, 30);
    EXPECT_EQ(static_cast<ImageModVarAnimatorFloat*>(mod.animators.items[1])->period, 3);
    // A new instance takes over the version set here; the caller owns the returned pointer, hence
    // the unique_ptr.
    mod.setVersion(4);
    EXPECT_EQ(std::unique_ptr<ImageMod>(mod.createInstance())->version, 4);
}

} // namespace
