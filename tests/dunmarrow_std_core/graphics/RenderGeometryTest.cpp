/*
 * Checks how geometry mods, that is crops, straightening, size mods and borders, together with the
 * caller's limits decide the size, scale and contents of an output image. computeOutputSize()
 * predicts the result from numbers alone, applyGeometryMods() produces the image and fills a
 * RenderGeometry, and applyGeometryModsInPlace() is held against that copy as its reference. The
 * RenderGeometry then feeds placedPointInImage(), which is tested by following a bright spot from
 * the source into the output. Degenerate sizes, margins and limits run through all of this and
 * must still give finite results of at least one pixel.
 */
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModCompound.h"
#include "mods/utility/ImageModCrop.h"

#include "../../mods/utility/GeometryTestMods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The defaults are values a correct call would not leave behind in the checks, so an output that
// was not written stands out.
struct Size {
    int w = -1, h = -1;
    bool resampled = true;
    float scale = -1;
};

// Owns the mods of a list for one test.
struct ModList {
    std::vector<std::unique_ptr<ImageMod>> owned;
    GrowArray<ImageMod*> list;
    // Keeps the owning and the plain list in the same order and returns the concrete type, so a
    // test can adjust the mod after adding it.
    template <typename M>
    M* add(M* mod)
    {
        owned.emplace_back(mod);
        list.push(mod);
        return mod;
    }
};

// A limit of 0 means no limit, so the defaults give the size that the mods alone ask for.
Size outputSize(const ModList& mods, int w, int h, int maxW = 0, int maxH = 0)
{
    Size s;
    computeOutputSize(&s.w, &s.h, &s.resampled, &s.scale, w, h, mods.list, maxW, maxH);
    return s;
}

// The margins are fractions of the image side, so l = 0.1 takes 100 columns off a width of 1000.
ImageModCrop* addCrop(ModList& mods, float l, float r, float t, float b, float angle = 0)
{
    ImageModCrop* crop = mods.add(new ImageModCrop());
    // The order must match the crop's parameters 1 to 4: left, right, top, bottom.
    const float v[4] = {l, r, t, b};
    for (int i = 0; i < 4; ++i)
        crop->parameterAt(1 + i)->asFloat()->value = v[i];
    crop->straightenEntry->asFloat()->value = angle;
    return crop;
}

// Compares layout and samples but not scale or border insets, which the tests check separately
// where they matter.
bool sameSamples(const FloatImage& a, const FloatImage& b)
{
    return a.width == b.width && a.height == b.height && a.fPixelWidth == b.fPixelWidth &&
           std::equal(a.data, a.data + a.sampleCount(), b.data);
}

// Red tells the source column, green the source row, both modulo 256. Blue is a constant 20, so a
// blue of 0 marks a pixel that does not come from the picture.
FloatImage gradient(int w, int h)
{
    FloatImage im(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = im.pixelAt(x, y);
            p[0] = float(x % 256);
            p[1] = float(y % 256);
            p[2] = 20.0f;
        }
    return im;
}

TEST(ComputeOutputSize, NoGeometryModsKeepTheSource)
{
    ModList mods;
    const Size s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 1000);
    EXPECT_EQ(s.h, 800);
    EXPECT_FALSE(s.resampled);
    EXPECT_EQ(s.scale, 1.0f);
    int w = 0;
    computeOutputSize(&w, nullptr, nullptr, nullptr, 10, 20, mods.list, 0, 0); // null outs are fine
    EXPECT_EQ(w, 10);
}

TEST(ComputeOutputSize, CropAndStraighten)
{
    // Taking 0.1 off both sides of 1000 leaves 800. A crop by itself copies pixels, so it does not
    // count as resampling.
    ModList mods;
    ImageModCrop* crop = addCrop(mods, 0.1f, 0.1f, 0, 0);
    Size s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 800);
    EXPECT_EQ(s.h, 800);
    EXPECT_FALSE(s.resampled);
    EXPECT_EQ(s.scale, 1.0f);

    // Turning the picture needs interpolation, so the same 800 now count as resampled.
    crop->straightenEntry->asFloat()->value = 2.0f;
    s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 800); // without a border the straighten does not shrink the size
    EXPECT_TRUE(s.resampled);

    crop->enabled = false;
    s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 1000);
    EXPECT_FALSE(s.resampled);
}

TEST(ComputeOutputSize, CropAspectComesFromTheEmbeddedMod)
{
    ModList mods;
    ImageModCrop* crop = addCrop(mods, 0, 0, 0, 0);
    // The margins are zero, so the square shape alone reduces 3000 x 2000 to 2000 x 2000.
    crop->aspectRatio.aspectEntry->asChoice()->selectedIndex = 1; // Square
    const Size s = outputSize(mods, 3000, 2000);
    EXPECT_EQ(s.w, 2000);
    EXPECT_EQ(s.h, 2000);
}

// The larger of the two reductions wins: fitting 1000 x 800 into 500 x 500 needs 2 for the width
// and 1.6 for the height, so the result is 500 x 400 at scale 2. A limit of 0 or below is ignored,
// and a limit above the size does not enlarge.
struct LimitCase {
    int maxW, maxH;
    int w, h;
    float scale;
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, LimitsReduceAndReportTheScale)
{
    ModList mods;
    const LimitCase& c = GetParam();
    const Size s = outputSize(mods, 1000, 800, c.maxW, c.maxH);
    EXPECT_EQ(s.w, c.w);
    EXPECT_EQ(s.h, c.h);
    EXPECT_FLOAT_EQ(s.scale, c.scale);
    EXPECT_EQ(s.resampled, c.scale != 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, LimitTest,
                         ::testing::Values(LimitCase{500, 500, 500, 400, 2.0f}, LimitCase{0, 400, 500, 400, 2.0f},
                                           LimitCase{2000, 2000, 1000, 800, 1.0f},
                                           LimitCase{250, 0, 250, 200, 4.0f}, LimitCase{-5, -5, 1000, 800, 1.0f}));

TEST(ComputeOutputSize, SizeModSetsTheSizeAndScale)
{
    ModList mods;
    TestFixedSize* size = mods.add(new TestFixedSize(300, 300));
    Size s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 300);
    EXPECT_EQ(s.h, 300);
    // 2.6667 is 800 / 300, the smaller of the two reductions; the width alone would give 1000 /
    // 300 = 3.33.
    EXPECT_NEAR(s.scale, 2.6667f, 1e-4);
    EXPECT_TRUE(s.resampled);

    // A size mod that asks for the size the image already has does not cause resampling.
    size->width = 1000;
    size->height = 800;
    s = outputSize(mods, 1000, 800);
    EXPECT_FALSE(s.resampled);

    // A size mod answering nothing usable gives one pixel, not a division by zero.
    size->width = 0;
    size->height = std::nanf("");
    s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 1);
    EXPECT_EQ(s.h, 1);
    EXPECT_TRUE(std::isfinite(s.scale));
}

TEST(ComputeOutputSize, BorderFramesThePictureAndIsFoundInsideCompounds)
{
    ModList mods;
    // The crop leaves 800 x 800, and a band of 10 on each side makes it 820 x 820. The border sits
    // inside a compound, so the search for it has to descend into the children.
    addCrop(mods, 0.1f, 0.1f, 0, 0);
    auto* group = new ImageModCompound("Group");
    group->children.push(new TestBandBorder(10));
    mods.add(group);
    const Size s = outputSize(mods, 1000, 800);
    EXPECT_EQ(s.w, 820);
    EXPECT_EQ(s.h, 820);
}

TEST(ComputeOutputSize, MarginsCoveringTheWholeImageKeepOnePixel)
{
    ModList mods;
    // Left and right add up to 1.3 and top and bottom to 2, more than the whole image. An angle
    // and a limit are added so that the later steps also meet the tiny remainder.
    addCrop(mods, 0.7f, 0.6f, 1.0f, 1.0f, 3.0f);
    const Size s = outputSize(mods, 1000, 800, 500, 500);
    EXPECT_GE(s.w, 1);
    EXPECT_GE(s.h, 1);
    EXPECT_TRUE(std::isfinite(s.scale));

    // The same list applied to real samples, where a division by a vanished size would show up as
    // infinities or NaNs.
    FloatImage src = gradient(100, 80);
    FloatImage target;
    RenderGeometry g;
    src.applyGeometryMods(target, mods.list, 0, 0, false, &g);
    EXPECT_GE(target.width, 1);
    EXPECT_GE(target.height, 1);
    for (size_t i = 0; i < target.sampleCount(); ++i)
        ASSERT_TRUE(std::isfinite(target.data[i]));
}

TEST(ApplyGeometryMods, WithoutModsCopiesTheSource)
{
    ModList mods;
    FloatImage src = gradient(64, 48);
    FloatImage target;
    RenderGeometry g;
    // A leftover from some earlier use, which the call must reset; the check for 0 below proves
    // it.
    g.regionX = 7;
    src.applyGeometryMods(target, mods.list, 0, 0, false, &g);
    ASSERT_EQ(target.width, 64);
    ASSERT_EQ(target.height, 48);
    for (size_t i = 0; i < src.sampleCount(); ++i)
        ASSERT_EQ(target.data[i], src.data[i]);
    EXPECT_EQ(target.scale, 1.0f);
    EXPECT_EQ(g.regionX, 0);
    EXPECT_EQ(g.outputWidth, 64);
    EXPECT_EQ(g.cropLeft, 0);
    EXPECT_EQ(g.scale, 1.0f);
}

TEST(ApplyGeometryMods, CropAndLimitFillTheGeometry)
{
    ModList mods;
    addCrop(mods, 0.1f, 0.1f, 0.25f, 0);
    FloatImage src = gradient(1000, 800);
    // The source is itself a reduced picture, so its scale multiplies with the reduction of this
    // call: 2 x 2 = 4.
    src.scale = 2.0f;
    FloatImage target;
    RenderGeometry g;
    src.applyGeometryMods(target, mods.list, 400, 400, false, &g);
    // Cropped 800 x 600, limited to 400 x 300: a reduction of 2 on a half-size source.
    EXPECT_EQ(target.width, 400);
    EXPECT_EQ(target.height, 300);
    EXPECT_FLOAT_EQ(target.scale, 4.0f);
    EXPECT_FLOAT_EQ(g.scale, 4.0f);
    EXPECT_EQ(g.outputWidth, 400);
    EXPECT_EQ(g.outputHeight, 300);
    EXPECT_EQ(g.cropLeft, 25);   // 1000 x 1/4 x 0.1
    EXPECT_EQ(g.cropRight, 25);
    EXPECT_EQ(g.cropTop, 50);    // 800 x 1/4 x 0.25
    EXPECT_EQ(g.cropBottom, 0);
    EXPECT_EQ(mods.list.count, 1); // the caller's list is untouched
    // The first output column reads the crop's first columns.
    EXPECT_NEAR(target.pixelAt(1, 0)[0], 101.5f, 0.01f);
}

TEST(ApplyGeometryMods, ExactSizeIsKeptWhateverTheAspect)
{
    ModList mods;
    mods.add(new TestFixedSize(300, 300));
    FloatImage src = gradient(1000, 800);
    FloatImage target;
    // With exactSize set, 640 x 480 is the size to produce and not a limit. The scale still
    // follows the size mod: 800 / 300.
    src.applyGeometryMods(target, mods.list, 640, 480, true, nullptr);
    EXPECT_EQ(target.width, 640);
    EXPECT_EQ(target.height, 480);
    EXPECT_NEAR(target.scale, 2.6667f, 1e-4);

    // Without the flag the same numbers are an upper limit, and 300 x 300 already fits inside it.
    src.applyGeometryMods(target, mods.list, 640, 480, false, nullptr);
    EXPECT_EQ(target.width, 300);
    EXPECT_EQ(target.height, 300);
}

// Done on the image itself, the geometry step answers true exactly where its copy would be
// the image as it is, and then gives the image the copy's scale and band and the geometry
// the copy's, field for field; elsewhere it leaves the image and the geometry alone.
TEST(ApplyGeometryModsInPlace, OnlyWhereTheCopyWouldBeTheImageAsItIs)
{
    // The source is 64 x 48 throughout. The width and height of a row are a limit or an exact size
    // depending on exactSize, and inPlace is the expected answer.
    const struct {
        const char* name;
        std::function<void(ModList&)> mods;
        int width, height;
        bool exactSize;
        bool inPlace;
    } rows[] = {
        {"no mods", [](ModList&) {}, 0, 0, false, true},
        {"its own exact size", [](ModList&) {}, 64, 48, true, true},
        {"another exact size", [](ModList&) {}, 32, 24, true, false},
        {"a limit it is within", [](ModList&) {}, 100, 100, false, true},
        {"a limit it passes", [](ModList&) {}, 32, 32, false, false},
        {"a crop of nothing", [](ModList& m) { addCrop(m, 0, 0, 0, 0); }, 0, 0, false, true},
        {"a crop", [](ModList& m) { addCrop(m, 0.1f, 0, 0, 0); }, 0, 0, false, false},
        {"a straighten", [](ModList& m) { addCrop(m, 0, 0, 0, 0, 3.0f); }, 0, 0, false, false},
        {"a border", [](ModList& m) { m.add(new TestBandBorder(10)); }, 0, 0, false, false},
        {"a disabled border", [](ModList& m) { m.add(new TestBandBorder(10))->enabled = false; }, 0, 0, false, true},
        {"a size mod of its own size", [](ModList& m) { m.add(new TestFixedSize(64, 48)); }, 0, 0, false, true},
        {"a size mod", [](ModList& m) { m.add(new TestFixedSize(80, 60)); }, 0, 0, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ModList mods;
        row.mods(mods);
        FloatImage src = gradient(64, 48);
        src.scale = 2.0f;
        src.borderInsets.left = 3; // left by an earlier render
        FloatImage copy;
        RenderGeometry copied;
        // The ordinary copy supplies the expected values, so the table needs to list none of them.
        src.applyGeometryMods(copy, mods.list, row.width, row.height, row.exactSize, &copied);

        FloatImage image(src);
        // Remembered to show that the samples are neither reallocated nor moved, whichever way the
        // answer goes.
        const float* samples = image.data;
        RenderGeometry own;
        // A marker: it has to survive when the call declines and has to be replaced when the call
        // does the work.
        own.regionX = 7;
        ASSERT_EQ(applyGeometryModsInPlace(image, mods.list, row.width, row.height, row.exactSize, &own),
                  row.inPlace);
        EXPECT_EQ(image.data, samples);
        ASSERT_TRUE(sameSamples(image, src));
        // On refusal the scale, the insets and the geometry must be as before, because the caller
        // then falls back on the copy and still needs them.
        if (!row.inPlace) {
            EXPECT_EQ(image.scale, 2.0f);
            EXPECT_EQ(image.borderInsets.left, 3);
            EXPECT_EQ(own.regionX, 7);
            continue;
        }
        ASSERT_TRUE(sameSamples(image, copy)); // the copy was the image as it is
        EXPECT_EQ(image.scale, copy.scale);
        EXPECT_EQ(image.borderInsets.left, copy.borderInsets.left);
        EXPECT_EQ(image.borderInsets.top, copy.borderInsets.top);
        EXPECT_EQ(own.regionX, copied.regionX);
        EXPECT_EQ(own.outputWidth, copied.outputWidth);
        EXPECT_EQ(own.outputHeight, copied.outputHeight);
        EXPECT_EQ(own.scale, copied.scale);
        EXPECT_EQ(own.cropLeft, copied.cropLeft);
        EXPECT_EQ(own.cropRight, copied.cropRight);
        EXPECT_EQ(own.cropTop, copied.cropTop);
        EXPECT_EQ(own.cropBottom, copied.cropBottom);
        EXPECT_EQ(own.borderInsets.left, copied.borderInsets.left);
        EXPECT_EQ(own.borderInsets.bottom, copied.borderInsets.bottom);
        EXPECT_EQ(own.placement.known, copied.placement.known);
        EXPECT_EQ(own.placement.xx, copied.placement.xx);
        EXPECT_EQ(own.placement.x0, copied.placement.x0);
        EXPECT_EQ(own.placement.yy, copied.placement.yy);
        EXPECT_EQ(own.placement.y0, copied.placement.y0);
    }

    // An image that does not own its samples is never written through.
    ModList none;
    FloatImage src = gradient(64, 48);
    // Built empty and then pointed at the samples of src, with ownsData off to say that they
    // belong to someone else.
    FloatImage borrowed(0, 0, 3);
    borrowed.data = src.data;
    borrowed.width = 64;
    borrowed.height = 48;
    borrowed.ownsData = false;
    EXPECT_FALSE(applyGeometryModsInPlace(borrowed, none.list, 0, 0, false, nullptr));
    // Takes the shared pointer out again, so borrowed no longer refers to the samples of src when
    // the two are destroyed.
    borrowed.data = nullptr;
    FloatImage empty;
    EXPECT_FALSE(applyGeometryModsInPlace(empty, none.list, 0, 0, false, nullptr));
}

TEST(ApplyGeometryMods, BorderLaysOutTheBandAndReportsIt)
{
    ModList mods;
    // A band of 10 around 100 x 80 gives 120 x 100. The pixel at x = 5 therefore lies in the band
    // and the one at x = 60 in the picture.
    mods.add(new TestBandBorder(10));
    FloatImage src = gradient(100, 80);
    FloatImage target;
    RenderGeometry g;
    src.applyGeometryMods(target, mods.list, 0, 0, false, &g);
    EXPECT_EQ(target.width, 120);
    EXPECT_EQ(target.height, 100);
    EXPECT_EQ(g.borderInsets.left, 10);
    EXPECT_EQ(g.borderInsets.bottom, 10);
    EXPECT_EQ(target.pixelAt(5, 50)[2], 0.0f);   // the band
    EXPECT_EQ(target.pixelAt(60, 50)[2], 20.0f); // the picture

    // The target and the geometry are used again on purpose: with the border off, the size and the
    // insets of the first call have to be replaced.
    mods.owned.back()->enabled = false;
    src.applyGeometryMods(target, mods.list, 0, 0, false, &g);
    EXPECT_EQ(target.width, 100);
    EXPECT_EQ(g.borderInsets.left, 0);
}

struct AreaCase {
    float w, h;
    float expectW, expectH; // 0: checked against the limit only
};

class OutputAreaTest : public ::testing::TestWithParam<AreaCase> {};

// limitOutputArea() changes both sides in place. Sizes within the limit come back unchanged, even
// 0.5 x 0.5, which is not raised to a whole pixel.
TEST_P(OutputAreaTest, SizesBeyondTheLimitShrinkKeepingTheirRatio)
{
    const AreaCase& c = GetParam();
    float w = c.w, h = c.h;
    limitOutputArea(w, h);
    if (c.expectW > 0) {
        EXPECT_FLOAT_EQ(w, c.expectW);
        EXPECT_FLOAT_EQ(h, c.expectH);
    } else {
        // Multiplied as doubles, since 1e30 x 1e30 is beyond the range of a float. The small
        // factor allows for rounding of the float sides.
        EXPECT_LE(double(w) * double(h), kMaxOutputPixels * 1.000001);
        EXPECT_GE(w, 1.0f);
        EXPECT_GE(h, 1.0f);
        // An infinite side has no ratio that could be kept, so that case is checked just for the
        // limit and the minimum.
        if (std::isfinite(c.w) && std::isfinite(c.h))
            EXPECT_NEAR(w / h, c.w / c.h, 1e-3f * (c.w / c.h));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputAreaTest,
                         ::testing::Values(AreaCase{3000, 2000, 3000, 2000}, AreaCase{16384, 16384, 16384, 16384},
                                           AreaCase{100000, 100000, 0, 0}, AreaCase{1e30f, 1e30f, 0, 0},
                                           AreaCase{1e9f, 10, 0, 0}, AreaCase{INFINITY, 500, 0, 0},
                                           AreaCase{0.5f, 0.5f, 0.5f, 0.5f}));

TEST(OutputArea, SizesThatAreNotPositiveNumbersAreLeftToTheCaller)
{
    // A return value of 1 means no reduction. NaN and negative sides pass through as they are, so
    // the caller has to deal with them, as computeOutputSize() does by falling back to one pixel.
    float w = NAN, h = 5;
    EXPECT_EQ(limitOutputArea(w, h), 1.0f);
    EXPECT_TRUE(std::isnan(w));
    w = -3;
    EXPECT_EQ(limitOutputArea(w, h), 1.0f);
    EXPECT_EQ(w, -3.0f);
}

TEST(ComputeOutputSize, AHugeSizeModIsCappedAndReportsTheReduction)
{
    ModList mods;
    mods.add(new TestFixedSize(100000, 50000));
    const Size s = outputSize(mods, 1000, 500);
    // The sides are converted before the multiplication, which could overflow an int.
    EXPECT_LE(double(s.w) * double(s.h), kMaxOutputPixels);
    EXPECT_NEAR(double(s.w) / s.h, 2.0, 1e-3);
    EXPECT_TRUE(s.resampled);
    // Source pixels per output pixel: 1000 / 100000 before the cap, then enlarged by it.
    EXPECT_NEAR(s.scale, 1000.0f / float(s.w), 1e-4f);
}

// ---- placed points ----

// A black source with a bright 5 x 5 spot centred on (px, py) in full-resolution pixels;
// the source itself may stand for a reduced picture (scale above 1).
FloatImage spotSource(int fullW, int fullH, float scale, float px, float py)
{
    // A point at full-resolution x = 262 lies at 131 in a source of scale 2. The size is divided
    // in the same way, so both sources show the same scene.
    const int w = int(fullW / scale), h = int(fullH / scale);
    FloatImage im(w, h, 3);
    im.fill(0, 0, 0, 255);
    im.scale = scale;
    const int cx = int(px / scale + 0.5f), cy = int(py / scale + 0.5f);
    // The spot is symmetric about its centre pixel, so its weighted centre is exactly that pixel
    // unless an edge cuts it off.
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x)
            if (x >= 0 && y >= 0 && x < w && y < h)
                im.pixelAt(x, y)[0] = 255.0f;
    return im;
}

// The brightness-weighted centre of the red channel.
bool spotCentre(const FloatImage& im, float& x, float& y)
{
    // Doubles keep the sums exact enough over a whole image. Red anywhere outside the spot would
    // pull the centre away, so the source is black and the border band must be too.
    double sum = 0, sx = 0, sy = 0;
    for (int yy = 0; yy < im.height; ++yy)
        for (int xx = 0; xx < im.width; ++xx) {
            const double v = im.pixelAt(xx, yy)[0];
            sum += v;
            sx += v * xx;
            sy += v * yy;
        }
    // No red at all means that the spot was cropped away; the early return also avoids dividing by
    // zero.
    if (sum <= 0)
        return false;
    x = float(sx / sum);
    y = float(sy / sum);
    return true;
}

// One row combines a source scale with the geometry steps to apply; a zero switches the step off.
// Most combinations appear at full and at half size, since the placed point must not depend on the
// resolution of the source.
struct PlacementCase {
    const char* what;
    float sourceScale;          // 1: full resolution, 2: a half-size preview source
    float l, r, t, b, angle;    // crop
    float sizeW, sizeH;         // a size mod (0: none)
    int band;                   // a border band (0: none)
    int maxW, maxH;             // limits of the render
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The point lands where the photo pixel under it went, for both scales of the source.
TEST_P(PlacementTest, PlacedPointFollowsThePhotoPixel)
{
    const PlacementCase& c = GetParam();
    const float px = 262, py = 170; // full-resolution pixels of a 600 x 400 photo (even: whole preview pixels)
    ModList mods;
    // The crop is left out when its values are zero, so the plain rows run with an empty list.
    if (c.l || c.r || c.t || c.b || c.angle)
        addCrop(mods, c.l, c.r, c.t, c.b, c.angle);
    if (c.sizeW > 0)
        mods.add(new TestFixedSize(c.sizeW, c.sizeH));
    if (c.band > 0)
        mods.add(new TestBandBorder(c.band));
    const FloatImage src = spotSource(600, 400, c.sourceScale, px, py);
    FloatImage target;
    RenderGeometry g;
    src.applyGeometryMods(target, mods.list, c.maxW, c.maxH, false, &g);
    ASSERT_TRUE(g.placement.known);
    float sx = 0, sy = 0;
    ASSERT_TRUE(spotCentre(target, sx, sy));
    float x = 0, y = 0;
    // Takes the point in full-resolution pixels, whatever the scale of the source was, and must
    // arrive where the spot was actually drawn.
    placedPointInImage(&g, target.scale, px, py, &x, &y);
    EXPECT_NEAR(x, sx, 0.75f);
    EXPECT_NEAR(y, sy, 0.75f);

    // A region of that output: the same point less the region origin.
    RenderGeometry region = g;
    // Shifting the origin must move the point by exactly that amount and change nothing else.
    region.regionX = 40;
    region.regionY = 25;
    float rx = 0, ry = 0;
    placedPointInImage(&region, target.scale, px, py, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, x - 40);
    EXPECT_FLOAT_EQ(ry, y - 25);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacementTest,
    ::testing::Values(PlacementCase{"plain", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      PlacementCase{"preview", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      PlacementCase{"crop", 1, 0.2f, 0.05f, 0.1f, 0.15f, 0, 0, 0, 0, 0, 0},
                      PlacementCase{"crop preview", 2, 0.2f, 0.05f, 0.1f, 0.15f, 0, 0, 0, 0, 0, 0},
                      PlacementCase{"straighten", 1, 0.1f, 0.1f, 0.1f, 0.1f, 7.5f, 0, 0, 0, 0, 0},
                      PlacementCase{"straighten preview", 2, 0.1f, 0.1f, 0.1f, 0.1f, -4, 0, 0, 0, 0, 0},
                      PlacementCase{"size mod", 1, 0.1f, 0, 0, 0, 0, 270, 200, 0, 0, 0},
                      PlacementCase{"size mod preview", 2, 0.1f, 0, 0, 0, 0, 270, 200, 0, 0, 0},
                      PlacementCase{"border", 1, 0, 0.2f, 0, 0, 0, 0, 0, 30, 0, 0},
                      PlacementCase{"border preview", 2, 0, 0.2f, 0, 0, 0, 0, 0, 30, 0, 0},
                      PlacementCase{"limits", 1, 0.05f, 0.05f, 0, 0, 0, 0, 0, 12, 250, 250},
                      PlacementCase{"all", 2, 0.1f, 0.05f, 0.2f, 0, 3, 300, 180, 9, 200, 0}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        // GoogleTest does not accept spaces in test names, so "crop preview" becomes
        // "crop_preview".
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(PlacedPoint, WithoutGeometryTheImageIsTheFrameAtItsOwnScale)
{
    // With no geometry the image scale alone is applied: 300 / 2 = 150 and 101 / 2 = 50.5.
    float x = 0, y = 0;
    placedPointInImage(nullptr, 2.0f, 300, 101, &x, &y);
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_FLOAT_EQ(y, 50.5f);
    placedPointInImage(nullptr, 0.0f, 300, 101, &x, &y); // no usable scale: taken as 1
    EXPECT_FLOAT_EQ(x, 300);
}

TEST(PlacedPoint, AHandMadeGeometrySubtractsTheCropInOutputPixelsAndAddsTheBand)
{
    // The geometry's own scale of 4 is used and not the 1 that is passed in: 400 / 4 = 100, less
    // 40 for the crop, plus 7 for the band, less 10 for the region origin gives 57. In y it is 50
    // - 12 + 3 - 20 = 21.
    RenderGeometry g;
    g.scale = 4;
    g.cropLeft = 40;
    g.cropTop = 12;
    g.borderInsets.left = 7;
    g.borderInsets.top = 3;
    g.regionX = 10;
    g.regionY = 20;
    float x = 0, y = 0;
    placedPointInImage(&g, 1.0f, 400, 200, &x, &y);
    EXPECT_FLOAT_EQ(x, 100 - 40 + 7 - 10);
    EXPECT_FLOAT_EQ(y, 50 - 12 + 3 - 20);
}

TEST(PlacedPoint, NothingShownGivesNoPlacement)
{
    // Two insets of 60 add up to 120, more than either side of the 100 x 80 output, so no room is
    // left for a picture and there is no placement.
    PixelInsets band{60, 60, 0, 0};
    EXPECT_FALSE(cropRotatePlacement(100, 80, 1, 100, 80, nullptr, 0, &band).known);
    EXPECT_FALSE(cropRotatePlacement(0, 0, 1, 10, 10, nullptr, 0, nullptr).known);
    // The source already fills the output, so its scale of 2 is all that remains: a
    // full-resolution x is multiplied by 0.5 and not shifted.
    const SourcePlacement same = cropRotatePlacement(100, 80, 2, 100, 80, nullptr, 0, nullptr);
    ASSERT_TRUE(same.known);
    EXPECT_FLOAT_EQ(same.xx, 0.5f);
    EXPECT_FLOAT_EQ(same.x0, 0);
}

} // namespace
