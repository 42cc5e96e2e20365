/*
 * Checks the crop, its embedded aspect ratio choice and the helpers that keep a crop frame usable.
 * The crop stores four edge fractions and lists the ratio mod's two entries among its own, so a
 * ratio selected there reaches constrainedCropMargins along with the edges. Ratios are turned over
 * for portrait pictures, in the margins as in the output sizes. The margin calculation leaves
 * edges that cross as they are; keepMinimumCropFrame is the function that pulls them apart.
 */
#include "mods/utility/ImageModCrop.h"

#include "GeometryTestMods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Entries 1 to 4 hold the left, right, top and bottom edges, each as the fraction of the picture
// cut off from that side.
void setEdges(ImageModCrop& crop, float l, float r, float t, float b)
{
    const float v[4] = {l, r, t, b};
    for (int i = 0; i < 4; ++i)
        crop.parameterAt(1 + i)->asFloat()->value = v[i];
}

// Selects an option by its text. A text that matches none leaves the selection as it was, and
// parameterChanged is not called, so a test that needs its effects calls it itself.
void selectAspect(ImageModAspectRatio& mod, const char* option)
{
    for (int i = 0; i < mod.optionTexts.count; ++i)
        if (mod.optionTexts.items[i] == GrowString(option))
            mod.aspectEntry->asChoice()->selectedIndex = i;
}

TEST(ImageModCrop, EntriesRolesAndStage)
{
    ImageModCrop crop;
    ASSERT_EQ(crop.parameterCount(), 9);
    const char* names[] = {"Straighten", "cp0", "cp1", "cp2", "cp3", "Aspect", "Custom Aspect", "Apply", "Cancel"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(crop.parameterAt(i)->name, GrowString(names[i])) << i;
    // The crop lists the embedded mod's own entry, not a copy, so a change through either is seen
    // by both.
    EXPECT_EQ(crop.parameterAt(5), crop.aspectRatio.aspectEntry);
    EXPECT_EQ(crop.linkedParameters.count, 2);
    EXPECT_TRUE(crop.hasRoleTag(RoleCrop));
    EXPECT_EQ(crop.stage(), StageCrop);
    EXPECT_EQ(crop.kind(), KindEffect);
    EXPECT_FALSE(crop.hasHoverPreview());
    EXPECT_EQ(crop.parameterAt(0)->asFloat()->sliderMinimum, -15.0f);
    EXPECT_EQ(crop.parameterAt(7)->asButton()->buttonId, 0);
    EXPECT_EQ(crop.parameterAt(8)->asButton()->buttonId, 1);
}

TEST(ImageModCrop, CloneCopiesEdgesAngleAndAspect)
{
    ImageModCrop crop;
    setEdges(crop, 0.1f, 0.2f, 0.05f, 0);
    crop.straightenEntry->asFloat()->value = 2.5f;
    selectAspect(crop.aspectRatio, "3:2");
    std::unique_ptr<ImageMod> copy(crop.clone());
    auto* c = dynamic_cast<ImageModCrop*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->straightenAngle(), 2.5f);
    EXPECT_FLOAT_EQ(c->aspectRatio.ratio(), 1.5f);
    EXPECT_FLOAT_EQ(floatParameterValue(*c->parameterAt(2)), 0.2f);
    EXPECT_FLOAT_EQ(floatParameterValue(*c->parameterAt(3)), 0.05f);
    // The copy's linked entries are its own embedded mod's, not the original's.
    EXPECT_EQ(c->parameterAt(5), c->aspectRatio.aspectEntry);
    EXPECT_NE(c->parameterAt(5), crop.parameterAt(5));
}

struct MarginCase {
    const char* aspect;
    float l, r, t, b;
    int w, h;
    CropFractions expected;
};

class ConstrainedMarginsTest : public ::testing::TestWithParam<MarginCase> {};

TEST_P(ConstrainedMarginsTest, WidensTheCropToItsRatio)
{
    const MarginCase& c = GetParam();
    ImageModCrop crop;
    setEdges(crop, c.l, c.r, c.t, c.b);
    selectAspect(crop.aspectRatio, c.aspect);
    CropFractions m;
    constrainedCropMargins(crop, c.w, c.h, &m);
    EXPECT_NEAR(m.left, c.expected.left, 1e-6) << c.aspect;
    EXPECT_NEAR(m.right, c.expected.right, 1e-6) << c.aspect;
    EXPECT_NEAR(m.top, c.expected.top, 1e-6) << c.aspect;
    EXPECT_NEAR(m.bottom, c.expected.bottom, 1e-6) << c.aspect;
}

// Square on 3000 x 2000 keeps 2000 of 3000 columns, so (1 - 2/3) / 2 = 1/6 goes on each side. On
// the 2000 x 3000 portrait 16:9 is turned to 9:16: 3000 x 9 / 16 = 1687.5 columns are kept, a
// share of 0.84375, and (1 - 0.84375) / 2 = 0.078125.
INSTANTIATE_TEST_SUITE_P(
    Table, ConstrainedMarginsTest,
    ::testing::Values(MarginCase{"Square", 0, 0, 0, 0, 3000, 2000, {1.0f / 6, 1.0f / 6, 0, 0}},
                      MarginCase{"16:9", 0, 0, 0, 0, 2000, 3000, {0.078125f, 0.078125f, 0, 0}},
                      MarginCase{"None", 0.1f, 0.2f, 0.3f, 0.05f, 3000, 2000, {0.1f, 0.2f, 0.3f, 0.05f}},
                      MarginCase{"3:2", 0, 0, 0, 0, 3000, 2000, {0, 0, 0, 0}},
                      // Too tall for 2:1: top and bottom grow by (1 - 1 x 1.5 / 2) / 2.
                      MarginCase{"2:1", 0, 0, 0, 0, 3000, 2000, {0, 0, 0.125f, 0.125f}},
                      // Edges that cross keep their fractions and are not widened.
                      MarginCase{"Square", 0.7f, 0.6f, 0, 0, 3000, 2000, {0.7f, 0.6f, 0, 0}}));

TEST(ImageModCrop, EdgesThatHoldNoNumberReadAsZero)
{
    ImageModCrop crop;
    // NaN and an entry of another type read as 0, while 7 is a number and is clamped to 1, the
    // full side. The infinite angle reads as 0 too.
    crop.parameterAt(1)->asFloat()->value = std::nanf("");
    crop.parameterAt(2)->ensureChoice();
    crop.parameterAt(3)->asFloat()->value = 7.0f;
    crop.straightenEntry->asFloat()->value = INFINITY;
    CropFractions m;
    constrainedCropMargins(crop, 100, 100, &m);
    EXPECT_EQ(m.left, 0.0f);
    EXPECT_EQ(m.right, 0.0f);
    EXPECT_EQ(m.top, 1.0f);
    EXPECT_EQ(crop.straightenAngle(), 0.0f);
}

TEST(ImageModAspectRatio, RatiosByName)
{
    ImageModAspectRatio mod;
    EXPECT_FLOAT_EQ(aspectRatioFromName("Square", &mod), 1.0f);
    EXPECT_FLOAT_EQ(aspectRatioFromName("16:9", &mod), 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(aspectRatioFromName("2.39:1", &mod), 2.39f);
    EXPECT_FLOAT_EQ(aspectRatioFromName("None", &mod), 0.0f);
    // Names are matched with case, and one that is not found gives 0, the same as None.
    EXPECT_FLOAT_EQ(aspectRatioFromName("square", &mod), 0.0f);
    mod.customAspectEntry->asFloat()->value = 0.5f;
    EXPECT_FLOAT_EQ(aspectRatioFromName("Custom", &mod), 0.5f);
    // Custom takes its value from the mod; without one the result is 0.
    EXPECT_FLOAT_EQ(aspectRatioFromName("Custom", nullptr), 0.0f);
    EXPECT_EQ(mod.optionTexts.count, 14);
    EXPECT_FALSE(mod.aspectEntry->hoverPreview);
}

TEST(ImageModAspectRatio, OutputSizes)
{
    ImageModAspectRatio mod;
    EXPECT_FLOAT_EQ(mod.outputWidth(3000, 2000), 3000);
    EXPECT_FLOAT_EQ(mod.outputHeight(3000, 2000), 2000);
    selectAspect(mod, "Square");
    EXPECT_FLOAT_EQ(mod.outputWidth(3000, 2000), 2000);
    EXPECT_FLOAT_EQ(mod.outputHeight(3000, 2000), 2000);
    selectAspect(mod, "16:9");
    EXPECT_FLOAT_EQ(mod.outputHeight(2000, 3000), 3000);
    EXPECT_FLOAT_EQ(mod.outputWidth(2000, 3000), 3000.0f * 9.0f / 16.0f);
    selectAspect(mod, "Custom");
    mod.customAspectEntry->asFloat()->value = 0.5f;
    // The custom ratio is turned over as well: 0.5 makes a landscape picture's output taller than
    // wide, while on a portrait picture it acts as 2 and gives a wide one.
    EXPECT_LT(mod.outputWidth(3000, 2000), mod.outputHeight(3000, 2000));
    EXPECT_GT(mod.outputWidth(2000, 3000), mod.outputHeight(2000, 3000));
    EXPECT_TRUE(mod.hasRoleTag(RoleOutputSize));
    EXPECT_EQ(mod.stage(), StageOutput);
    EXPECT_TRUE(mod.fixesAspect());
}

// Custom ratios from a filter file: tiny, huge, infinite, not a number or negative. The
// output keeps at least one pixel a side, and a ratio that is no positive number
// constrains nothing ("None" would otherwise give a width of 0).
TEST(ImageModAspectRatio, ExtremeCustomRatiosKeepAPicture)
{
    ImageModAspectRatio mod;
    selectAspect(mod, "Custom");
    struct Case {
        float ratio;
        float w, h;
    };
    // Dividing 3000 by 1e30 leaves practically nothing, so the one-pixel floor applies. 1e-45 is a
    // denormal whose reciprocal overflows a float to infinity, and the result still has to stay
    // within the picture.
    const Case cases[] = {{1e-30f, 3000, 2000}, {1e30f, 3000, 2000}, {1e-30f, 2000, 3000}, {1e30f, 2000, 3000},
                          {INFINITY, 3000, 2000}, {INFINITY, 2000, 3000}, {1e-45f, 3000, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratio) + " on " + std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        mod.customAspectEntry->asFloat()->value = c.ratio;
        const float w = mod.outputWidth(c.w, c.h), h = mod.outputHeight(c.w, c.h);
        EXPECT_GE(w, 1.0f);
        EXPECT_GE(h, 1.0f);
        EXPECT_LE(w, c.w);
        EXPECT_LE(h, c.h);
    }
    for (const float none : {0.0f, -2.0f, NAN}) {
        mod.customAspectEntry->asFloat()->value = none;
        EXPECT_EQ(mod.outputWidth(3000, 2000), 3000.0f) << none;
        EXPECT_EQ(mod.outputHeight(3000, 2000), 2000.0f) << none;
    }
    selectAspect(mod, "None");
    EXPECT_EQ(mod.outputWidth(2000, 3000), 2000.0f);
    EXPECT_EQ(mod.outputHeight(2000, 3000), 3000.0f);
}

TEST(ImageModAspectRatio, CustomShowsItsValueEntry)
{
    ImageModAspectRatio mod;
    EXPECT_FALSE(mod.customAspectEntry->visible);
    selectAspect(mod, "Custom");
    // Moving the selection has no effect on the layout by itself; this call shows or hides the
    // value entry and raises the flag.
    mod.parameterChanged(0);
    EXPECT_TRUE(mod.customAspectEntry->visible);
    EXPECT_TRUE(mod.takeLayoutChanged());
    // Reading the flag clears it, so a second call reports false until something raises it again.
    EXPECT_FALSE(mod.takeLayoutChanged());
    mod.parameterChanged(0);
    EXPECT_TRUE(mod.takeLayoutChanged()); // every choice of Custom raises it
    selectAspect(mod, "4:3");
    mod.parameterChanged(0);
    EXPECT_FALSE(mod.customAspectEntry->visible);
    EXPECT_TRUE(mod.takeLayoutChanged());
    // Choosing a fixed ratio raises nothing here, because the value entry is already hidden.
    mod.parameterChanged(0);
    EXPECT_FALSE(mod.takeLayoutChanged());
}

TEST(ImageModSize2, BaseKeepsTheSize)
{
    TestPassSize size;
    EXPECT_EQ(size.outputWidth(123, 45), 123);
    EXPECT_EQ(size.outputHeight(123, 45), 45);
    EXPECT_TRUE(size.hasRoleTag(RoleOutputSize));
}

} // namespace

namespace {

// The smallest share is the larger of 1 % and one pixel: 40 pixels give 1 / 40 = 0.025, 1200 give
// 0.01, and an empty side gives 1, the whole.
TEST(ImageModCrop, MinimumShareIsOnePercentAndOnePixel)
{
    struct Case {
        int pixels;
        float atLeast;
    };
    for (const Case c : {Case{1200, 0.01f}, Case{100, 0.01f}, Case{40, 0.025f}, Case{3, 1.0f / 3}, Case{1, 1.0f}, Case{0, 1.0f}}) {
        const float share = minimumCropShare(c.pixels);
        EXPECT_GE(share, c.atLeast) << c.pixels;
        // The share may lie slightly above the exact value, since 1 / pixels rounded down could
        // let the truncation below reach 0 pixels.
        EXPECT_LT(share, c.atLeast + 1e-5f) << c.pixels;
        if (c.pixels > 0)
            EXPECT_GE(int(share * float(c.pixels)), 1) << c.pixels;
    }
}

TEST(ImageModCrop, EdgesThatCrossGiveWayToTheMinimumFrame)
{
    struct Case {
        float nearEdge, farEdge, minimum;
        bool nearGives;
        float nearAfter, farAfter;
    };
    // If less than the minimum is left, the chosen edge gives way: 1 - 0.6 - 0.01 = 0.39. It stops
    // at 0, and then the other edge yields the rest: with 0 and 1 the far edge drops to 0.99.
    const Case cases[] = {
        {0.2f, 0.3f, 0.01f, true, 0.2f, 0.3f},       // wide enough: untouched
        {0.7f, 0.6f, 0.01f, true, 0.39f, 0.6f},      // crossed: the near edge gives
        {0.7f, 0.6f, 0.01f, false, 0.7f, 0.29f},     // or the far one
        {0.0f, 1.0f, 0.01f, true, 0.0f, 0.99f},      // nothing left to give: the other edge does
        {1.0f, 1.0f, 0.025f, false, 0.975f, 0.0f},
    };
    for (const Case& c : cases) {
        float n = c.nearEdge, f = c.farEdge;
        keepMinimumCropFrame(n, f, c.minimum, c.nearGives);
        EXPECT_NEAR(n, c.nearAfter, 1e-6) << c.nearEdge << " " << c.farEdge;
        EXPECT_NEAR(f, c.farAfter, 1e-6) << c.nearEdge << " " << c.farEdge;
        // Compared without a tolerance: rounding must not leave the frame even slightly under the
        // minimum.
        EXPECT_GE(1.0f - (n + f), c.minimum);
        EXPECT_GE(n, 0.0f);
        EXPECT_GE(f, 0.0f);
    }
}

} // namespace
