/*
 * Checks where ImageModStuckPixel paints and with what. A picture with known samples is rendered,
 * a copy from before is compared pixel by pixel, and the list of changed pixels must match the
 * picked spot. The pick is given in pixels of the full-resolution photo, so many tests pass a
 * RenderGeometry whose scale, crop, region or border moves it to another place in the rendered
 * image. The repair colour is checked against the average of a ring of pixels, taken from the
 * copy.
 */
#include "mods/utility/ImageModStuckPixel.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/utility/ImageModCrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A pattern whose neighbouring pixels all differ, so an average tells its samples apart.
template <typename T>
ImageBuffer<T> pattern(int width, int height, int channels)
{
    // Colour samples stay within 20 to 219, so they fit a byte without clamping and give the same
    // numbers in float. A fourth channel is 255 throughout.
    ImageBuffer<T> image(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k)
                image.pixelAt(x, y)[k] = T(k == 3 ? 255 : (x * 37 + y * 91 + k * 53) % 200 + 20);
    return image;
}

// Sets the point in the picker entry and then reports entry 3, which carries it over to the typed
// X and Y. The radius is entry 2 and is set without a notice.
void pickAt(ImageModStuckPixel& mod, float x, float y, float radius)
{
    mod.pixelEntry->asPixel()->points.items[0] = {x, y};
    mod.parameterChanged(3);
    mod.parameterAt(2)->asFloat()->value = radius;
}

// Lists the pixels that differ in at least one sample, row by row from the top. The comparison is
// exact, and both images must have the same size because the loops use the bounds of the first.
template <typename T>
std::vector<std::pair<int, int>> changedPixels(const ImageBuffer<T>& before, const ImageBuffer<T>& after)
{
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            for (int k = 0; k < before.fPixelWidth; ++k)
                if (before.pixelAt(x, y)[k] != after.pixelAt(x, y)[k]) {
                    changed.emplace_back(x, y);
                    // One differing sample is enough; going on would list the pixel again for its
                    // other channels.
                    break;
                }
    return changed;
}

// The list must not be empty, since the sum is divided by its length. Passing the picture from
// before the render keeps the repaired pixel out of the average.
template <typename T>
double meanOf(const ImageBuffer<T>& image, const std::vector<std::pair<int, int>>& pixels, int channel)
{
    double sum = 0.0;
    for (const auto& p : pixels)
        sum += double(image.pixelAt(p.first, p.second)[channel]);
    return sum / double(pixels.size());
}

using Pixels = std::vector<std::pair<int, int>>;

TEST(ImageModStuckPixel, EntriesAndDefaults)
{
    ImageModStuckPixel mod;
    EXPECT_EQ(mod.name, GrowString("Dead Pixel"));
    EXPECT_EQ(mod.version, 2);
    EXPECT_FALSE(mod.hasHoverPreview());
    ASSERT_EQ(mod.parameterCount(), 4);
    const char* names[] = {"Pixel X", "Pixel Y", "Radius", "Pixel"};
    const int styles[] = {3, 3, 0, 13};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mod.parameterAt(i)->name, GrowString(names[i]));
        EXPECT_EQ(mod.parameterAt(i)->controlStyle, styles[i]);
    }
    EXPECT_FALSE(mod.parameterAt(0)->asFloat()->clampMaximum);
    EXPECT_EQ(mod.parameterAt(2)->asFloat()->tickCount, 9);
    // A new mod has -1 here, the state in which the render falls back on the centre of the photo.
    EXPECT_EQ(mod.pixelEntry->asPixel()->points.items[0].x, -1.0f);
    std::unique_ptr<ImageMod> fresh(mod.createInstance());
    EXPECT_EQ(fresh->version, 2);
    // The version given to the constructor is kept, which is how older behaviour stays reachable.
    EXPECT_EQ(ImageModStuckPixel(1).version, 1);
}

// The notice for entry 3 copies the point to the two numbers, and those for entries 0 and 1 copy
// each number back to the point.
TEST(ImageModStuckPixel, ThePickerAndTheTypedCoordinatesStayInStep)
{
    ImageModStuckPixel mod;
    mod.pixelEntry->asPixel()->points.items[0] = {120.0f, 45.0f};
    mod.parameterChanged(3);
    EXPECT_EQ(mod.parameterAt(0)->asFloat()->value, 120.0f);
    EXPECT_EQ(mod.parameterAt(1)->asFloat()->value, 45.0f);
    mod.parameterAt(0)->asFloat()->value = 7.0f;
    mod.parameterChanged(0);
    mod.parameterAt(1)->asFloat()->value = 9.0f;
    mod.parameterChanged(1);
    EXPECT_EQ(mod.pixelEntry->asPixel()->points.items[0].x, 7.0f);
    EXPECT_EQ(mod.pixelEntry->asPixel()->points.items[0].y, 9.0f);
}

// Without a context the centre of 21 x 15 is column 10, row 7. With a left border of 4 the photo
// starts at column 4, so the centre moves to (4 + 20) / 2 = 12.
TEST(ImageModStuckPixel, NothingPickedRepairsTheCentre)
{
    for (const bool withGeometry : {false, true}) {
        SCOPED_TRACE(withGeometry ? "geometry with a border band" : "no context");
        ImageModStuckPixel mod;
        ByteImage image = pattern<uint8_t>(21, 15, 3);
        const ByteImage before(image);
        RenderGeometry g;
        g.outputWidth = 21;
        g.outputHeight = 15;
        g.borderInsets.left = 4; // the photo spans columns 4..20: its centre is column 12
        ApplyContext context;
        context.geometry = &g;
        mod.render8(image, withGeometry ? &context : nullptr);
        const int cx = withGeometry ? 12 : 10, cy = 7;
        EXPECT_EQ(changedPixels(before, image), (Pixels{{cx, cy}}));
    }
}

TEST(ImageModStuckPixel, RadiusOneReplacesOnePixelByItsRingAverage)
{
    // The eight neighbours of (7, 5). In channel 0 they hold 171, 62, 25, 188, 97, 206, 43 and 80,
    // which sum to 872 and average 109, so the picked pixel goes from 134 to 109. Its own value
    // takes no part.
    const Pixels ring = {{8, 5}, {8, 6}, {7, 6}, {6, 6}, {6, 5}, {6, 4}, {7, 4}, {8, 4}};
    {
        ImageModStuckPixel mod;
        pickAt(mod, 7.0f, 5.0f, 1.0f);
        ByteImage image = pattern<uint8_t>(16, 12, 4);
        const ByteImage before(image);
        mod.render8(image, nullptr);
        ASSERT_EQ(changedPixels(before, image), (Pixels{{7, 5}}));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image.pixelAt(7, 5)[k], std::floor(meanOf(before, ring, k)), 1.0) << k;
        EXPECT_EQ(image.pixelAt(7, 5)[3], 255);
    }
    {
        ImageModStuckPixel mod;
        pickAt(mod, 7.2f, 4.6f, 1.0f); // rounds to the same pixel
        FloatImage image = pattern<float>(16, 12, 3);
        const FloatImage before(image);
        mod.renderFloat(image, nullptr);
        ASSERT_EQ(changedPixels(before, image), (Pixels{{7, 5}}));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image.pixelAt(7, 5)[k], meanOf(before, ring, k), 1e-3) << k;
    }
}

TEST(ImageModStuckPixel, ARingPartlyOutsideAveragesWhatIsInside)
{
    ImageModStuckPixel mod;
    pickAt(mod, 0.0f, 0.0f, 1.0f);
    FloatImage image = pattern<float>(6, 5, 3);
    const FloatImage before(image);
    mod.renderFloat(image, nullptr);
    // Three of the eight neighbours of the corner lie in the picture. Channel 0 has 57, 148 and
    // 111 there, so the average is 316 / 3 = 105.33; dividing by eight would darken the corner.
    const Pixels inside = {{1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(image.pixelAt(0, 0)[k], meanOf(before, inside, k), 1e-3);

    // A ring with no pixel inside leaves the picture alone.
    FloatImage single = pattern<float>(1, 1, 3);
    const FloatImage keep(single);
    mod.renderFloat(single, nullptr);
    EXPECT_TRUE(changedPixels(keep, single).empty());
    // With no sample in the ring, an average would be 0 / 0 and write NaN.
    EXPECT_TRUE(std::isfinite(single.data[0]));
}

// The pick and the radius are in full-resolution pixels. At scale 2 the pick (40, 20) lands on
// (20, 10) and the radius 6 becomes 3.
TEST(ImageModStuckPixel, AtHalfScaleRadiusPositionAndMarginHalve)
{
    ImageModStuckPixel mod;
    pickAt(mod, 40.0f, 20.0f, 6.0f);
    EXPECT_EQ(mod.tileMargin(100, 60, 1.0f), 6);
    EXPECT_EQ(mod.tileMargin(100, 60, 2.0f), 3);
    // 6 / 4 is 1.5 and is rounded up, so that the margin still covers the whole ring.
    EXPECT_EQ(mod.tileMargin(100, 60, 4.0f), 2);

    ByteImage image = pattern<uint8_t>(50, 30, 3);
    const ByteImage before(image);
    RenderGeometry g;
    g.outputWidth = 50;
    g.outputHeight = 30;
    g.scale = 2.0f;
    ApplyContext context;
    context.geometry = &g;
    mod.render8(image, &context);
    const Pixels changed = changedPixels(before, image);
    ASSERT_FALSE(changed.empty());
    // A radius left at 6 would change pixels farther than 3 away and fail here; the check of (22,
    // 10) below fails when the repaired disc is too small.
    for (const auto& p : changed)
        EXPECT_LE(std::hypot(p.first - 20, p.second - 10), 3.0) << p.first << "," << p.second;
    EXPECT_NE(std::find(changed.begin(), changed.end(), std::make_pair(20, 10)), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), std::make_pair(22, 10)), changed.end());

    // The image's own scale stands in when there is no geometry.
    ByteImage reduced = pattern<uint8_t>(50, 30, 3);
    reduced.scale = 2.0f;
    mod.render8(reduced, nullptr);
    // The pattern is the same for both pictures, so the earlier copy serves for this one too.
    EXPECT_EQ(changedPixels(before, reduced), changed);
}

TEST(ImageModStuckPixel, Version1IgnoresTheCrop)
{
    RenderGeometry g;
    g.outputWidth = 40;
    g.outputHeight = 30;
    g.cropLeft = 10;
    g.cropTop = 5;
    ApplyContext context;
    context.geometry = &g;
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        ImageModStuckPixel mod(version);
        pickAt(mod, 25.0f, 12.0f, 1.0f);
        ByteImage image = pattern<uint8_t>(40, 30, 3);
        const ByteImage before(image);
        mod.render8(image, &context);
        // Version 2 takes the crop off the pick, (25 - 10, 12 - 5) = (15, 7), while version 1 uses
        // the numbers as they are.
        EXPECT_EQ(changedPixels(before, image), version == 1 ? (Pixels{{25, 12}}) : (Pixels{{15, 7}}));
    }
}

TEST(ImageModStuckPixel, APickOutsideTheRenderedImagePaintsNothing)
{
    struct Case {
        const char* what;
        float x, y;
        int regionX, cropLeft;
    };
    // The picks land at columns 5 - 30 = -25, 4 - 10 = -6 and 90, in an image 30 wide. The radius
    // of 3 does not reach back into it from any of these, so nothing may be painted.
    const Case cases[] = {{"in another region of the view", 5.0f, 5.0f, 30, 0},
                          {"left of the crop", 4.0f, 5.0f, 0, 10},
                          {"past the right edge", 90.0f, 5.0f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageModStuckPixel mod;
        pickAt(mod, c.x, c.y, 3.0f);
        RenderGeometry g;
        g.outputWidth = 80;
        g.outputHeight = 20;
        g.regionX = c.regionX;
        g.cropLeft = c.cropLeft;
        ApplyContext context;
        context.geometry = &g;
        FloatImage image = pattern<float>(30, 20, 4);
        const FloatImage before(image);
        mod.renderFloat(image, &context);
        EXPECT_TRUE(changedPixels(before, image).empty());
    }
}

// Through the geometry step: the pick names a pixel of the full-resolution photo, and it is
// repaired on the same spot of the cropped output at full and at half size.
TEST(ImageModStuckPixel, APickStaysOnItsPhotoPixelThroughTheCropAtEveryScale)
{
    FloatImage source = pattern<float>(80, 40, 3);
    // The pattern stops at 219, so this red sample sets the picked photo pixel apart from its
    // surroundings.
    source.pixelAt(50, 30)[0] = 255.0f;
    ImageModCrop crop;
    crop.parameterAt(1)->asFloat()->value = 0.25f; // 20 pixels off the left
    GrowArray<ImageMod*> mods;
    mods.push(&crop);
    ImageModStuckPixel mod;
    pickAt(mod, 50.0f, 30.0f, 2.0f);
    for (const int width : {60, 30}) {
        SCOPED_TRACE(width);
        FloatImage target;
        RenderGeometry g;
        // Crops and scales the source into target and fills g with the matching numbers. The mod
        // needs that same g to find the pick again.
        source.applyGeometryMods(target, mods, width, width * 2 / 3, true, &g);
        const FloatImage before(target);
        ApplyContext context;
        context.geometry = &g;
        mod.renderFloat(target, &context);
        const float step = 60.0f / float(width);
        // Takes off the 20 cropped columns, divides by the reduction and rounds to the nearest
        // pixel: (30, 30) at width 60 and (15, 15) at width 30.
        const int ex = int((50.0f - 20.0f) / step + 0.5f), ey = int(30.0f / step + 0.5f);
        const Pixels changed = changedPixels(before, target);
        ASSERT_FALSE(changed.empty());
        EXPECT_NE(std::find(changed.begin(), changed.end(), std::make_pair(ex, ey)), changed.end());
        for (const auto& p : changed)
            EXPECT_LE(std::hypot(p.first - ex, p.second - ey), 2.0 / step + 0.01);
    }
}

// Checks mainly that the renders come back. NaN fails ordinary comparisons, so it can slip through
// a clamp, and 1e30 has no int value; both are tried as position, radius and scale.
TEST(ImageModStuckPixel, DamagedValuesRenderWithoutFaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan, 1e30f, -1e30f, -1.5f};
    for (const float v : values) {
        ImageModStuckPixel mod;
        pickAt(mod, v, 3.0f, 4.0f);
        ByteImage image = pattern<uint8_t>(9, 7, 3);
        mod.render8(image, nullptr);
        pickAt(mod, 3.0f, 3.0f, v);
        mod.render8(image, nullptr);
        EXPECT_GE(mod.tileMargin(9, 7, 1.0f), 0);
        RenderGeometry g;
        g.outputWidth = 9;
        g.outputHeight = 7;
        g.scale = v;
        ApplyContext context;
        context.geometry = &g;
        mod.render8(image, &context);
    }
}

} // namespace
