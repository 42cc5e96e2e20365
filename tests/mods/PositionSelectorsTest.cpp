// The gradient and spot masks: positions from the parameters, the image or the render
// geometry, region origins, and point lists that a filter file shortened.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "tests/support/PixelPoints.h"

namespace {

ImageModVariableDataPixel* points(ImageMod& mod, int entry)
{
    return mod.parameterAt(entry)->asPixel();
}

void setPoints(ImageMod& mod, int entry, std::initializer_list<std::pair<float, float>> list)
{
    testsupport::setPixelPoints(points(mod, entry), list);
}

} // namespace

TEST(GradientSelector, DefaultsOnAHundredSquare)
{
    ImageModGradientSelector mask;
    EXPECT_STREQ(mask.name.c_str(), "Gradient Mask");
    FloatImage im(100, 100, 3);
    mask.prepareMask(im, nullptr);
    EXPECT_NEAR(mask.maskValueFloat(im, 50, 80), 0.0f, 1e-6f);
    EXPECT_NEAR(mask.maskValueFloat(im, 50, 20), 1.0f, 1e-6f);
    EXPECT_NEAR(mask.maskValueFloat(im, 0, 50), 0.5f, 1e-5f);
    ByteImage b(100, 100, 3);
    mask.prepareMask(b, nullptr);
    EXPECT_NEAR(mask.maskValue8(b, 0, 50), 0.5f, 1e-5f);
    for (int y = 81; y < 100; y += 3)
        EXPECT_EQ(mask.maskValueFloat(im, 37, y), 0.0f) << y;
    EXPECT_EQ(mask.maskValueFloat(im, 5, 0), 1.0f);
}

TEST(GradientSelector, FalloffBendsTheRamp)
{
    ImageModGradientSelector mask;
    mask.parameterAt(2)->asFloat()->value = 0.25f;
    FloatImage im(100, 100, 3);
    mask.prepareMask(im, nullptr);
    // Linear position 0.5 becomes 1 - (0.5 / 0.75)^2 x 0.75.
    EXPECT_NEAR(mask.maskValueFloat(im, 0, 50), 1.0f - (0.5f / 0.75f) * (0.5f / 0.75f) * 0.75f, 1e-5f);
}

TEST(GradientSelector, CoincidentPointsGiveMinAmount)
{
    ImageModGradientSelector mask;
    mask.parameterAt(0)->asFloat()->value = 0.3f;
    setPoints(mask, 3, {{0.4f, 0.4f}, {0.4f, 0.4f}});
    FloatImage im(20, 20, 3);
    mask.prepareMask(im, nullptr);
    for (int y = 0; y < 20; y += 4)
        for (int x = 0; x < 20; x += 4)
            EXPECT_FLOAT_EQ(mask.maskValueFloat(im, x, y), 0.3f);
}

TEST(GradientSelector, ShortenedPointListsStayInBounds)
{
    // A filter file may leave one point or none; the missing ones take their defaults.
    ImageModGradientSelector one;
    setPoints(one, 3, {{0.5f, 1.0f}});
    FloatImage im(100, 100, 3);
    one.prepareMask(im, nullptr);
    EXPECT_NEAR(one.maskValueFloat(im, 50, 100), 0.0f, 1e-6f);
    EXPECT_NEAR(one.maskValueFloat(im, 50, 20), 1.0f, 1e-6f);
    ImageModGradientSelector none;
    setPoints(none, 3, {});
    none.prepareMask(im, nullptr);
    EXPECT_NEAR(none.maskValueFloat(im, 0, 50), 0.5f, 1e-5f);
}

TEST(GradientSelector, GeometryGivesTheWholePictureAndRegionOrigin)
{
    ImageModGradientSelector mask;
    // A picture 400 x 300 at full resolution, shown at half size, cropped 20 px left and
    // 10 px top at output scale; the rendered region starts at (30, 40) of the output.
    RenderGeometry full;
    full.outputWidth = 170;
    full.outputHeight = 135;
    full.cropLeft = 20;
    full.cropRight = 10;
    full.cropTop = 10;
    full.cropBottom = 5;
    full.scale = 2.0f;
    RenderGeometry region = full;
    region.regionX = 30;
    region.regionY = 40;
    ApplyContext cf, cr;
    cf.geometry = &full;
    cr.geometry = &region;
    FloatImage whole(170, 135, 3), part(60, 50, 3);
    ImageModGradientSelector other;
    mask.prepareMask(whole, &cf);
    other.prepareMask(part, &cr);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 60; x += 7)
            EXPECT_NEAR(other.maskValueFloat(part, x, y), mask.maskValueFloat(whole, x + 30, y + 40), 1e-5f);
    // P0 = (0.5 x 400 / 2 - 20, 0.8 x 300 / 2 - 10) = (80, 110): the ramp starts there.
    EXPECT_NEAR(mask.maskValueFloat(whole, 80, 110), 0.0f, 1e-5f);
    EXPECT_NEAR(mask.maskValueFloat(whole, 80, 20), 1.0f, 1e-5f);
}

TEST(SpotSelector, DefaultsOnAHundredSquare)
{
    ImageModSpotSelector mask;
    EXPECT_STREQ(mask.name.c_str(), "Spot Mask 2");
    EXPECT_STREQ(mask.label().c_str(), "Spot Mask");
    struct Case {
        int x, y;
        float normal;
    } cases[] = {{50, 50, 1.0f}, {75, 50, 0.5f}, {50, 25, 0.5f}, {100, 50, 0.0f}, {0, 0, 0.0f}};
    FloatImage im(100, 100, 3);
    for (int method : {0, 1}) {
        mask.parameterAt(3)->asChoice()->selectedIndex = method;
        mask.prepareMask(im, nullptr);
        for (const Case& c : cases) {
            const float expected = method ? 1.0f - c.normal : c.normal;
            EXPECT_NEAR(mask.maskValueFloat(im, c.x, c.y), expected, 1e-5f) << c.x << "," << c.y << " " << method;
        }
    }
}

TEST(SpotSelector, RegionOriginShiftsTheSpot)
{
    RenderGeometry full;
    full.outputWidth = 200;
    full.outputHeight = 100;
    RenderGeometry region = full;
    region.regionX = 80;
    region.regionY = 30;
    ApplyContext cf, cr;
    cf.geometry = &full;
    cr.geometry = &region;
    ImageModSpotSelector a, b;
    FloatImage whole(200, 100, 3), part(40, 40, 3);
    a.prepareMask(whole, &cf);
    b.prepareMask(part, &cr);
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            EXPECT_FLOAT_EQ(b.maskValueFloat(part, x, y), a.maskValueFloat(whole, x + 80, y + 30));
    EXPECT_NEAR(a.maskValueFloat(whole, 100, 50), 1.0f, 1e-6f);
}

TEST(SpotSelector, DraggingTheCentreCarriesTheRim)
{
    ImageModSpotSelector mask;
    setPoints(mask, 2, {{0.6f, 0.5f}, {0.25f, 0.5f}});
    mask.parameterChanged(2);
    EXPECT_NEAR(points(mask, 2)->points[1].x, 0.35f, 1e-6f);
    EXPECT_NEAR(points(mask, 2)->points[1].y, 0.5f, 1e-6f);
    // Moving the rim alone leaves the centre.
    setPoints(mask, 2, {{0.6f, 0.5f}, {0.7f, 0.5f}});
    mask.parameterChanged(2);
    EXPECT_FLOAT_EQ(points(mask, 2)->points[0].x, 0.6f);
    EXPECT_FLOAT_EQ(points(mask, 2)->points[1].x, 0.7f);
    // A list shortened to one point is left as it is, and the mask reads its rim default.
    setPoints(mask, 2, {{0.5f, 0.5f}});
    mask.parameterChanged(2);
    EXPECT_EQ(points(mask, 2)->points.count, 1);
    FloatImage im(100, 100, 3);
    mask.prepareMask(im, nullptr);
    EXPECT_NEAR(mask.maskValueFloat(im, 75, 50), 0.5f, 1e-5f);
}

TEST(SpotSelectorLegacy, UnplacedCentreSitsInsideTheBorder)
{
    ImageModSpotSelectorLegacy mask;
    EXPECT_STREQ(mask.name.c_str(), "Spot Mask");
    FloatImage im(101, 60, 3);
    mask.prepareMask(im, nullptr);
    EXPECT_FLOAT_EQ(mask.centerX, 50.0f);
    EXPECT_FLOAT_EQ(mask.centerY, 30.0f);
    EXPECT_NEAR(mask.maskValueFloat(im, 50, 30), 1.0f, 1e-6f);

    RenderGeometry g;
    g.outputWidth = 300;
    g.outputHeight = 200;
    g.borderInsets.left = 20;
    g.borderInsets.right = 40;
    g.borderInsets.top = 10;
    g.borderInsets.bottom = 30;
    g.regionX = 5;
    ApplyContext c;
    c.geometry = &g;
    mask.prepareMask(im, &c);
    EXPECT_FLOAT_EQ(mask.centerX, 120.0f * 1.0f + 20.0f - 5.0f);
    EXPECT_FLOAT_EQ(mask.centerY, 80.0f + 10.0f);
}

TEST(SpotSelectorLegacy, RadiusInFullResolutionPixels)
{
    ImageModSpotSelectorLegacy mask(100.0f, 40.0f, 0.0f, 0);
    setPoints(mask, 3, {{100.0f, 60.0f}});
    FloatImage im(100, 100, 3);
    im.scale = 2.0f; // a half-size preview: centre (50, 30), radius 20
    mask.prepareMask(im, nullptr);
    EXPECT_NEAR(mask.maskValueFloat(im, 50, 30), 1.0f, 1e-6f);
    EXPECT_NEAR(mask.maskValueFloat(im, 60, 30), 0.5f, 1e-5f); // sharpness 0: linear
    EXPECT_NEAR(mask.maskValueFloat(im, 70, 30), 0.0f, 1e-6f);
}

TEST(PositionSelectors, ValuesOutsideTheEntryLimitsStayInRange)
{
    // A filter file may store anything; the masks still answer strengths in 0..1.
    const float wild[] = {-3.0f, 7.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
    FloatImage im(30, 20, 3);
    for (float v : wild) {
        ImageModSpotSelector spot;
        spot.parameterAt(0)->asFloat()->value = v;
        spot.parameterAt(1)->asFloat()->value = v;
        ImageModSpotSelectorLegacy legacy;
        legacy.parameterAt(0)->asFloat()->value = v;
        legacy.parameterAt(1)->asFloat()->value = v;
        legacy.parameterAt(2)->asFloat()->value = v;
        ImageModGradientSelector gradient;
        for (int i = 0; i < 3; ++i)
            gradient.parameterAt(i)->asFloat()->value = v;
        ImageModSelector* masks[] = {&spot, &legacy, &gradient};
        for (ImageModSelector* m : masks) {
            m->prepareMask(im, nullptr);
            for (int y = 0; y < 20; y += 3)
                for (int x = 0; x < 30; x += 3) {
                    const float s = m->maskValueFloat(im, x, y);
                    ASSERT_TRUE(s >= 0.0f && s <= 1.0f) << m->name.c_str() << " " << v << " at " << x << "," << y;
                }
        }
    }
}

// The spot's fall-off a row at a time against spotMaskValueWith at every pixel of the row, bit
// for bit: centres inside, outside and between pixels, rows through the centre and far from it,
// sharp, soft and hardest fall-offs, inverted or not.
TEST(SpotSelector, RowsOfTheFallOffAreEachPixelsValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float centreX, factor, amount;
    } spots[] = {{50.0f, 0.5f / 40.0f, 1.0f}, {-30.25f, 0.5f / 900.0f, 0.7f}, {130.5f, 0.5f / 3.0f, 1.0f},
                 {0.0f, 0.5f / 1e-4f, 0.25f}, {64.0f, 0.0f, 1.0f}, {10.0f, inf, 1.0f}};
    constexpr int kWidth = 131;
    std::vector<float> row(kWidth), scratch(kWidth);
    for (const float sharpness : {0.0f, 0.5f, 0.97f, 1.0f, 0.25f}) {
        const float exponent = spotExponent(sharpness);
        const exactpow::FixedPowf power(exponent);
        for (const auto& spot : spots)
            for (const float dy : {0.0f, -0.5f, 3.0f, 39.0f, 40.0f, -400.0f, 1e6f})
                for (const bool inverted : {false, true}) {
                    spotMaskRow(spot.centreX, dy, kWidth, spot.factor, spot.amount, power, inverted, row.data(),
                                scratch.data());
                    for (int x = 0; x < kWidth; ++x) {
                        const float expected =
                            spotMaskValueWith(float(x) - spot.centreX, dy, spot.factor, spot.amount, exponent, inverted);
                        uint32_t a, b;
                        std::memcpy(&a, &row[size_t(x)], 4);
                        std::memcpy(&b, &expected, 4);
                        ASSERT_EQ(a, b) << "x " << x << " dy " << dy << " centre " << spot.centreX << " sharpness "
                                        << sharpness << (inverted ? " inverted" : "");
                    }
                }
    }
}

// Rows pair up about a centre on a row or halfway between two, inside the image only.
TEST(SpotSelector, MirrorRowsOfACentreOnTheRowsGrid)
{
    const struct {
        float centreY;
        int height, mirror;
    } cases[] = {{2000.0f, 4000, 4000}, {17.5f, 40, 35}, {0.5f, 40, 1},       {39.5f, 40, 79},
                 {13.25f, 40, -1},      {0.0f, 40, -1},  {40.0f, 40, -1},     {-3.0f, 40, -1},
                 {std::nanf(""), 40, -1}, {std::numeric_limits<float>::infinity(), 40, -1}, {3.0f, (1 << 22) + 1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(spotMirrorRows(c.centreY, c.height), c.mirror) << c.centreY << " of " << c.height;
}

// A centre on a pixel or halfway between two lets a row's left side take the right side's
// values: each pixel's own value all the same, with the pair past the row's end, a centre a
// quarter off a pixel, one on the first pixel or the last, and a row of a photo's width.
TEST(SpotSelector, RowsMirroredAboutTheCentreAreEachPixelsValue)
{
    const struct {
        int width;
        float centreX;
    } rows[] = {{131, 100.0f}, {131, 65.5f}, {131, 20.5f}, {131, 20.25f}, {131, 0.5f}, {131, 1.0f},
                {131, 130.0f}, {131, 129.5f}, {6000, 3000.0f}, {6000, 4500.5f}, {5, 2.0f}, {2, 0.5f}};
    for (const float sharpness : {0.0f, 0.5f, 0.97f}) {
        const float exponent = spotExponent(sharpness);
        const exactpow::FixedPowf power(exponent);
        for (const auto& r : rows)
            for (const float factor : {0.5f / 40.0f, 0.5f / 1500.0f})
                for (const float dy : {0.0f, 7.0f, -30.5f}) {
                    std::vector<float> row(size_t(r.width)), scratch(size_t(r.width));
                    spotMaskRow(r.centreX, dy, r.width, factor, 0.8f, power, false, row.data(), scratch.data());
                    for (int x = 0; x < r.width; ++x) {
                        const float expected = spotMaskValueWith(float(x) - r.centreX, dy, factor, 0.8f, exponent, false);
                        uint32_t a, b;
                        std::memcpy(&a, &row[size_t(x)], 4);
                        std::memcpy(&b, &expected, 4);
                        ASSERT_EQ(a, b) << "x " << x << " of " << r.width << ", centre " << r.centreX << ", dy " << dy
                                        << ", sharpness " << sharpness;
                    }
                }
    }
}
