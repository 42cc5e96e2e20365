#include "mods/tone_color/ImageModAutoEnhance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ToneKernels.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;

FloatImage uniformImage(int width, int height, float value)
{
    FloatImage image(width, height, 3);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = value;
    return image;
}

void expectPoint(const Curve& curve, int index, float x, float y)
{
    EXPECT_NEAR(curve.point(index).x, x, 1e-5) << index;
    EXPECT_NEAR(curve.point(index).y, y, 1e-5) << index;
}

TEST(ImageModAutoEnhance, SingleBinHistogramTakesTheDarkBranchInFull)
{
    ImageModAutoEnhance mod(0.75f, 0);
    EXPECT_TRUE(mod.needsAnalysis());
    FloatImage analysis = uniformImage(20, 10, 60.0f);
    const int bin = int(pixelLuma(analysis.data, 3));
    mod.analyzeFloat(analysis, nullptr);
    EXPECT_FLOAT_EQ(mod.black, bin * 0.003921569f);
    EXPECT_FLOAT_EQ(mod.white, bin * 0.003921569f);
    EXPECT_FLOAT_EQ(mod.lowQuarter, 1.0f);
    EXPECT_FLOAT_EQ(mod.lowHalf, 1.0f);
    EXPECT_FLOAT_EQ(mod.highQuarter, 0.0f);
    EXPECT_FLOAT_EQ(mod.aboveHalf, 0.0f);
    ASSERT_EQ(mod.histogram.count, 256);
    EXPECT_EQ(mod.histogram[bin], 200);

    // Levels at the bin; r = 1 gives v = 0.12, u = 0.084, and P1 moves a further 0.08.
    const Curve& levels = *tone::curveValue(mod.levelsCurve(), 1);
    expectPoint(levels, 0, mod.black, 0.0f);
    expectPoint(levels, 1, mod.white, 1.0f);
    const Curve& shape = *tone::curveValue(mod.shapeCurve(), 1);
    expectPoint(shape, 0, 0.0f, 0.0f);
    expectPoint(shape, 1, 0.25f - 0.084f - 0.08f, 0.25f + 0.084f + 0.08f);
    expectPoint(shape, 2, 0.5f - 0.12f, 0.5f + 0.12f);
    expectPoint(shape, 3, 0.75f - 0.084f, 0.75f + 0.084f);
    expectPoint(shape, 4, 1.0f, 1.0f);
    EXPECT_EQ(tone::choiceIndex(mod.shapeCurve(), 2), 2);
}

// The real render after the analysis runs the levels, the shape and a luminance contrast of
// 1 + 0.15 x Amount around 90, each with the caller's context.
TEST(ImageModAutoEnhance, RenderAfterAnalysisRunsItsSteps)
{
    ImageModAutoEnhance mod(0.6f, 0);
    FloatImage analysis = uniformImage(8, 8, 60.0f);
    mod.analyzeFloat(analysis, nullptr);
    const FloatImage input = toFloat(randomByteImage(30, 20, 3, 31));
    FloatImage image(input);
    mod.renderFloat(image, nullptr);

    FloatImage expected(input);
    std::unique_ptr<ImageMod> levels = cloneOf(mod.levelsCurve());
    std::unique_ptr<ImageMod> shape = cloneOf(mod.shapeCurve());
    levels->renderFloat(expected, nullptr);
    shape->renderFloat(expected, nullptr);
    ImageModAdvancedContrast contrast(1.0f + 0.15f * 0.6f, 90.0f, 1);
    contrast.renderFloat(expected, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_NEAR(image.data[i], expected.data[i], 0.02f) << i;
    EXPECT_FALSE(sameSamples(image, input));
}

TEST(ImageModAutoEnhance, AnalysisRendersTheAnalysisImageForTheModsAfterIt)
{
    ImageModAutoEnhance mod(1.0f, 0);
    FloatImage analysis = uniformImage(8, 4, 60.0f);
    analysis.data[0] = 10.0f;
    const FloatImage before(analysis);
    mod.analyzeFloat(analysis, nullptr);
    EXPECT_FALSE(sameSamples(analysis, before));
    ByteImage analysis8(8, 4, 3);
    for (size_t i = 0; i < analysis8.sampleCount(); ++i)
        analysis8.data[i] = uint8_t(before.data[i]);
    ImageModAutoEnhance mod8(1.0f, 0);
    mod8.analyze8(analysis8, nullptr);
    EXPECT_FLOAT_EQ(mod8.black, mod.black);
    EXPECT_FLOAT_EQ(mod8.lowHalf, mod.lowHalf);
    EXPECT_NE(analysis8.data[3], 60);
}

TEST(ImageModAutoEnhance, AllBlackAnalysis)
{
    ImageModAutoEnhance mod;
    FloatImage analysis = uniformImage(5, 5, 0.0f);
    mod.analyzeHistogramFloat(analysis);
    EXPECT_FLOAT_EQ(mod.black, 0.0f);
    EXPECT_FLOAT_EQ(mod.white, 0.0f);
    EXPECT_FLOAT_EQ(mod.lowQuarter, 1.0f);
    EXPECT_FLOAT_EQ(mod.lowHalf, 1.0f);
    EXPECT_FLOAT_EQ(mod.highQuarter, 0.0f);
    EXPECT_FLOAT_EQ(mod.aboveHalf, 0.0f);
}

TEST(ImageModAutoEnhance, FloatLumasOutsideTheBinsAreLeftOut)
{
    ImageModAutoEnhance mod;
    FloatImage analysis = uniformImage(4, 1, 300.0f);
    for (int k = 0; k < 3; ++k) {
        analysis.data[k] = 10.0f;     // counted
        analysis.data[3 + k] = 250.0f; // counted
    }
    mod.analyzeHistogramFloat(analysis);
    EXPECT_FLOAT_EQ(mod.white, 250 * 0.003921569f);
    EXPECT_FLOAT_EQ(mod.lowHalf + mod.aboveHalf, 1.0f);
    EXPECT_FLOAT_EQ(mod.lowHalf, 0.5f); // over the two counted pixels
}

TEST(ImageModAutoEnhance, BalancedImageKeepsTheCurvesNearTheDiagonal)
{
    ImageModAutoEnhance mod(1.0f, 0);
    ByteImage ramp(256, 1, 1);
    for (int i = 0; i < 256; ++i)
        ramp.data[i] = uint8_t(i);
    mod.analyze8(ramp, nullptr);
    EXPECT_FLOAT_EQ(mod.black, 0.0f);
    const Curve& shape = *tone::curveValue(mod.shapeCurve(), 1);
    expectPoint(shape, 2, 0.5f, 0.5f); // neither half holds more than 60 %
    EXPECT_NEAR(shape.point(1).x, 0.25f, 0.002f);
    EXPECT_NEAR(shape.point(3).x, 0.75f, 0.002f);
}

TEST(ImageModAutoEnhance, FreshObjectAndAmountZero)
{
    // Without an analysis both curves stay at the identity and no contrast is added.
    ImageModAutoEnhance fresh(0.75f, 0);
    FloatImage image = toFloat(randomByteImage(10, 10, 3, 2));
    const FloatImage input(image);
    fresh.renderFloat(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_NEAR(image.data[i], input.data[i], 0.01f);
    const Curve& levels = *tone::curveValue(fresh.levelsCurve(), 1);
    expectPoint(levels, 0, 0.0f, 0.0f);
    expectPoint(levels, 1, 1.0f, 1.0f);

    // "B+W" at Amount 0 still turns the image grey (root-mean-square luminance).
    ImageModAutoEnhance bw(0.0f, 1);
    FloatImage grey = toFloat(pixels8({{200, 100, 50}}));
    bw.renderFloat(grey, nullptr);
    FloatImage expected = toFloat(pixels8({{200, 100, 50}}));
    ImageModSaturation(0.0f, 2).renderFloat(expected, nullptr);
    EXPECT_TRUE(sameSamples(grey, expected));
}

TEST(ImageModAutoEnhance, BlackAndWhiteAndLaterMethodsContrastAroundTheMiddle)
{
    // The analysis sees 7 black and 3 white pixels: black 0 and white 1 keep the levels at
    // the identity; lowHalf 0.7 gives r = (0.7 - 0.6) x 2.5 = 0.25 and k = 0.15 r = 0.0375, so
    // at Amount 0.5 the contrast Amount is 1 + 3 k A = 1.05625 and its exponent
    // e = 1 / (2 - 1.05625) = 1.059603. Every pixel below has HSV value 0 or 1, which the
    // shape curve keeps. A level s then maps to 255 - ((255 - s) / 127.5)^e x 127.5 above
    // 127.5 and to (s / 127.5)^e x 127.5 below it.
    // "B+W" first takes the root-mean-square luma: (255, 0, 0) 255 sqrt(0.299) = 139.436
    // -> 140.111; (0, 0, 255) 255 sqrt(0.114) = 86.098 -> 84.106; (255, 100, 50)
    // sqrt(19442.475 + 5870 + 285) = 159.992 -> 161.643. A method index beyond "B+W" maps
    // each sample without the desaturation: 100 -> 98.562, 50 -> 47.287; 0 and 255 stay.
    const float in[5][3] = {{255, 0, 0}, {0, 0, 255}, {255, 100, 50}, {255, 255, 255}, {0, 0, 0}};
    const struct {
        int method;
        float out[5][3];
    } rows[] = {
        {1, {{140.111f, 140.111f, 140.111f}, {84.106f, 84.106f, 84.106f}, {161.643f, 161.643f, 161.643f},
             {255, 255, 255}, {0, 0, 0}}},
        {5, {{255, 0, 0}, {0, 0, 255}, {255, 98.562f, 47.287f}, {255, 255, 255}, {0, 0, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        ImageModAutoEnhance mod(0.5f, 0);
        tone::setChoiceIndex(mod, 1, row.method);
        FloatImage analysis = uniformImage(10, 1, 0.0f);
        for (int x = 7; x < 10; ++x)
            for (int k = 0; k < 3; ++k)
                analysis.pixelAt(x, 0)[k] = 255.0f;
        mod.analyzeFloat(analysis, nullptr);
        ASSERT_EQ(mod.black, 0.0f);
        ASSERT_EQ(mod.white, 1.0f);
        ASSERT_NEAR(mod.lowHalf, 0.7f, 1e-6f);
        FloatImage image(5, 1, 3);
        std::copy(&in[0][0], &in[0][0] + 15, image.data);
        mod.renderFloat(image, nullptr);
        for (int i = 0; i < 15; ++i)
            EXPECT_NEAR(image.data[i], row.out[i / 3][i % 3], 0.01f) << "pixel " << i / 3 << " sample " << i % 3;
    }
}

TEST(ImageModAutoEnhance, CloneStartsFromTheInitialRecord)
{
    ImageModAutoEnhance mod(0.3f, 1);
    FloatImage analysis = uniformImage(4, 4, 200.0f);
    mod.analyzeHistogramFloat(analysis);
    std::unique_ptr<ImageMod> copy = cloneOf(mod);
    auto* clone = dynamic_cast<ImageModAutoEnhance*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->black, 0.0f);
    EXPECT_EQ(clone->white, 1.0f);
    EXPECT_EQ(clone->lowHalf, 0.0f);
    EXPECT_TRUE(clone->equals(mod));
    EXPECT_EQ(tone::choiceIndex(*clone, 1), 1);
}

} // namespace

#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"

namespace {

// Through the pipeline: its analysis pre-pass measures a reduced copy before the real render.
TEST(ImageModAutoEnhance, ThePipelineMeasuresBeforeItRenders)
{
    FloatImage input = uniformImage(420, 300, 60.0f);
    for (int x = 0; x < 420; ++x) // a dark left half, a darker right half
        for (int y = 0; y < 300; ++y)
            for (int k = 0; k < 3; ++k)
                input.pixelAt(x, y)[k] = x < 210 ? 60.0f : 30.0f;
    ImageModAutoEnhance mod(1.0f, 0);
    EXPECT_TRUE(modListNeedsAnalysis([&] {
        GrowArray<ImageMod*> list;
        list.push(&mod);
        return list;
    }()));
    ProcessingPipeline pipeline(false);
    FloatImage output;
    GrowArray<ImageMod*> list;
    list.push(&mod);
    pipeline.renderLock.lock();
    pipeline.render(list, &input, &output);
    ASSERT_EQ(output.width, 420);

    // The same measurement made by hand on a small copy of the picture.
    ImageModAutoEnhance byHand(1.0f, 0);
    FloatImage analysis(200, 142, 3);
    for (int y = 0; y < analysis.height; ++y)
        for (int x = 0; x < analysis.width; ++x)
            for (int k = 0; k < 3; ++k)
                analysis.pixelAt(x, y)[k] = x < 100 ? 60.0f : 30.0f;
    byHand.analyzeHistogramFloat(analysis);
    FloatImage expected(input);
    byHand.renderFloat(expected, nullptr);
    // Away from the edge between the halves the reduced copy holds the same two levels.
    for (int x : {10, 100, 300, 410})
        EXPECT_NEAR(output.pixelAt(x, 150)[0], expected.pixelAt(x, 150)[0], 1.0f) << x;
    EXPECT_GT(output.pixelAt(10, 150)[0], 60.0f); // the dark picture was lifted
}

} // namespace
