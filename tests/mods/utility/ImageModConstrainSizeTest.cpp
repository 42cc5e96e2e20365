/*
 * Checks two ways of choosing an output size: one fits the picture's ratio inside limits, the
 * other asks for fixed dimensions whatever the picture. For the first, a limit that is no positive
 * finite number constrains nothing, the tightest of the remaining ones wins, and the result keeps
 * at least one pixel a side. A box and a longest side exclude each other when edited, which
 * parameterChanged enforces for the entry just changed. The version decides whether the longest
 * side is visible, so it has to survive cloning and a round trip through a filter file.
 */
#include "mods/utility/ImageModConstrainSize.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/FilterFile.h"
#include "mods/utility/ImageModExactSize.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Sets the value without calling parameterChanged, so limits of both kinds can be combined; the
// test of the clearing rule calls it itself.
void setValue(ImageMod& mod, int index, float v)
{
    mod.parameterAt(index)->asFloat()->value = v;
}

float valueOf(const ImageMod& mod, int index)
{
    return floatParameterValue(*mod.parameterAt(index));
}

TEST(ImageModConstrainSize, EntriesNamesAndVersions)
{
    ImageModConstrainSize mod;
    EXPECT_EQ(mod.name, GrowString("Output Size"));
    EXPECT_EQ(mod.label(), GrowString("Maximum Size"));
    EXPECT_EQ(mod.version, 2);
    ASSERT_EQ(mod.parameterCount(), 4);
    const char* names[] = {"Width", "Height", "Maximum Side", "Quality"};
    const char* shown[] = {"Max Width", "Max Height", "Longest Side", "Quality"};
    const float defaults[] = {1200, 1200, 0, 85};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mod.parameterAt(i)->name, GrowString(names[i]));
        EXPECT_EQ(mod.parameterAt(i)->caption(), GrowString(shown[i]));
        EXPECT_EQ(mod.parameterAt(i)->controlStyle, 3);
        EXPECT_EQ(valueOf(mod, i), defaults[i]);
    }
    EXPECT_FALSE(mod.parameterAt(2)->visible);
    EXPECT_FALSE(mod.parameterAt(3)->visible);
    EXPECT_FALSE(mod.parameterAt(0)->asFloat()->clampMaximum);
    EXPECT_TRUE(mod.parameterAt(3)->asFloat()->clampMaximum);
    EXPECT_TRUE(mod.hasRoleTag(RoleOutputSize));
    EXPECT_EQ(mod.stage(), StageOutput);
    EXPECT_FALSE(mod.hasHoverPreview());
    EXPECT_FALSE(mod.fixesAspect());
    EXPECT_TRUE(mod.locksAspect());

    // Version 1 shows the longest side. A clone keeps both version and visibility, and
    // setVersion(2) hides the entry on an existing instance.
    ImageModConstrainSize old(1);
    EXPECT_TRUE(old.parameterAt(2)->visible);
    std::unique_ptr<ImageMod> copy(old.clone());
    EXPECT_EQ(copy->version, 1);
    EXPECT_TRUE(copy->parameterAt(2)->visible);
    copy->setVersion(2);
    EXPECT_FALSE(copy->parameterAt(2)->visible);
}

// width, height and side are the limits, w x h is the picture, and the last two are the size
// expected from it.
struct ConstrainCase {
    int version;
    float width, height, side;
    float w, h;
    float expectW, expectH;
};

class ConstrainTest : public ::testing::TestWithParam<ConstrainCase> {};

TEST_P(ConstrainTest, LargestBoxOfThePicturesRatio)
{
    const ConstrainCase& c = GetParam();
    ImageModConstrainSize mod(c.version);
    setValue(mod, 0, c.width);
    setValue(mod, 1, c.height);
    setValue(mod, 2, c.side);
    EXPECT_EQ(mod.outputWidth(c.w, c.h), c.expectW);
    EXPECT_EQ(mod.outputHeight(c.w, c.h), c.expectH);
}

// A limit of 0 is off. With 1920 x 0 only the width counts, giving a height of 1920 / 1.5 = 1280.
// With width 800 and side 1000 the side would allow 1000 x 667, so the tighter width wins: 800 /
// 1.5 = 533.3, rounded to 533. In the last row a height of 1 / 5000 is raised to one pixel.
INSTANTIATE_TEST_SUITE_P(
    Table, ConstrainTest,
    ::testing::Values(ConstrainCase{2, 1200, 1200, 0, 3000, 2000, 1200, 800},
                      // Smaller pictures are enlarged to fill the box.
                      ConstrainCase{2, 1200, 1200, 0, 600, 400, 1200, 800},
                      ConstrainCase{2, 1920, 0, 0, 3000, 2000, 1920, 1280},
                      ConstrainCase{2, 0, 0, 0, 3000, 2000, 3000, 2000},
                      ConstrainCase{1, 0, 0, 1000, 3000, 2000, 1000, 667},
                      ConstrainCase{1, 0, 0, 1000, 2000, 3000, 667, 1000},
                      ConstrainCase{1, 800, 0, 1000, 3000, 2000, 800, 533},
                      // An exactly equal ratio takes the second branch.
                      ConstrainCase{2, 300, 200, 0, 3000, 2000, 300, 200},
                      // Values a filter file may hold: not numbers, infinite, negative.
                      ConstrainCase{2, NAN, 1200, NAN, 3000, 2000, 1800, 1200},
                      ConstrainCase{2, -5, -5, -5, 3000, 2000, 3000, 2000},
                      ConstrainCase{2, INFINITY, 1200, 0, 3000, 2000, 1800, 1200},
                      // A picture without area still gives one pixel.
                      ConstrainCase{2, 1200, 1200, 0, 0, 0, 1, 1200},
                      ConstrainCase{2, 1, 1, 0, 5000, 1, 1, 1}));

TEST(ImageModConstrainSize, PositiveValuesClearTheOtherKindOfLimit)
{
    struct Step {
        int index;
        float value;
        float width, height, side; // after the change
    };
    // The steps share one mod, so each starts from the state the previous one left and their order
    // matters. The first one finds the default 1200 x 1200 box and clears it.
    const Step steps[] = {
        {2, 1000, 0, 0, 1000},   // a longest side clears the box
        {2, 0, 0, 0, 0},         // 0 clears nothing
        {2, 900, 0, 0, 900},
        {0, 1920, 1920, 0, 0},   // a width clears the longest side
        {2, 800, 0, 0, 800},
        {1, 1080, 0, 1080, 0},   // so does a height
        {0, 0, 0, 1080, 0},
        {3, 90, 0, 1080, 0},     // Quality clears nothing
    };
    ImageModConstrainSize mod(1);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.index) + "=" + std::to_string(s.value));
        setValue(mod, s.index, s.value);
        mod.parameterChanged(s.index);
        EXPECT_EQ(valueOf(mod, 0), s.width);
        EXPECT_EQ(valueOf(mod, 1), s.height);
        EXPECT_EQ(valueOf(mod, 2), s.side);
    }
    // An entry of another type is made a Float before it is cleared.
    mod.parameterAt(0)->ensureChoice();
    setValue(mod, 2, 500);
    mod.parameterChanged(2);
    ASSERT_NE(mod.parameterAt(0)->asFloat(), nullptr);
    EXPECT_EQ(valueOf(mod, 0), 0.0f);
}

// A version 1 file stores "Maximum Side" before "Quality": reading it back keeps the side.
TEST(ImageModConstrainSize, VersionOneFileKeepsItsLongestSide)
{
    testsupport::TempFolder folder;
    std::unique_ptr<ImageMod> mod(new ImageModConstrainSize(1));
    // The box is switched off so that the width of 1000 checked at the end can only come from the
    // side; if the side were lost, 3000 would come back.
    setValue(*mod, 0, 0);
    setValue(*mod, 1, 0);
    setValue(*mod, 2, 1000);
    setValue(*mod, 3, 70);
    GrowArray<ImageMod*> list;
    list.push(mod.get());
    const std::string path = folder / "size.lyf";
    ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str())));
    GrowArray<ImageMod*> prototypes;
    // The prototype has the default version 2 while the file says 1, so the version has to come
    // from the file. It lives on the stack, so the array must not delete its elements.
    ImageModConstrainSize prototype;
    prototypes.push(&prototype);
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), prototypes, &status);
    ASSERT_EQ(read.count, 1);
    // The mods that readFilterFile creates belong to the caller, so this one is taken over at
    // once.
    std::unique_ptr<ImageMod> back(read.items[0]);
    EXPECT_EQ(back->version, 1);
    EXPECT_TRUE(back->parameterAt(2)->visible);
    EXPECT_EQ(valueOf(*back, 2), 1000.0f);
    EXPECT_EQ(valueOf(*back, 3), 70.0f);
    EXPECT_EQ(static_cast<ImageModConstrainSize*>(back.get())->outputWidth(3000, 2000), 1000.0f);
    EXPECT_TRUE(back->equals(*mod));
}

TEST(ImageModExactSize, AsksForItsSizeWhateverThePicture)
{
    ImageModExactSize mod;
    EXPECT_EQ(mod.name, GrowString("Output Size Exact"));
    EXPECT_EQ(mod.label(), GrowString("Exact Size"));
    ASSERT_EQ(mod.parameterCount(), 2);
    EXPECT_EQ(mod.parameterAt(0)->controlStyle, 3);
    EXPECT_EQ(mod.parameterAt(1)->asFloat()->minimum, 1.0f);
    EXPECT_TRUE(mod.fixesAspect());
    EXPECT_FALSE(mod.locksAspect());
    EXPECT_TRUE(mod.hasRoleTag(RoleOutputSize));
    setValue(mod, 0, 800);
    setValue(mod, 1, 600);
    EXPECT_EQ(mod.outputWidth(3000, 2000), 800.0f);
    EXPECT_EQ(mod.outputHeight(3000, 2000), 600.0f);
    EXPECT_EQ(mod.outputWidth(1, 1), 800.0f);
    // Values below 1 and NaN give one pixel, as does an entry that is no longer a Float.
    for (const float bad : {0.0f, -10.0f, NAN, 0.25f}) {
        setValue(mod, 0, bad);
        EXPECT_EQ(mod.outputWidth(3000, 2000), 1.0f) << bad;
    }
    mod.parameterAt(1)->ensureChoice();
    EXPECT_EQ(mod.outputHeight(3000, 2000), 1.0f);
}

// 800 x 800 on a 3000 x 2000 picture: the crop is trimmed equally left and right.
TEST(ImageModExactSize, GeometryTrimsTheCropToASquare)
{
    FloatImage src(300, 200, 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Red holds the column and green the row, so a target pixel tells which source pixel
            // it came from. Red wraps at 256, but the square ends at column 250, before the wrap.
            float* p = src.pixelAt(x, y);
            p[0] = float(x % 256);
            p[1] = float(y);
            p[2] = 0;
        }
    std::unique_ptr<ImageModExactSize> mod(new ImageModExactSize());
    setValue(*mod, 0, 80);
    setValue(*mod, 1, 80);
    GrowArray<ImageMod*> list;
    list.push(mod.get());
    int w = 0, h = 0;
    bool resampled = false;
    // Works from the numbers alone, without an image; the geometry step below has to arrive at the
    // same 80 x 80.
    computeOutputSize(&w, &h, &resampled, nullptr, 300, 200, list, 0, 0);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 80);
    EXPECT_TRUE(resampled);
    FloatImage target;
    // A ratio of 1 on 300 x 200 keeps 200 columns, so (300 - 200) / 2 = 50 are cut on either side.
    src.applyGeometryMods(target, list, 0, 0, false, nullptr);
    ASSERT_EQ(target.width, 80);
    ASSERT_EQ(target.height, 80);
    // The square shows source columns 50..250, 2.5 columns per output column: pixel x
    // reads column 50 + 2.5 x, so the first and last read 50 and 247.5.
    EXPECT_NEAR(target.pixelAt(0, 40)[0], 50.0f, 1.0f);
    EXPECT_NEAR(target.pixelAt(79, 40)[0], 247.5f, 1.0f);
    EXPECT_NEAR(target.pixelAt(40, 0)[1], 0.0f, 1.0f);
}

} // namespace
