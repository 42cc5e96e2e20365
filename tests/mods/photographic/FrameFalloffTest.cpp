// The frame, centre and S-curve shared by Vignette and Circular Blur.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/photographic/FrameFalloff.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModConstrainSize.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using tonetest::bitsOf;

ModParameter centreAt(float x, float y)
{
    ModParameter p("Center", true);
    p.value = new ImageModVariableDataPixel(x, y, true, true);
    return p;
}

TEST(FrameFalloff, ExponentAndWeight)
{
    EXPECT_FLOAT_EQ(falloffExponent(50), std::pow(2.0f, 1.68f));
    EXPECT_EQ(falloffExponent(0), 1.0f);
    EXPECT_EQ(falloffExponent(100), std::numeric_limits<float>::infinity());
    // Outside the entry's limits, or not a number.
    EXPECT_EQ(falloffExponent(250), std::numeric_limits<float>::infinity());
    EXPECT_EQ(falloffExponent(-3), 1.0f);
    EXPECT_EQ(falloffExponent(std::nanf("")), 1.0f);

    // Exponent 1 is a linear ramp of t x 1.05 up to 1.
    EXPECT_FLOAT_EQ(falloffWeight(0.2f, 1.0f), 0.21f);
    EXPECT_EQ(falloffWeight(1.0f, 1.0f), 1.0f);
    EXPECT_EQ(falloffWeight(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(falloffWeight(std::nanf(""), 1.0f), 0.0f);
    // An infinite exponent is a step where t x 1.05 passes 0.5.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(falloffWeight(0.47f, inf), 0.0f);
    EXPECT_EQ(falloffWeight(0.48f, inf), 1.0f);
    // Reach 0: the centre 0, everything else full strength.
    EXPECT_EQ(distanceRatio(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(distanceRatio(3.0f, 0.0f), inf);
}

// The row form gives each weight's bits: ratios of a whole row of distances and every kind of
// awkward one, for the exponents of the Falloff entry's range (100 is infinite).
TEST(FrameFalloff, RowOfWeightsIsEachWeightBitForBit)
{
    std::vector<float> t;
    for (int i = 0; i <= 5000; ++i)
        t.push_back(float(i) / 3000.0f);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float v : {-0.0f, -1.0f, 1e-45f, 1e-38f, 0.47619048f, 0.47619045f, 0.95238096f, 0.9523809f, 1.0f, inf,
                          -inf, std::nanf(""), 3e38f})
        t.push_back(v);
    const int n = int(t.size());
    std::vector<float> out(t.size()), scratch(2 * t.size());
    for (const float falloff : {0.0f, 12.5f, 30.0f, 50.0f, 70.0f, 99.0f, 99.99f, 100.0f}) {
        const float k = falloffExponent(falloff);
        const exactpow::FixedPowf power(k);
        falloffWeights(t.data(), out.data(), n, power, scratch.data());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(bitsOf(out[size_t(i)]), bitsOf(falloffWeight(t[size_t(i)], k))) << "falloff " << falloff << " t " << t[size_t(i)];
    }
}

struct FrameCase {
    const char* what;
    int outW, outH;
    PixelInsets band;
    int regionX, regionY;
    int64_t frameW, frameH, cx, cy;
};

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, FrameIsTheOutputLessItsBand)
{
    const FrameCase& c = GetParam();
    RenderGeometry g;
    g.outputWidth = c.outW;
    g.outputHeight = c.outH;
    g.borderInsets = c.band;
    g.regionX = c.regionX;
    g.regionY = c.regionY;
    ApplyContext context;
    context.geometry = &g;
    const FalloffFrame f = falloffFrame(30, 20, 1.0f, &context, nullptr);
    EXPECT_EQ(f.width, c.frameW);
    EXPECT_EQ(f.height, c.frameH);
    EXPECT_EQ(f.centreX, c.cx);
    EXPECT_EQ(f.centreY, c.cy);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameTest,
    ::testing::Values(FrameCase{"whole", 30, 20, {0, 0, 0, 0}, 0, 0, 30, 20, 15, 10},
                      FrameCase{"band", 40, 30, {3, 7, 2, 8}, 0, 0, 30, 20, 18, 12},
                      FrameCase{"region", 40, 30, {3, 7, 2, 8}, 25, 4, 30, 20, -7, 8},
                      // An odd frame: the centre is rounded in the whole output, so a region
                      // beyond the middle finds it on the same pixel (15 - 20, not trunc(-4.5)).
                      FrameCase{"odd frame region", 31, 21, {0, 0, 0, 0}, 20, 12, 31, 21, -5, -2}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(FrameFalloff, WithoutGeometryTheImageIsTheFrame)
{
    FalloffFrame f = falloffFrame(31, 20, 1.0f, nullptr, nullptr);
    EXPECT_EQ(f.width, 31);
    EXPECT_EQ(f.centreX, 15);
    EXPECT_EQ(f.centreY, 10);
    // A placed point in full-resolution pixels of a half-size image.
    const ModParameter centre = centreAt(9.0f, 31.0f);
    f = falloffFrame(31, 20, 2.0f, nullptr, &centre);
    EXPECT_EQ(f.centreX, 4);
    EXPECT_EQ(f.centreY, 15);
    ApplyContext noGeometry;
    f = falloffFrame(31, 20, 1.0f, &noGeometry, &centre);
    EXPECT_EQ(f.centreX, 9);
}

TEST(FrameFalloff, UnplacedAndUnusablePointsUseTheFrameCentre)
{
    for (const auto& xy : std::vector<std::pair<float, float>>{{-1.0f, -1.0f},
                                                               {-1.0f, 5.0f},
                                                               {std::nanf(""), 5.0f},
                                                               {4.0f, std::numeric_limits<float>::infinity()}}) {
        const ModParameter centre = centreAt(xy.first, xy.second);
        const FalloffFrame f = falloffFrame(30, 20, 1.0f, nullptr, &centre);
        EXPECT_EQ(f.centreX, 15) << xy.first << "," << xy.second;
        EXPECT_EQ(f.centreY, 10);
    }
    ModParameter empty("Center", true);
    empty.value = new ImageModVariableDataPixel(3.0f, 3.0f, true, true);
    empty.asPixel()->points.clear();
    EXPECT_EQ(falloffFrame(30, 20, 1.0f, nullptr, &empty).centreX, 15);
    ModParameter other("Center", true);
    other.setFloat(3.0f, 0.0f, 5.0f, true, true);
    EXPECT_EQ(falloffFrame(30, 20, 1.0f, nullptr, &other).centreX, 15);
    // Far outside the picture: kept far away, as a number.
    const ModParameter far = centreAt(1e30f, -1e30f);
    const FalloffFrame f = falloffFrame(30, 20, 1.0f, nullptr, &far);
    EXPECT_GT(f.centreX, 1000000000);
    EXPECT_LT(f.centreY, -1000000000);
}

// A photo 600 x 400 with a marker at full-resolution (262, 170): the placed centre lands on
// the marker at full size and in a half-size preview, with a crop, with a border and a
// Maximum Size, and in a region of the output.
struct PlacedCase {
    const char* what;
    float sourceScale;
    bool crop, border, size;
};

class PlacedCentreTest : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(PlacedCentreTest, PlacedCentreIsTheMarkedPhotoPixel)
{
    const PlacedCase& c = GetParam();
    const int w = int(600 / c.sourceScale), h = int(400 / c.sourceScale);
    FloatImage source(w, h, 3);
    source.fill(0, 0, 0, 255);
    source.scale = c.sourceScale;
    source.pixelAt(int(262 / c.sourceScale), int(170 / c.sourceScale))[0] = 255;
    std::vector<std::unique_ptr<ImageMod>> owned;
    GrowArray<ImageMod*> list;
    if (c.crop) {
        auto* crop = new ImageModCrop();
        crop->parameterAt(1)->asFloat()->value = 0.25f;
        crop->parameterAt(3)->asFloat()->value = 0.2f;
        owned.emplace_back(crop);
    }
    if (c.border)
        owned.emplace_back(new ImageModBorderPlain(true));
    if (c.size) {
        auto* size = new ImageModConstrainSize(2);
        size->parameterAt(0)->asFloat()->value = 250;
        size->parameterAt(1)->asFloat()->value = 250;
        owned.emplace_back(size);
    }
    for (auto& m : owned)
        list.push(m.get());
    FloatImage target;
    RenderGeometry g;
    source.applyGeometryMods(target, list, 0, 0, false, &g);
    // The brightest output pixel is where the marker went.
    int mx = -1, my = -1;
    float best = 0;
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            if (target.pixelAt(x, y)[0] > best) {
                best = target.pixelAt(x, y)[0];
                mx = x;
                my = y;
            }
    ASSERT_GT(best, 0.0f);
    const ModParameter centre = centreAt(262, 170);
    ApplyContext context;
    context.geometry = &g;
    const FalloffFrame f = falloffFrame(target.width, target.height, target.scale, &context, &centre);
    EXPECT_NEAR(double(f.centreX), mx, 1.0);
    EXPECT_NEAR(double(f.centreY), my, 1.0);

    RenderGeometry region = g;
    region.regionX = 17;
    region.regionY = 9;
    context.geometry = &region;
    const FalloffFrame r = falloffFrame(40, 40, target.scale, &context, &centre);
    EXPECT_EQ(r.centreX, f.centreX - 17);
    EXPECT_EQ(r.centreY, f.centreY - 9);
}

INSTANTIATE_TEST_SUITE_P(Table, PlacedCentreTest,
                         ::testing::Values(PlacedCase{"full", 1, false, false, false},
                                           PlacedCase{"preview", 2, false, false, false},
                                           PlacedCase{"crop", 1, true, false, false},
                                           PlacedCase{"crop_preview", 2, true, false, false},
                                           PlacedCase{"border_and_size", 1, true, true, true},
                                           PlacedCase{"border_and_size_preview", 2, true, true, true}),
                         [](const ::testing::TestParamInfo<PlacedCase>& info) { return std::string(info.param.what); });

} // namespace
