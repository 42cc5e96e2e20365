// The viewer's placement and queries: fit and zoom with their limits, the wheel, the double
// click and the drag, the mappings between the widget and the photo, pixel samples, flips
// and quarter turns, the empty answers without a photo, and the undo history's image steps.

#include <cmath>
#include <ostream>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/UndoCommandChangeImage.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/ViewerSupport.h"

using testsupport::quadrantPhoto;
using testsupport::sendMouse;
using testsupport::sendWheel;
using testsupport::settleRender;
using testsupport::Viewer;

namespace {

// One photo size in an 800 x 600 viewer with the placement it must get, in widget pixels, and the
// zoom that goes with it.
struct PlacementCase {
    const char* name;
    int photoWidth, photoHeight;
    double left, top, width, height;
    float zoom;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PlacementCase& c)
{
    return os << c.name;
}

class FitPlacement : public testing::TestWithParam<PlacementCase> {};

// Fitting leaves 10 pixels free on each side, so the room is 780 x 580, and a photo is never
// enlarged past a zoom of 1. The scaled size is truncated to whole pixels before it is centred:
// 1600 x 1200 at 580 / 1200 is 773.33 wide, kept as 773, so left is (800 - 773) / 2 = 13.5.
TEST_P(FitPlacement, FitsWithTheMarginAndCentres)
{
    const PlacementCase& c = GetParam();
    Viewer v;
    v.open(quadrantPhoto(c.photoWidth, c.photoHeight));
    const DMMediaWidget::Placement p = v.placement();
    EXPECT_TRUE(v.viewer->fitMode);
    EXPECT_FLOAT_EQ(v.viewer->zoom, c.zoom);
    EXPECT_DOUBLE_EQ(p.left, c.left);
    EXPECT_DOUBLE_EQ(p.top, c.top);
    EXPECT_DOUBLE_EQ(p.width, c.width);
    EXPECT_DOUBLE_EQ(p.height, c.height);
}

// An 800 x 600 viewer.
const PlacementCase kPlacements[] = {
    {"SmallerThanTheMarginsAtOne", 300, 200, 250, 200, 300, 200, 1.0f},
    {"JustInsideTheMargins", 780, 580, 10, 10, 780, 580, 1.0f},
    {"OnePixel", 1, 1, 399.5, 299.5, 1, 1, 1.0f},
    // 780 / 1600 first, then the height decides: 580 / 1200.
    {"LargerBothWays", 1600, 1200, 13.5, 10, 773, 580, 580.0f / 1200.0f},
    // The height would truncate to 0: the picture keeps one row on screen.
    {"Panorama", 10000, 10, 10, 299.5, 780, 1, 780.0f / 10000.0f},
    {"Tower", 10, 10000, 399.5, 10, 1, 580, 580.0f / 10000.0f},
};

// The lambda turns the case name into part of the test name, so names in the table must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Viewer, FitPlacement, testing::ValuesIn(kPlacements),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(MediaWidgetZoom, ZeroFitsATenthOfTheFitIsTheFloorAndThereIsNoCeiling)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    // This fit measures against the whole widget without the 10 pixel margin, so it is not the
    // zoom the fitted placement uses. At a UI scale of 1 it is min(600 / 1200, 800 / 1600) = 0.5,
    // while the placement fits at 580 / 1200 = 0.483.
    const float fitZoom = std::min(600.0f / (1200.0f / uiScale()), 800.0f / (1600.0f / uiScale()));

    v.viewer->setZoom(2.0f, 400, 300);
    EXPECT_FALSE(v.viewer->fitMode);
    EXPECT_FLOAT_EQ(v.viewer->zoom, 2.0f);
    EXPECT_DOUBLE_EQ(v.placement().width, 3200.0);

    // A zoom of 0 is a request to fit, not a size; it also turns fit mode back on after the
    // explicit zoom above cleared it.
    v.viewer->setZoom(0.0f, 400, 300);
    EXPECT_TRUE(v.viewer->fitMode);
    EXPECT_FLOAT_EQ(v.viewer->zoom, 580.0f / 1200.0f); // the placement's fit, with its margin

    // 0.01 lies under the floor of 0.1 x 0.5 = 0.05 (UI scale 1) and is raised to it. The result
    // counts as an explicit zoom, so fit mode stays off.
    v.viewer->setZoom(0.01f, 400, 300);
    EXPECT_FALSE(v.viewer->fitMode);
    EXPECT_EQ(v.viewer->zoom, 0.1f * fitZoom);

    v.viewer->setZoom(50.0f, 400, 300);
    EXPECT_EQ(v.viewer->zoom, 50.0f);
    EXPECT_DOUBLE_EQ(v.placement().width, 80000.0);
}

TEST(MediaWidgetZoom, ZoomingAtOneSpotKeepsThePicturePointUnderIt)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    // Widget point (300, 200) lies on the fitted picture; zoom in twice about it.
    const DMMediaWidget::Placement before = v.placement();
    // The horizontal fraction of the picture under the cursor: (300 - 13.5) / 773 = 0.3706. At
    // zoom 2 the picture is 3200 wide, so that fraction lies 1186 pixels in and left has to end
    // near -886.
    const double u = (300 - before.left) / before.width;
    // Two steps on purpose: the first leaves fit mode, the second starts from an explicit zoom,
    // and the anchor has to survive both within one pixel.
    v.viewer->setZoom(1.0f, 300, 200);
    v.viewer->setZoom(2.0f, 300, 200);
    const DMMediaWidget::Placement after = v.placement();
    EXPECT_NEAR(after.left + u * after.width, 300.0, 1.0);
}

// The double click decides by the current zoom. Exactly 1 already belongs to the upper side and
// goes to fit; 0.99 is just below and goes to 1.
TEST(MediaWidgetZoom, DoubleClickFitsFromOneAndZoomsToOneBelowIt)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    v.viewer->setZoom(1.0f, 400, 300);
    sendMouse(*v.viewer, QEvent::MouseButtonDblClick, QPointF(400, 300), Qt::LeftButton);
    EXPECT_TRUE(v.viewer->fitMode);

    v.viewer->setZoom(0.99f, 400, 300);
    sendMouse(*v.viewer, QEvent::MouseButtonDblClick, QPointF(400, 300), Qt::LeftButton);
    EXPECT_FALSE(v.viewer->fitMode);
    EXPECT_EQ(v.viewer->zoom, 1.0f);
}

TEST(MediaWidgetZoom, TheWheelScalesByItsDeltaAndAZeroDeltaChangesNothing)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    v.viewer->setZoom(0.5f, 400, 300);
    sendWheel(*v.viewer, QPointF(400, 300), QPoint(0, 120));
    // The factor grows linearly with the delta: 120 x 0.0007 = 0.084, so 0.5 becomes 0.542. The
    // pixel delta further down follows the same rate, with 100 x 0.0007 = 0.07.
    EXPECT_FLOAT_EQ(v.viewer->zoom, 0.5f * 1.084f);

    v.viewer->setZoom(0.0f, 400, 300);
    // Start from fit mode, because an explicit zoom would clear the flag even if the value came
    // out the same. A wheel event without a delta therefore must not end up as a plain zoom by a
    // factor of 1.
    const float fitted = v.viewer->zoom;
    sendWheel(*v.viewer, QPointF(400, 300), QPoint(0, 0));
    EXPECT_TRUE(v.viewer->fitMode);
    EXPECT_EQ(v.viewer->zoom, fitted);

    // A pixel delta wins over the angle delta.
    v.viewer->setZoom(1.0f, 400, 300);
    // The angle delta alone would enlarge to 1.084; the pixel delta of -100 has the opposite sign,
    // so the result of 0.93 shows which of the two was used.
    sendWheel(*v.viewer, QPointF(400, 300), QPoint(0, 120), QPoint(0, -100));
    EXPECT_FLOAT_EQ(v.viewer->zoom, 1.0f - 0.07f);
}

TEST(MediaWidgetZoom, ToggleFitsFromOneOrMoreAndOtherwiseShowsOneToOne)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    // The fitted zoom of this photo is 0.483, below 1, so the first toggle goes to one to one and
    // the second, now at exactly 1, goes back to fit.
    v.viewer->toggleZoom(); // from fit
    EXPECT_EQ(v.viewer->zoom, 1.0f);
    v.viewer->toggleZoom();
    EXPECT_TRUE(v.viewer->fitMode);
}

// One press serves all three moves, and each target lies far beyond the limit so that only the
// clamp decides where the picture stops.
TEST(MediaWidgetDrag, ThePictureStopsWithAThirdOfTheWidgetCovered)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    v.viewer->setZoom(1.0f, 400, 300);
    sendMouse(*v.viewer, QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton);
    sendMouse(*v.viewer, QEvent::MouseMove, QPointF(9000, 300), Qt::LeftButton);
    // The third is an integer division: 800 / 3 = 266, so the left edge stops at 534. In the
    // opposite direction the right edge stops at 266, and vertically the top stops at 600 - 200 =
    // 400.
    EXPECT_DOUBLE_EQ(v.placement().left, 800 - 800 / 3);
    sendMouse(*v.viewer, QEvent::MouseMove, QPointF(-9000, 300), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(v.placement().left + v.placement().width, 800 / 3);
    sendMouse(*v.viewer, QEvent::MouseMove, QPointF(400, 9000), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(v.placement().top, 600 - 600 / 3);
    sendMouse(*v.viewer, QEvent::MouseButtonRelease, QPointF(400, 9000), Qt::NoButton);
    EXPECT_FALSE(v.viewer->fitMode);
}

TEST(MediaWidgetDrag, TheGrabbedPointFollowsTheCursor)
{
    Viewer v;
    v.open(quadrantPhoto(1600, 1200));
    v.viewer->setZoom(1.0f, 400, 300);
    const DMMediaWidget::Placement before = v.placement();
    QSignalSpy clicks(v.viewer, &DMMediaWidget::emptyClickSignal);
    sendMouse(*v.viewer, QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton);
    // The press itself emits the signal, before it is known whether a drag will follow.
    EXPECT_EQ(clicks.count(), 1);
    sendMouse(*v.viewer, QEvent::MouseMove, QPointF(450, 280), Qt::LeftButton);
    EXPECT_NEAR(v.placement().left - before.left, 50.0, 1.0);
    EXPECT_NEAR(v.placement().top - before.top, -20.0, 1.0);
    // Moving without a button only hovers.
    sendMouse(*v.viewer, QEvent::MouseMove, QPointF(100, 100), Qt::NoButton);
    // No release was sent before this move, so the widget has to go by the buttons the move event
    // carries and not by the earlier press; otherwise the picture would jump after the cursor.
    EXPECT_NEAR(v.placement().left - before.left, 50.0, 1.0);
}

TEST(MediaWidgetPlacement, EveryPlacementIsAnnounced)
{
    Viewer v;
    QSignalSpy moved(v.viewer, &DMMediaWidget::imageRepositionedSignal);
    v.open(quadrantPhoto(300, 200));
    // Opening may announce more than one placement, so the count is kept as a baseline and only
    // growth beyond it is tested.
    const int afterOpen = moved.count();
    EXPECT_GE(afterOpen, 1);
    v.viewer->setZoom(2.0f, 10, 10);
    EXPECT_GT(moved.count(), afterOpen);
}

TEST(MediaWidgetMapping, WidgetToImageClampsOrReportsTheEdge)
{
    Viewer v;
    v.open(quadrantPhoto(300, 200)); // at (250, 200), 300 x 200
    float x = -1, y = -1;
    // The fifth argument adds the crop offset to the result, the sixth clamps the point to the
    // picture. With both off, a point inside maps directly: (400, 250) - (250, 200) = (150, 50) at
    // zoom 1.
    EXPECT_TRUE(v.viewer->widgetToImage(250 + 150, 200 + 50, &x, &y, false, false));
    EXPECT_FLOAT_EQ(x, 150.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);

    struct Probe {
        float x, y;
    };
    // With clamping the call succeeds for points far off the widget too, and the result stays on a
    // real pixel: (-500, 4000) must give (0, 199), and (550, 400), one past the bottom right
    // corner, must give (299, 199).
    const Probe anywhere[] = {{0, 0}, {799, 599}, {-500, 4000}, {550, 400}, {400, 300}};
    for (const Probe& p : anywhere) {
        EXPECT_TRUE(v.viewer->widgetToImage(p.x, p.y, &x, &y, false, true)) << p.x << "," << p.y;
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 299.0f);
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 199.0f);
    }
    // The right edge of the picture is just outside it.
    EXPECT_FALSE(v.viewer->widgetToImage(550, 300, &x, &y, false, false));
    // One pixel left of the picture. Together with the probe at 550 this fixes the covered columns
    // as 250 to 549, first included and end excluded.
    EXPECT_FALSE(v.viewer->widgetToImage(249, 300, &x, &y, false, false));
}

TEST(MediaWidgetMapping, TheCropShrinksTheMappedSizeAndItsOffsetIsAdded)
{
    Viewer v;
    v.open(quadrantPhoto(400, 200));
    ImageModCrop crop;
    // Crop values are fractions of the photo's own side: 0.25 x 400 = 100 columns from the left
    // and 0.5 x 200 = 100 rows from the top, which leaves 300 x 100.
    crop.parameters[1]->asFloat()->value = 0.25f; // left
    crop.parameters[3]->asFloat()->value = 0.5f;  // top
    GrowArray<ImageMod*> list;
    list.push(&crop);
    v.viewer->setModList(list, false);
    settleRender(*v.viewer);

    EXPECT_EQ(v.viewer->outputSize(true, true, true), QSize(300, 100));
    // The first argument chooses whether the crop counts; without it the size is that of the whole
    // photo.
    EXPECT_EQ(v.viewer->outputSize(false, true, true), QSize(400, 200));
    const PixelInsets c = v.viewer->cropRectPixels();
    EXPECT_EQ(c.left, 100);
    EXPECT_EQ(c.top, 100);
    EXPECT_EQ(c.right, 0);
    EXPECT_EQ(c.bottom, 0);

    // The cropped picture (300 x 100) sits at (250, 250).
    const DMMediaWidget::Placement p = v.placement();
    EXPECT_DOUBLE_EQ(p.width, 300.0);
    float x = 0, y = 0;
    // With the crop offset on, the result is in coordinates of the uncropped photo: 30 + 100 = 130
    // across and 10 + 100 = 110 down. Mapping these back below must land on the starting point, so
    // both directions have to use the same offset.
    ASSERT_TRUE(v.viewer->widgetToImage(float(p.left + 30), float(p.top + 10), &x, &y, true, false));
    EXPECT_FLOAT_EQ(x, 130.0f);
    EXPECT_FLOAT_EQ(y, 110.0f);
    float wx = 0, wy = 0;
    ASSERT_TRUE(v.viewer->imageToWidget(x, y, &wx, &wy, true));
    EXPECT_FLOAT_EQ(wx, float(p.left + 30));
    EXPECT_FLOAT_EQ(wy, float(p.top + 10));

    // A disabled crop still names its rectangle but no longer crops the output.
    crop.enabled = false;
    // The list is handed over again because the flag was changed on the mod itself; only then is
    // the output size read anew.
    v.viewer->setModList(list, false);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->outputSize(true, true, true), QSize(400, 200));
    EXPECT_EQ(v.viewer->cropRectPixels().left, 100);
}

TEST(MediaWidgetMapping, CropEdgesThatMeetMapWithoutDividingByZero)
{
    Viewer v;
    v.open(quadrantPhoto(400, 200));
    ImageModCrop crop;
    // Half taken from each of two facing sides leaves 400 - 200 - 200 = 0 columns, the case where
    // a mapping by the cropped width would divide by zero. The output keeps at least one column
    // instead.
    crop.parameters[1]->asFloat()->value = 0.5f;
    crop.parameters[2]->asFloat()->value = 0.5f;
    GrowArray<ImageMod*> list;
    list.push(&crop);
    v.viewer->setModList(list, false);
    settleRender(*v.viewer);
    // Starting from NAN makes the finite checks fail as well when the call writes nothing.
    float wx = NAN, wy = NAN;
    v.viewer->imageToWidget(200, 100, &wx, &wy, true);
    EXPECT_TRUE(std::isfinite(wx));
    EXPECT_TRUE(std::isfinite(wy));
    EXPECT_GE(v.viewer->outputSize(true, true, true).width(), 1);
    EXPECT_FALSE(v.viewer->displayImageCopy().isNull());
}

TEST(MediaWidgetSamples, APixelOnThePictureIsItsColourAndOutsideIsInvalid)
{
    Viewer v;
    v.open(quadrantPhoto(300, 200, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}));
    // Minus the placement at (250, 200) this is photo pixel (225, 150), past the middle at (150,
    // 100) both ways. The four colours are given in the order top left, top right, bottom left,
    // bottom right.
    const PixelSample inside = v.viewer->pixelAt(250 + 225, 200 + 150); // bottom-right quadrant
    EXPECT_TRUE(inside.valid);
    EXPECT_EQ(inside.x, 225);
    EXPECT_EQ(inside.y, 150);
    EXPECT_FLOAT_EQ(inside.red, 255.0f);
    EXPECT_FLOAT_EQ(inside.green, 255.0f);
    EXPECT_FLOAT_EQ(inside.blue, 0.0f);
    EXPECT_FLOAT_EQ(inside.alpha, 255.0f);

    const PixelSample outside = v.viewer->pixelAt(10, 10);
    EXPECT_FALSE(outside.valid);
    // An invalid sample still carries full alpha, so callers have to look at the valid flag and
    // not at the alpha.
    EXPECT_FLOAT_EQ(outside.alpha, 255.0f);
}

TEST(MediaWidgetSamples, AFourChannelPictureGivesItsAlpha)
{
    Viewer v;
    FloatImage* photo = quadrantPhoto(300, 200, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 4);
    // The fourth channel is overwritten everywhere before the photo is handed over, so the sample
    // cannot depend on which quadrant it hits; widget (400, 300) is photo pixel (150, 100).
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            photo->pixelAt(x, y)[3] = 100.0f;
    v.open(photo);
    const PixelSample s = v.viewer->pixelAt(400, 300);
    ASSERT_TRUE(s.valid);
    EXPECT_FLOAT_EQ(s.alpha, 100.0f);
}

TEST(MediaWidgetEdit, RotateRightTurnsTheBottomLeftToTheTopLeft)
{
    Viewer v;
    v.open(quadrantPhoto(300, 200, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}));
    // A right turn puts source pixel (y, oldHeight - 1 - x) at (x, y). So (0, 0) comes from (0,
    // 199) and (199, 299) comes from (299, 0), the two corners sampled below.
    v.viewer->rotateMedia(true);
    FloatImage* photo = v.viewer->lockMediaImage();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 200);
    EXPECT_EQ(photo->height, 300);
    EXPECT_FLOAT_EQ(photo->pixelAt(0, 0)[2], 255.0f); // blue was bottom-left
    EXPECT_FLOAT_EQ(photo->pixelAt(199, 299)[1], 255.0f); // green was top-right
    v.viewer->unlockMediaImage();
    EXPECT_EQ(v.viewer->outputSize(true, true, true), QSize(200, 300));
    EXPECT_DOUBLE_EQ(v.placement().height, 300.0);

    v.viewer->rotateMedia(false);
    // The image is fetched again after the turn, since a pointer from an earlier lock says nothing
    // about the image held now. A left turn must undo the right one exactly, so red is back at the
    // top left.
    photo = v.viewer->lockMediaImage();
    EXPECT_EQ(photo->width, 300);
    EXPECT_FLOAT_EQ(photo->pixelAt(0, 0)[0], 255.0f);
    v.viewer->unlockMediaImage();
}

TEST(MediaWidgetEdit, FlipsMirrorEveryRowAndColumnIncludingTheMiddle)
{
    Viewer v;
    // Three columns and three rows: the middle ones stay.
    auto* photo = new FloatImage(3, 3, 3);
    // Each sample gets a value of its own from row, column and channel, so a mixed up axis or
    // channel cannot pass unnoticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k)
                photo->pixelAt(x, y)[k] = float(10 * y + x + 100 * k);
    v.open(photo);
    v.viewer->flipMedia(true, true);
    FloatImage* flipped = v.viewer->lockMediaImage();
    ASSERT_NE(flipped, nullptr);
    // Both flips together are a half turn: (0, 0) must hold what was at (2, 2), for channel 1 that
    // is 20 + 2 + 100 = 122.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(flipped->pixelAt(x, y)[k], float(10 * (2 - y) + (2 - x) + 100 * k));
    v.viewer->unlockMediaImage();
}

TEST(MediaWidgetEmpty, WithoutAPhotoEveryQueryAnswersItsEmptyValue)
{
    Viewer v;
    // 7 is a marker, so the check further down can tell an untouched output from one that was set
    // to zero.
    float x = 7, y = 7;
    EXPECT_FALSE(v.viewer->hasMedia());
    EXPECT_FALSE(v.viewer->pixelAt(400, 300).valid);
    EXPECT_EQ(v.viewer->bitDepth(), 0);
    // Clamping is on here and the call still fails: without a picture there is no pixel to clamp
    // to.
    EXPECT_FALSE(v.viewer->widgetToImage(400, 300, &x, &y, true, true));
    EXPECT_FALSE(v.viewer->imageToWidget(1, 1, &x, &y, true));
    const PixelInsets c = v.viewer->cropRectPixels(&x);
    EXPECT_EQ(c.left + c.right + c.top + c.bottom, 0);
    EXPECT_EQ(x, 7.0f); // straighten untouched
    EXPECT_EQ(v.viewer->lockMediaImage(), nullptr);
    EXPECT_EQ(v.viewer->lockVideo(), nullptr);
    // Called although the lock gave null, so callers may pair the two calls without testing the
    // pointer first.
    v.viewer->unlockVideo();
    EXPECT_EQ(v.viewer->videoSourceQuery(), 1);
    v.viewer->setZoom(50.0f, 10, 10); // no output size: nothing divides by it
    EXPECT_TRUE(std::isfinite(v.viewer->zoom));
}

TEST(MediaWidgetEmpty, ClosingForgetsThePhotoAndItsInformation)
{
    Viewer v;
    MediaInfo info;
    info.bitsPerSample = 16;
    v.viewer->setMediaImage(quadrantPhoto(30, 20), &info);
    settleRender(*v.viewer);
    EXPECT_EQ(v.viewer->bitDepth(), 16);
    EXPECT_FALSE(v.viewer->displayImageCopy().isNull());
    v.viewer->closeMedia();
    EXPECT_FALSE(v.viewer->hasMedia());
    EXPECT_EQ(v.viewer->bitDepth(), 0);
    // The media information falls back to its default of 8 bits, while the bit depth query answers
    // 0 because nothing is open; the two are not interchangeable after closing.
    EXPECT_EQ(v.viewer->mediaInfo().bitsPerSample, 8);
    EXPECT_TRUE(v.viewer->displayImageCopy().isNull());
}

TEST(MediaWidgetVisible, TheVisiblePartFollowsThePlacement)
{
    // The expected edges are source pixels, with right and bottom included in the rectangle.
    struct Case {
        DMMediaWidget::Placement placement;
        int left, top, right, bottom;
    };
    // A 1000 x 500 source in an 800 x 600 widget.
    const Case cases[] = {
        {{100, 50, 600, 300}, 0, 0, 999, 499},     // all of it on screen
        {{-500, -250, 2000, 1000}, 249, 124, 650, 425},
        {{0, 0, 0, 0}, 0, 0, 999, 499},            // no placement: the whole source
        {{900, 700, 100, 50}, 0, 0, 0, 0},         // off screen to the bottom right
    };
    for (const Case& c : cases) {
        // The second case shows the widening by a pixel: at scale 2 the widget covers source
        // columns (0 + 500) / 2 = 250 to (800 + 500) / 2 = 650, and the result runs from 249 to
        // 650. Rows go the same way, 125 becoming 124 and the end staying at 425. The ends are cut
        // at the source's last pixel, 999 and 499.
        const DMMediaWidget::PixelRect r = DMMediaWidget::visibleRect(c.placement, 800, 600, 1000, 500);
        EXPECT_EQ(r.left, c.left) << c.placement.left;
        EXPECT_EQ(r.top, c.top) << c.placement.top;
        EXPECT_EQ(r.right, c.right) << c.placement.left;
        EXPECT_EQ(r.bottom, c.bottom) << c.placement.top;
    }
    const DMMediaWidget::PixelRect none = DMMediaWidget::visibleRect({0, 0, 10, 10}, 800, 600, 0, 0);
    // With inclusive edges a right of 0 would still mean one column, so an empty source is told by
    // a negative right.
    EXPECT_LT(none.right, 0);
}

} // namespace

namespace {

TEST(MediaWidgetUndo, AnImageStepRestoresThePixelsOfTheShownPhotoOnly)
{
    Viewer v;
    v.open(quadrantPhoto(40, 30));
    // Locked only to learn which photo is shown. The step is made for this image; reading or
    // writing its pixels later takes the lock again.
    FloatImage* photo = v.viewer->lockMediaImage();
    v.viewer->unlockMediaImage();
    UndoCommandChangeImage step(photo, v.viewer);
    // The step has to record before the fill, or it would save the black pixels and undo would
    // restore nothing.
    ASSERT_TRUE(step.record());
    photo = v.viewer->lockMediaImage();
    photo->fill(0.0f, 0.0f, 0.0f, 255.0f);
    v.viewer->unlockMediaImage();
    // The pixels were edited in place, which the viewer does not see by itself; this call tells it
    // to show them.
    v.viewer->mediaImageChanged();
    settleRender(*v.viewer);
    EXPECT_FLOAT_EQ(v.viewer->pixelAt(400, 300).red, 0.0f);

    ASSERT_TRUE(step.undo());
    settleRender(*v.viewer);
    // A 40 x 30 photo sits at (380, 285), so this is photo pixel (5, 5). Undo also exchanges the
    // contents, leaving the step with the black picture for a redo.
    EXPECT_FLOAT_EQ(v.viewer->pixelAt(380 + 5, 285 + 5).red, 255.0f); // top-left quadrant again

    // Another photo, even at the same address, is not the one the step was made for.
    const uint64_t generation = v.viewer->mediaGeneration();
    v.open(quadrantPhoto(40, 30));
    // The generation grows with each opened photo, which tells two photos apart even where their
    // addresses match.
    EXPECT_GT(v.viewer->mediaGeneration(), generation);
    step.undo(); // would bring back the black picture it now holds
    settleRender(*v.viewer);
    EXPECT_FLOAT_EQ(v.viewer->pixelAt(380 + 5, 285 + 5).red, 255.0f);
}

} // namespace
