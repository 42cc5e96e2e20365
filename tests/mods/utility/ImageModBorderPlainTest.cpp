/*
 * Checks a border that adds a coloured band around a photo, from its entries through its
 * measurements to the painted pixels. The thickness is a percentage of the photo's shorter side,
 * and the band is computed either from the photo or back from an output that already includes it.
 * The geometry step reserves the band and records the layout in RenderGeometry; rendering then
 * paints the band and covers rounded window corners. The same layout places a tile within the
 * whole output, so tiles and a full render have to agree exactly.
 */
#include "mods/utility/ImageModBorderPlain.h"

#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

void setThickness(ImageModBorderPlain& mod, float t)
{
    mod.parameterAt(0)->asFloat()->value = t;
}

// The constructor's flag picks the variant, which decides the name, the label and the fate of the
// rounding argument: the rounded variant starts at 0 and shows the entry, the straight one stores
// the 30 and hides it.
TEST(ImageModBorderPlain, TheTwoVariants)
{
    ImageModBorderPlain roundedBorder(true, ColorRGBA(1, 2, 3, 4), 7, 30);
    EXPECT_EQ(roundedBorder.name, GrowString("Custom Rounded"));
    EXPECT_EQ(roundedBorder.label(), GrowString("Basic Border"));
    ASSERT_EQ(roundedBorder.parameterCount(), 3);
    EXPECT_EQ(roundedBorder.parameterAt(0)->name, GrowString("Thickness"));
    EXPECT_EQ(floatParameterValue(*roundedBorder.parameterAt(0)), 7.0f);
    EXPECT_EQ(roundedBorder.parameterAt(1)->name, GrowString("Rounding"));
    EXPECT_EQ(floatParameterValue(*roundedBorder.parameterAt(1)), 0.0f); // whatever the argument
    EXPECT_TRUE(roundedBorder.parameterAt(1)->visible);
    EXPECT_TRUE(roundedBorder.parameterAt(2)->asColor()->color == ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(roundedBorder.parameterAt(0)->asFloat()->maximum, 100.0f);
    EXPECT_TRUE(roundedBorder.parameterAt(0)->asFloat()->clampMaximum);

    ImageModBorderPlain straight(false, ColorRGBA(255, 255, 255, 255), 5, 30);
    EXPECT_EQ(straight.name, GrowString("Custom Straight"));
    EXPECT_EQ(straight.label(), GrowString("Custom Straight"));
    EXPECT_FALSE(straight.parameterAt(1)->visible);
    EXPECT_EQ(floatParameterValue(*straight.parameterAt(1)), 30.0f);
    EXPECT_TRUE(straight.hasRoleTag(RoleBorder));
    EXPECT_EQ(straight.kind(), KindBorder);
    EXPECT_EQ(straight.stage(), StageOutput);
    EXPECT_FALSE(straight.hasHoverPreview());

    // A new instance is already a full copy, variant and values included.
    std::unique_ptr<ImageMod> made(straight.createInstance());
    auto* copy = dynamic_cast<ImageModBorderPlain*>(made.get());
    // Stops here if the cast failed, since the lines below dereference copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->rounded);
    EXPECT_EQ(copy->name, GrowString("Custom Straight"));
    EXPECT_EQ(floatParameterValue(*copy->parameterAt(1)), 30.0f);
    EXPECT_TRUE(copy->equals(straight));
}

struct BandCase {
    float thickness;
    int w, h;
    // False means w x h is the photo, true means it is the finished output with the band on both
    // sides.
    bool fromOutput;
    int band;
};

class BandWidthTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandWidthTest, Band)
{
    const BandCase& c = GetParam();
    ImageModBorderPlain mod;
    setThickness(mod, c.thickness);
    EXPECT_EQ(mod.bandWidth(c.w, c.h, c.fromOutput), c.band);
}

// From a photo the band is a share of the shorter side: 5 % of 2000 is 100. From an output the
// photo has to be recovered first: at 100 % the output is three times the photo, so 600 - 600 / 3
// = 400, halved to 200. A thickness of 0 gives no band, while a positive one keeps at least one
// pixel, even for the empty and negative sizes in the last rows.
INSTANTIATE_TEST_SUITE_P(Table, BandWidthTest,
                         ::testing::Values(BandCase{5, 3000, 2000, false, 100},
                                           // 2200 - 2200 / 1.1 = 200, halved
                                           BandCase{5, 3200, 2200, true, 100}, BandCase{5, 2200, 3200, true, 100},
                                           BandCase{0, 3000, 2000, false, 0}, BandCase{0, 3200, 2200, true, 0},
                                           // Less than a pixel still gives one.
                                           BandCase{0.01f, 300, 200, false, 1}, BandCase{0.01f, 300, 200, true, 1},
                                           BandCase{100, 300, 200, false, 200}, BandCase{100, 900, 600, true, 200},
                                           // Filter-file values: clamped the way the entry is.
                                           BandCase{1e30f, 300, 200, false, 200}, BandCase{NAN, 300, 200, false, 0},
                                           BandCase{-5, 300, 200, true, 0}, BandCase{5, 0, 0, false, 1},
                                           BandCase{5, -7, 100, true, 1}));

TEST(ImageModBorderPlain, GeometryOfAFivePercentBorder)
{
    ImageModBorderPlain mod;
    float w = 0, h = 0;
    mod.outputSize(3000, 2000, nullptr, 0, &w, &h);
    EXPECT_EQ(w, 3200.0f);
    EXPECT_EQ(h, 2200.0f);
    // With the photo's height taken as 1, the band is 0.05 a side: (1.5 + 0.1) / (1 + 0.1) = 1600
    // / 1100. The window inside keeps the photo's own ratio.
    EXPECT_FLOAT_EQ(mod.frameAspect(1.5f), 1600.0f / 1100.0f);
    EXPECT_FLOAT_EQ(mod.windowAspect(1.5f), 1.5f);

    // The geometry step, a tenth of the size: band 10, output 320 x 220.
    FloatImage src(300, 200, 3);
    src.fill(40, 80, 120, 255);
    GrowArray<ImageMod*> list;
    list.push(&mod);
    FloatImage target;
    RenderGeometry g;
    // Fills g with the layout that is handed to renderFloat through the context, so this has to
    // run before the painting.
    src.applyGeometryMods(target, list, 0, 0, false, &g);
    ASSERT_EQ(target.width, 320);
    ASSERT_EQ(target.height, 220);
    EXPECT_EQ(g.borderInsets.left, 10);
    EXPECT_EQ(g.borderInsets.bottom, 10);
    EXPECT_EQ(target.pixelAt(9, 100)[0], 0.0f);   // the band, black until painted
    EXPECT_EQ(target.pixelAt(10, 100)[0], 40.0f); // the photo
    ApplyContext context;
    context.geometry = &g;
    mod.renderFloat(target, &context);
    EXPECT_EQ(target.pixelAt(9, 100)[0], 255.0f);
    // The photo occupies columns 10 to 309 and rows 10 to 209, so 310 and 210 are the first column
    // and row of the far bands, and (309, 209) is the photo's last pixel.
    EXPECT_EQ(target.pixelAt(310, 100)[1], 255.0f);
    EXPECT_EQ(target.pixelAt(309, 209)[2], 120.0f);
    EXPECT_EQ(target.pixelAt(160, 210)[2], 255.0f);
    EXPECT_EQ(target.pixelAt(10, 10)[0], 40.0f); // sharp corners without rounding
}

TEST(ImageModBorderPlain, StraightenedAndCroppedPhotoGetsTheBandOfItsShorterSide)
{
    ImageModBorderPlain mod;
    CropFractions crop{0.25f, 0.25f, 0, 0};
    float w = 0, h = 0;
    mod.outputSize(4000, 2000, &crop, 0, &w, &h);
    EXPECT_EQ(w, 2200.0f); // a 2000 x 2000 photo, band 100
    EXPECT_EQ(h, 2200.0f);
    mod.outputSize(3000, 2000, nullptr, 3.0f, &w, &h);
    // Straightening shrinks the photo by s in both directions. The expected band repeats two
    // truncations, first of the height to whole pixels and then of the 5 % share; leaving one out
    // could shift the result.
    const float s = straightenScale(3000, 2000, 3.0f);
    const float pw = 3000 * (1 / s), ph = 2000 * (1 / s);
    const float band = float(int(float(int(ph)) * 0.05f));
    EXPECT_FLOAT_EQ(w, pw + 2 * band);
    EXPECT_FLOAT_EQ(h, ph + 2 * band);
}

TEST(ImageModBorderPlain, ThicknessZeroPaintsNothing)
{
    ImageModBorderPlain mod;
    setThickness(mod, 0);
    ByteImage image(30, 20, 4);
    image.fill(9, 9, 9, 9);
    mod.render8(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_EQ(image.data[i], 9);
    // With a rounding but no band, the photo's own corners are rounded.
    mod.parameterAt(1)->asFloat()->value = 50; // radius int(20 x 50 x 0.005) = 5
    mod.render8(image, nullptr);
    // The arc's centre lies at (4, 4), so (0, 0) is 5.7 away, beyond the radius, and is covered,
    // while (2, 2) at 2.8 keeps the photo. (15, 0) lies outside the corner squares.
    EXPECT_EQ(image.pixelAt(0, 0)[0], 255);
    EXPECT_EQ(image.pixelAt(29, 19)[3], 255);
    EXPECT_EQ(image.pixelAt(2, 2)[0], 9);
    EXPECT_EQ(image.pixelAt(15, 0)[0], 9);
}

// The rounded variant at 100 % gives a radius of half the window's shorter side; the
// straight one rounds too when a file gives it a rounding.
TEST(ImageModBorderPlain, RoundingRoundsTheInnerCorners)
{
    for (const bool roundedVariant : {true, false}) {
        SCOPED_TRACE(roundedVariant ? "rounded" : "straight");
        ImageModBorderPlain mod(roundedVariant, ColorRGBA(255, 255, 255, 255), 5, 0);
        // Set after construction, because the rounded variant ignores the constructor's rounding.
        mod.parameterAt(1)->asFloat()->value = 100;
        // 220 x 220: band 10, window 200, radius 100.
        FloatImage image(220, 220, 3);
        image.fill(0, 0, 0, 255);
        mod.renderFloat(image, nullptr);
        // Distances are measured from (109, 109), which is 10 + 100 - 1: (35, 35) is 74 x 1.414 =
        // 104.7 away. On black, a cover of 1/8 gives 255 / 8 = 31.875.
        EXPECT_EQ(image.pixelAt(10, 10)[0], 255.0f);   // the window's corner is covered
        EXPECT_EQ(image.pixelAt(35, 35)[0], 255.0f);   // still outside the arc (dist 104.7)
        EXPECT_EQ(image.pixelAt(40, 40)[0], 0.0f);     // inside it (dist 97.6)
        EXPECT_EQ(image.pixelAt(109, 109)[0], 0.0f);   // the arc's centre
        EXPECT_EQ(image.pixelAt(109, 10)[0], 31.875f); // dist 99: the soft edge, cover 1/8
        EXPECT_EQ(image.pixelAt(109, 11)[0], 0.0f);    // dist 98: cover 0
        EXPECT_EQ(image.pixelAt(209, 209)[0], 255.0f); // every corner
        EXPECT_EQ(image.pixelAt(110, 110)[0], 0.0f);
    }
    ImageModBorderPlain sharp(false, ColorRGBA(255, 255, 255, 255), 5, 0);
    FloatImage image(220, 220, 3);
    image.fill(0, 0, 0, 255);
    sharp.renderFloat(image, nullptr);
    EXPECT_EQ(image.pixelAt(10, 10)[0], 0.0f);
}

// A zoomed viewer renders parts of the whole output: each part equals the same part of
// the whole render, band and corners alike, 8-bit and float.
template <typename Image>
void expectRegionsMatch()
{
    ImageModBorderPlain mod(true, ColorRGBA(250, 20, 120, 200), 8, 0);
    mod.parameterAt(1)->asFloat()->value = 60;
    const int W = 97, H = 71;
    Image whole(W, H, 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Values vary with position so that a tile painted or copied at a wrong offset fails
            // the comparison.
            auto* p = whole.pixelAt(x, y);
            p[0] = x;
            p[1] = y;
            p[2] = (x * y) % 200;
            p[3] = 255;
        }
    // Rendering works in place, so the tiles have to start from a copy taken before whole is
    // painted.
    const Image original(whole);
    RenderGeometry g;
    g.outputWidth = W;
    g.outputHeight = H;
    ApplyContext context;
    context.geometry = &g;
    if constexpr (std::is_same_v<Image, FloatImage>)
        mod.renderFloat(whole, &context);
    else
        mod.render8(whole, &context);
    // Tiles of 23 x 17 advance by 19 and 13, so neighbours overlap by 4 pixels. The last ones are
    // clipped to the picture: at rx = 95 only 2 columns remain.
    for (int ry = 0; ry < H; ry += 13)
        for (int rx = 0; rx < W; rx += 19) {
            const int w = std::min(23, W - rx), h = std::min(17, H - ry);
            Image part(w, h, 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 4; ++k)
                        part.pixelAt(x, y)[k] = original.pixelAt(rx + x, ry + y)[k];
            RenderGeometry r = g;
            r.regionX = rx;
            r.regionY = ry;
            context.geometry = &r;
            if constexpr (std::is_same_v<Image, FloatImage>)
                mod.renderFloat(part, &context);
            else
                mod.render8(part, &context);
            // Exact equality even for floats: a tolerance would hide small seams between tiles.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(part.pixelAt(x, y)[k], whole.pixelAt(rx + x, ry + y)[k])
                            << "region " << rx << "," << ry << " pixel " << x << "," << y << " channel " << k;
        }
}

TEST(ImageModBorderPlain, RegionsMatchTheWholePicture)
{
    expectRegionsMatch<FloatImage>();
    expectRegionsMatch<ByteImage>();
}

} // namespace
