/*
 * Checks the behaviour a border inherits from its base class, using a test border that adds no
 * band. Its natural size is the photo after straightening and cropping; the resize methods fit
 * that size into a box, or fill the box when the exact flag is set. The 8-bit and float paths have
 * to give the same dimensions, and a crop that leaves nothing still has to yield a picture.
 */
#include "mods/utility/ImageModBorder.h"

#include "GeometryTestMods.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ImageModBorder, BaseOverridesAndRole)
{
    TestPlainBorder border;
    EXPECT_TRUE(border.hasRoleTag(RoleBorder));
    EXPECT_EQ(border.stage(), StageOutput);
    EXPECT_EQ(border.kind(), KindBorder);
    EXPECT_EQ(border.findBorder(), &border);
    EXPECT_FALSE(border.hasHoverPreview());
    EXPECT_FLOAT_EQ(border.frameAspect(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(border.windowAspect(0.7f), 0.7f);
}

TEST(ImageModBorder, NaturalSizeIsTheStraightenedCroppedPhoto)
{
    TestPlainBorder border;
    float w = 0, h = 0;
    border.outputSize(1000, 800, nullptr, 0, &w, &h);
    EXPECT_FLOAT_EQ(w, 1000);
    EXPECT_FLOAT_EQ(h, 800);
    CropFractions crop{0.1f, 0.1f, 0.25f, 0};
    // The side margins leave 1000 x (1 - 0.2) = 800, the top one 800 x (1 - 0.25) = 600.
    border.outputSize(1000, 800, &crop, 0, &w, &h);
    EXPECT_FLOAT_EQ(w, 800);
    EXPECT_FLOAT_EQ(h, 600);
    // At 90 degrees the largest 4:3 frame inside the turned photo is 300 wide and 225 high; the
    // tolerance absorbs the trigonometry.
    border.outputSize(400, 300, nullptr, 90, &w, &h);
    EXPECT_NEAR(w, 300, 1e-3);
    EXPECT_NEAR(h, 225, 1e-3);
}

struct FitCase {
    int sourceW, sourceH;
    float boxW, boxH;
    bool exact;
    int expectW, expectH;
};

class BorderFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(BorderFitTest, FitsTheNaturalSizeIntoTheBox)
{
    const FitCase& c = GetParam();
    FloatImage src(c.sourceW, c.sourceH, 3);
    src.fill(10, 20, 30, 255);
    TestPlainBorder border;
    FloatImage target;
    FloatImage* out = border.cropRotateResizeFloat(src, &target, c.boxW, c.boxH, nullptr, 0, c.exact);
    EXPECT_EQ(out, &target);
    EXPECT_EQ(target.width, c.expectW);
    EXPECT_EQ(target.height, c.expectH);
    EXPECT_EQ(target.borderInsets.left, 0);

    ByteImage src8(c.sourceW, c.sourceH, 3);
    src8.fill(10, 20, 30, 255);
    // With a null target the method creates the image and the caller owns it; the float call above
    // fills the given target and returns it.
    std::unique_ptr<ByteImage> made(border.cropRotateResize8(src8, nullptr, c.boxW, c.boxH, nullptr, 0, c.exact));
    EXPECT_EQ(made->width, c.expectW);
    EXPECT_EQ(made->height, c.expectH);
    EXPECT_EQ(made->pixelAt(made->width / 2, made->height / 2)[1], 20);
}

// The tighter side decides the scale: 3000 x 2000 into 1000 x 1000 gives 1000 x 666.7, rounded to
// 667. The last row sets exact and ignores the ratio.
INSTANTIATE_TEST_SUITE_P(Table, BorderFitTest,
                         ::testing::Values(FitCase{3000, 2000, 1000, 1000, false, 1000, 667},
                                           FitCase{2000, 3000, 1000, 1000, false, 667, 1000},
                                           FitCase{300, 200, 150, 100, false, 150, 100},
                                           FitCase{3000, 2000, 640, 640, true, 640, 640}));

TEST(ImageModBorder, DegenerateCropStillGivesAPicture)
{
    FloatImage src(100, 80, 3);
    src.fill(50, 50, 50, 255);
    TestPlainBorder border;
    CropFractions crop{0.6f, 0.6f, 0, 0};
    FloatImage target;
    // Edges that cross keep one source pixel: a photo 1 x 80, fitted into the box.
    float w = 0, h = 0;
    border.outputSize(100, 80, &crop, 0, &w, &h);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(h, 80.0f);
    // The scale is 30 / 80, which would make the width 0.375, so it is held at one pixel.
    border.cropRotateResizeFloat(src, &target, 40, 30, &crop, 0, false);
    EXPECT_EQ(target.width, 1);
    EXPECT_EQ(target.height, 30);
    EXPECT_EQ(target.pixelAt(0, 15)[0], 50.0f);
    // With the exact flag the box is filled whatever the crop.
    border.cropRotateResizeFloat(src, &target, 40, 30, &crop, 0, true);
    EXPECT_EQ(target.width, 40);
    EXPECT_EQ(target.height, 30);
    EXPECT_EQ(target.pixelAt(20, 15)[0], 50.0f);
}

} // namespace
