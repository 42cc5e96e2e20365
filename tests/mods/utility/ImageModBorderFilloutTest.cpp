/*
 * Checks a border that enlarges the canvas around a photo, either to given dimensions or to a
 * given aspect ratio, and paints the bars in one colour. The tests follow the order of a real
 * render: entries choose the method, the output size is computed, the geometry step centres the
 * photo and records the insets, and the paint step fills what the insets mark. The insets link the
 * last two steps, and come from the context's geometry or, without a context, from the image
 * itself. Tables of cases cover sizes and bars, and single tests cover version handling, extreme
 * values, colour conversion and rendering by region.
 */
#include "mods/utility/ImageModBorderFillout.h"

#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The choice is set first and announced through parameterChanged(0), which updates the visible
// entries. The ratio is then stored straight into the entry, so an out-of-range value such as 100
// or NAN reaches the size computation as it is.
void useRatio(ImageModBorderFillout& mod, float ratio)
{
    mod.methodEntry->asChoice()->selectedIndex = 1;
    mod.parameterChanged(0);
    mod.ratioEntry->asFloat()->value = ratio;
}

// Index 0 selects the dimensions method. Width and height are stored directly, so the tests can
// also pass negative, infinite or NAN sides.
void useDimensions(ImageModBorderFillout& mod, float w, float h)
{
    mod.methodEntry->asChoice()->selectedIndex = 0;
    mod.parameterChanged(0);
    mod.widthEntry->asFloat()->value = w;
    mod.heightEntry->asFloat()->value = h;
}

TEST(ImageModBorderFillout, EntriesAndRoles)
{
    ImageModBorderFillout mod(ColorRGBA(10, 20, 30, 40), 1.5f);
    EXPECT_EQ(mod.name, GrowString("Fill Out"));
    EXPECT_EQ(mod.label(), GrowString("Fill Border"));
    EXPECT_EQ(mod.version, 2);
    ASSERT_EQ(mod.parameterCount(), 5);
    const char* names[] = {"Method", "Width", "Height", "Aspect Ratio", "Color"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mod.parameterAt(i)->name, GrowString(names[i]));
    EXPECT_FALSE(mod.methodEntry->hoverPreview);
    EXPECT_EQ(mod.widthEntry->controlStyle, 3);
    EXPECT_EQ(mod.ratioEntry->controlStyle, 4);
    EXPECT_EQ(mod.ratioEntry->asFloat()->value, 1.5f);
    EXPECT_EQ(mod.ratioEntry->asFloat()->minimum, 0.001f);
    EXPECT_EQ(mod.ratioEntry->asFloat()->maximum, 10.0f);
    EXPECT_FALSE(mod.widthEntry->asFloat()->clampMaximum);
    EXPECT_TRUE(mod.colorEntry->asColor()->color == ColorRGBA(10, 20, 30, 40));
    EXPECT_FALSE(mod.ratioEntry->visible);
    EXPECT_TRUE(mod.widthEntry->visible);
    EXPECT_TRUE(mod.hasRoleTag(RoleBorder));
    EXPECT_EQ(mod.stage(), StageOutput);
    EXPECT_EQ(mod.kind(), KindBorder);
    EXPECT_FALSE(mod.hasHoverPreview());

    // A new instance starts from the defaults, white and ratio 1. It does not take over the colour
    // and ratio of the mod that made it.
    std::unique_ptr<ImageMod> made(mod.createInstance());
    auto* fresh = static_cast<ImageModBorderFillout*>(made.get());
    EXPECT_TRUE(fresh->colorEntry->asColor()->color == ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(fresh->ratioEntry->asFloat()->value, 1.0f);
}

// The layout flag is cleared by reading it: after one change of method the first takeLayoutChanged
// returns true and the second false.
TEST(ImageModBorderFillout, MethodShowsItsEntries)
{
    ImageModBorderFillout mod;
    EXPECT_FALSE(mod.takeLayoutChanged());
    mod.methodEntry->asChoice()->selectedIndex = 1;
    mod.parameterChanged(0);
    EXPECT_TRUE(mod.ratioEntry->visible);
    EXPECT_FALSE(mod.widthEntry->visible);
    EXPECT_FALSE(mod.heightEntry->visible);
    EXPECT_TRUE(mod.takeLayoutChanged());
    EXPECT_FALSE(mod.takeLayoutChanged());
    mod.parameterChanged(3); // another entry changes no layout
    EXPECT_FALSE(mod.takeLayoutChanged());
    mod.methodEntry->asChoice()->selectedIndex = 0;
    mod.parameterChanged(0);
    EXPECT_FALSE(mod.ratioEntry->visible);
    EXPECT_TRUE(mod.heightEntry->visible);
}

// Old files knew only the aspect-ratio behaviour: the reader sets the version first.
TEST(ImageModBorderFillout, VersionOneSelectsTheAspectRatio)
{
    ImageModBorderFillout mod;
    // Setting the version is enough to switch the method, update the visible entries and raise the
    // layout flag, with no parameterChanged call from the reader.
    mod.setVersion(1);
    EXPECT_EQ(mod.version, 1);
    EXPECT_TRUE(mod.usesAspectRatio());
    EXPECT_TRUE(mod.ratioEntry->visible);
    EXPECT_FALSE(mod.widthEntry->visible);
    EXPECT_TRUE(mod.takeLayoutChanged());

    ImageModBorderFillout broken;
    // The method entry is turned into a float, so it holds no choice to select from. setVersion
    // has to make it a choice again before it can pick the aspect ratio.
    broken.methodEntry->setFloat(3.0f, 0.0f, 5.0f, true, true); // not a choice
    broken.setVersion(0);
    ASSERT_NE(broken.methodEntry->asChoice(), nullptr);
    EXPECT_TRUE(broken.usesAspectRatio());
    EXPECT_TRUE(broken.ratioEntry->visible);
}

// The other border test has a different struct of this name. Both sit in unnamed namespaces, which
// keeps the two types apart when the tests are linked into one program.
struct SizeCase {
    bool ratioMethod;
    float a, b; // ratio, or width and height
    float sourceW, sourceH;
    float angle;
    float expectW, expectH;
};

class FilloutSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FilloutSizeTest, OutputSize)
{
    const SizeCase& c = GetParam();
    ImageModBorderFillout mod;
    if (c.ratioMethod)
        useRatio(mod, c.a);
    else
        useDimensions(mod, c.a, c.b);
    float w = 0, h = 0;
    mod.outputSize(c.sourceW, c.sourceH, nullptr, c.angle, &w, &h);
    // The tolerance is a thousandth of the expected value, since the table runs from 1 up to
    // 3000000.
    EXPECT_NEAR(w, c.expectW, 1e-3f * c.expectW);
    EXPECT_NEAR(h, c.expectH, 1e-3f * c.expectH);
}

// In ratio mode one photo side stays and the other grows. Ratio 1 on 3000 x 2000 is narrower than
// the photo's 1.5, so the width stays and the height becomes 3000 / 1 = 3000. Ratio 2 is wider, so
// the height stays and the width becomes 2000 * 2 = 4000.
INSTANTIATE_TEST_SUITE_P(
    Table, FilloutSizeTest,
    ::testing::Values(SizeCase{false, 1200, 1200, 3000, 2000, 0, 1200, 1200},
                      SizeCase{false, 1200, 1200, 3000, 2000, 5, 1200, 1200}, // the photo plays no part
                      SizeCase{true, 1, 0, 3000, 2000, 0, 3000, 3000},
                      SizeCase{true, 1, 0, 2000, 3000, 0, 3000, 3000},
                      SizeCase{true, 1.5f, 0, 3000, 2000, 0, 3000, 2000},
                      SizeCase{true, 2, 0, 3000, 2000, 0, 4000, 2000},
                      // The entry's limits: a ratio of 100 is taken as 10, a negative as 0.001.
                      SizeCase{true, 100, 0, 3000, 2000, 0, 20000, 2000},
                      SizeCase{true, -1, 0, 3000, 2000, 0, 3000, 3000000},
                      // A ratio that is not a number adds no bars.
                      SizeCase{true, NAN, 0, 3000, 2000, 0, 3000, 2000},
                      // Canvas sides from a filter file: at least 1, no bigger than any picture.
                      SizeCase{false, NAN, -4, 3000, 2000, 0, 1, 1},
                      SizeCase{false, 16384, 16384, 3000, 2000, 0, 16384, 16384}));

TEST(ImageModBorderFillout, HugeCanvasIsCappedAtTheLargestOutput)
{
    ImageModBorderFillout mod;
    useDimensions(mod, 100000, 100000);
    float w = 0, h = 0;
    mod.outputSize(3000, 2000, nullptr, 0, &w, &h);
    // The product is taken in double, and the small factor allows for rounding in the two float
    // sides. Both sides shrink by the same amount, so the square canvas stays square.
    EXPECT_LE(double(w) * double(h), kMaxOutputPixels * 1.000001);
    EXPECT_FLOAT_EQ(w, h);
    useDimensions(mod, INFINITY, 1200);
    mod.outputSize(3000, 2000, nullptr, 0, &w, &h);
    EXPECT_LE(double(w) * double(h), kMaxOutputPixels * 1.000001);
    EXPECT_GE(h, 1.0f);
    // frameAspect divides the entries as they stand, so an infinite width gives an infinite aspect
    // although outputSize caps the same canvas.
    EXPECT_EQ(mod.frameAspect(1.5f), INFINITY / 1200.0f);
}

struct LayoutCase {
    bool ratioMethod;
    float a, b;
    int sourceW, sourceH;
    int expectW, expectH;
    // Expected bars in the order left, right, top, bottom.
    PixelInsets band;
};

class FilloutLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The geometry step (exact size from the output computation) centres the photo between bars.
TEST_P(FilloutLayoutTest, BarsCentreThePhoto)
{
    const LayoutCase& c = GetParam();
    ImageModBorderFillout mod(ColorRGBA(0, 0, 255, 255), 1.0f);
    if (c.ratioMethod)
        useRatio(mod, c.a);
    else
        useDimensions(mod, c.a, c.b);
    GrowArray<ImageMod*> list;
    list.push(&mod);
    int w = 0, h = 0;
    // The size has to be computed first, because the geometry step is checked against it. That
    // step then fills the target, its insets and g, and the paint step below reads g through the
    // context.
    computeOutputSize(&w, &h, nullptr, nullptr, c.sourceW, c.sourceH, list, 0, 0);
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(h, c.expectH);

    FloatImage src(c.sourceW, c.sourceH, 4);
    src.fill(200, 100, 50, 255);
    FloatImage target;
    RenderGeometry g;
    src.applyGeometryMods(target, list, 0, 0, false, &g);
    ASSERT_EQ(target.width, c.expectW);
    ASSERT_EQ(target.height, c.expectH);
    EXPECT_EQ(target.borderInsets.left, c.band.left);
    EXPECT_EQ(target.borderInsets.right, c.band.right);
    EXPECT_EQ(target.borderInsets.top, c.band.top);
    EXPECT_EQ(target.borderInsets.bottom, c.band.bottom);
    EXPECT_EQ(g.borderInsets.top, c.band.top);

    ApplyContext context;
    context.geometry = &g;
    mod.renderFloat(target, &context);
    // Bars take the colour, the window keeps the photo.
    const int midX = target.width / 2, midY = target.height / 2;
    // The centre always falls on the photo, because the bars lie evenly on both sides.
    EXPECT_EQ(target.pixelAt(midX, midY)[0], 200.0f);
    // The guard keeps band.top - 1 from becoming row -1 when there is no bar. With 20-pixel bars
    // on a height of 120, rows 19 and 100 are bar, and rows 20 and 99 are photo.
    if (c.band.top > 0) {
        EXPECT_EQ(target.pixelAt(midX, c.band.top - 1)[2], 255.0f);
        EXPECT_EQ(target.pixelAt(midX, c.band.top - 1)[0], 0.0f);
        EXPECT_EQ(target.pixelAt(midX, c.band.top)[0], 200.0f);
        EXPECT_EQ(target.pixelAt(midX, target.height - c.band.bottom)[2], 255.0f);
        EXPECT_EQ(target.pixelAt(midX, target.height - c.band.bottom - 1)[0], 200.0f);
    }
    if (c.band.left > 0) {
        EXPECT_EQ(target.pixelAt(c.band.left - 1, midY)[2], 255.0f);
        EXPECT_EQ(target.pixelAt(c.band.left, midY)[0], 200.0f);
    }
}

// In the first case 300 x 200 is scaled by 0.4 to 120 x 80, which leaves 40 rows, 20 for each bar.
// In the last, 3 spare columns halve to 1 on each side and the window takes the third, 101 columns
// for a photo of 100.
INSTANTIATE_TEST_SUITE_P(
    Table, FilloutLayoutTest,
    // Sizes a tenth of the Part's: 1200 x 1200 on 3000 x 2000 gives 200-pixel bars, ratio 1
    // gives 3000 x 3000 with 500-pixel bars.
    ::testing::Values(LayoutCase{false, 120, 120, 300, 200, 120, 120, {0, 0, 20, 20}},
                      LayoutCase{false, 1200, 1200, 3000, 2000, 1200, 1200, {0, 0, 200, 200}},
                      LayoutCase{true, 1, 0, 300, 200, 300, 300, {0, 0, 50, 50}},
                      LayoutCase{true, 1, 0, 200, 300, 300, 300, {50, 50, 0, 0}},
                      LayoutCase{true, 1.5f, 0, 300, 200, 300, 200, {0, 0, 0, 0}},
                      // Odd free space: the window is one pixel larger than the rounded photo.
                      LayoutCase{false, 101, 100, 100, 100, 101, 100, {0, 0, 0, 0}},
                      LayoutCase{false, 103, 100, 100, 100, 103, 100, {1, 1, 0, 0}}));

// The image is already 30 / 20 = 1.5, the ratio asked for, so there are no bars and every sample
// must keep its value.
TEST(ImageModBorderFillout, EqualRatioPaintsNothing)
{
    ImageModBorderFillout mod(ColorRGBA(0, 0, 0, 255), 1.5f);
    useRatio(mod, 1.5f);
    FloatImage image(30, 20, 3);
    image.fill(9, 9, 9, 255);
    mod.renderFloat(image, nullptr);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        ASSERT_EQ(image.data[i], 9.0f);
}

TEST(ImageModBorderFillout, TransparentColourWritesTransparentBars)
{
    // Each component tests one conversion to bytes: 12.75 loses its fraction, 300 is limited to
    // 255 and -4 to 0. The zero alpha has to be written into the bars, not used to blend them
    // away.
    ImageModBorderFillout mod(ColorRGBA(12.75f, 300.0f, -4.0f, 0.0f), 1.0f);
    ByteImage image(10, 10, 4);
    image.fill(100, 100, 100, 255);
    // With a null context the image's own insets are used. Two rows on top and three below make
    // row 1 a bar, row 6 the last photo row and row 7 the first bar row at the bottom.
    image.borderInsets = {0, 0, 2, 3};
    mod.render8(image, nullptr);
    const uint8_t* bar = image.pixelAt(5, 1);
    EXPECT_EQ(bar[0], 12); // the integer part
    EXPECT_EQ(bar[1], 255);
    EXPECT_EQ(bar[2], 0);
    EXPECT_EQ(bar[3], 0);
    EXPECT_EQ(image.pixelAt(5, 7)[3], 0);
    EXPECT_EQ(image.pixelAt(5, 6)[3], 255);

    FloatImage f(10, 10, 4);
    f.fill(100, 100, 100, 255);
    // Only column 0 is a bar. Float samples take the colour without the rounding down seen in the
    // bytes.
    f.borderInsets = {1, 0, 0, 0};
    mod.renderFloat(f, nullptr);
    EXPECT_EQ(f.pixelAt(0, 5)[0], 12.75f); // the component itself
    EXPECT_EQ(f.pixelAt(0, 5)[3], 0.0f);
    EXPECT_EQ(f.pixelAt(1, 5)[0], 100.0f);
}

// A region of the output paints the part of the band that falls in it, at the
// coordinates of the whole output; the image's own insets are not read then.
TEST(ImageModBorderFillout, RegionPaintsItsPartOfTheBand)
{
    ImageModBorderFillout mod(ColorRGBA(1, 2, 3, 4), 1.0f);
    RenderGeometry g;
    g.outputWidth = 40;
    g.outputHeight = 30;
    // The four sides all differ, so a swapped pair would show up in the comparison.
    g.borderInsets = {5, 6, 7, 8};
    FloatImage whole(40, 30, 4);
    whole.fill(50, 50, 50, 255);
    ApplyContext context;
    context.geometry = &g;
    // The full render serves as the reference: each region must match the same pixels of it.
    mod.renderFloat(whole, &context);

    // The offsets start regions in the bars, in the photo and near the far edges. At rx = 33 the
    // 10 columns reach 42, past the width of 40, and at ry = 20 the 12 rows reach 32, past the
    // height of 30.
    for (const int rx : {0, 3, 17, 33})
        for (const int ry : {0, 5, 20}) {
            FloatImage part(10, 12, 4); // may reach past the output
            part.fill(50, 50, 50, 255);
            // These insets are wrong on purpose. If they were read in place of the geometry's,
            // bars would appear where the reference has photo.
            part.borderInsets = {9, 9, 9, 9};
            RenderGeometry r = g;
            r.regionX = rx;
            r.regionY = ry;
            // r lives for one pass of the loop only, so the context must be pointed at the new one
            // before each render.
            context.geometry = &r;
            mod.renderFloat(part, &context);
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    for (int k = 0; k < 4; ++k) {
                        // Pixels beyond the output have no counterpart in the reference and must
                        // keep the fill, 50 in the colours and 255 in alpha.
                        const bool inside = x + rx < 40 && y + ry < 30;
                        const float untouched = k == 3 ? 255.0f : 50.0f;
                        const float expect = inside ? whole.pixelAt(x + rx, y + ry)[k] : untouched;
                        ASSERT_EQ(part.pixelAt(x, y)[k], expect)
                            << rx << "," << ry << " at " << x << "," << y << " channel " << k;
                    }
        }
}

TEST(ImageModBorderFillout, FrameAspect)
{
    ImageModBorderFillout mod;
    useDimensions(mod, 1600, 900);
    EXPECT_FLOAT_EQ(mod.frameAspect(0.5f), 1600.0f / 900.0f);
    useRatio(mod, 0.8f);
    EXPECT_FLOAT_EQ(mod.frameAspect(3.0f), 0.8f);
    // The window takes the photo's own aspect whatever the canvas ratio is, because the bars
    // absorb the difference.
    EXPECT_FLOAT_EQ(mod.windowAspect(3.0f), 3.0f);
    // The ratio entry no longer holds a float after this, and frameAspect answers 0 instead of
    // reading a value that is not there.
    mod.ratioEntry->ensureChoice();
    EXPECT_EQ(mod.frameAspect(1.0f), 0.0f);
}

} // namespace
