// The dialog page shown by the real program on an X server: the dialog buttons' faces.

#include <gtest/gtest.h>

#include "tests/gallery/DialogGallery.h"
#include "tests/screenshots/GalleryShot.h"

using namespace gallery::dialogs;

TEST(DialogGalleryScreenshot, ShowsThePlainAndHighlightedButtonFaces)
{
    const QImage shot = testsupport::shootGalleryPage("dialogs");
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(gallery::kScreenWidth, gallery::kScreenHeight));
    const auto leftOfText = [](const QRect& r) { return QPoint(r.x() + 8, r.center().y()); };
    EXPECT_EQ(shot.pixel(leftOfText(kPlainButton)), qRgb(0x64, 0x64, 0x64));
    EXPECT_EQ(shot.pixel(leftOfText(kHighlightedButton)), qRgb(55, 133, 205));
    EXPECT_EQ(shot.pixel(10, 10), gallery::kBackdropColor);
}
