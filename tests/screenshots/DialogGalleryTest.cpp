// The dialog page shown by the real program on an X server: the standard dialog's
// fixed width, the dark faces of the dialogs and the two button colours.

#include <gtest/gtest.h>

#include "tests/gallery/DialogGallery.h"
#include "tests/screenshots/GalleryShot.h"
#include "tests/screenshots/ShotPixels.h"

using namespace gallery::dialogs;
using testsupport::countPixels;

namespace {

const QRgb kWindow = qRgb(0x3c, 0x3c, 0x3c);
const QRgb kPlainFace = qRgb(0x64, 0x64, 0x64);

// The width of the window whose top-left corner is at `at`, measured along a row
// just inside its top edge up to where the backdrop shows again.
int windowWidthAt(const QImage& shot, QPoint at)
{
    const int y = at.y() + 3;
    int x = at.x();
    while (x < shot.width() && shot.pixel(x, y) != gallery::kBackdropColor)
        ++x;
    return x - at.x();
}

}  // namespace

TEST(DialogGalleryScreenshot, ShowsTheDialogsInTheDarkLookWithBothButtonColours)
{
    const QImage shot = testsupport::shootGalleryPage("dialogs");
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(gallery::kScreenWidth, gallery::kScreenHeight));

    // The standard dialog: 500 pixels wide on the window colour, its edge right where
    // it was placed; the form dialog at least 500 too.
    EXPECT_EQ(shot.pixel(kDialogWindowAt.x() - 1, kDialogWindowAt.y() + 3), gallery::kBackdropColor);
    EXPECT_EQ(shot.pixel(kDialogWindowAt + QPoint(2, 3)), kWindow);
    EXPECT_EQ(windowWidthAt(shot, kDialogWindowAt), 500);
    EXPECT_GE(windowWidthAt(shot, kFormDialogAt), 500);
    EXPECT_EQ(shot.pixel(kMessageBoxAt + QPoint(2, 3)), kWindow);

    // Its Cancel and OK buttons show the plain face in the lower right of the dialog.
    const QRect dialogButtons(kDialogWindowAt.x() + 250, kDialogWindowAt.y() + 100, 240, 120);
    EXPECT_GT(countPixels(shot, dialogButtons, [](QRgb p) { return p == kPlainFace; }), 1000);

    // The two sheets of the dialog buttons, left of their texts.
    const auto leftOfText = [](const QRect& r) { return QPoint(r.x() + 8, r.center().y()); };
    EXPECT_EQ(shot.pixel(leftOfText(kPlainButton)), kPlainFace);
    EXPECT_EQ(shot.pixel(leftOfText(kHighlightedButton)), qRgb(55, 133, 205));

    // The frames of the help label above the picture button and of the pop-up menu
    // show their dark fill, stretched from their slices.
    const QRgb frameFill = qRgb(0x26, 0x26, 0x26);
    const QRect aboveButton(kPictureButtonAt.x() + 20, kPictureButtonAt.y() - 40, 180, 38);
    EXPECT_GT(countPixels(shot, aboveButton, [&](QRgb p) { return p == frameFill; }), 2000);
    EXPECT_EQ(shot.pixel(kPictureButtonAt.x() + 100, kPictureButtonAt.y() - 80), gallery::kBackdropColor);
    EXPECT_EQ(shot.pixel(kMenuAt + QPoint(30, 5)), frameFill);

    // White text on the dialogs (the base sheet reaches them from their parent): the
    // message line of the standard dialog has bright grey pixels only.
    const QRect message(kDialogWindowAt.x() + 100, kDialogWindowAt.y() + 25, 300, 30);
    EXPECT_GT(countPixels(shot, message, [](QRgb p) { return qRed(p) > 200 && qRed(p) == qBlue(p); }), 100);
}
