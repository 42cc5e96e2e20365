// The lists-and-windows page shown by the real program on an X server: the open list
// kept inside the window with its first row and its overlay handle, the rotated titles
// of the vertical tabs, and the sub-window's frame.

#include <gtest/gtest.h>

#include "tests/gallery/ListGallery.h"
#include "tests/screenshots/GalleryShot.h"

using namespace gallery::lists;

namespace {

bool light(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

}  // namespace

TEST(ListGalleryScreenshot, OpenListTabsAndSubWindow)
{
    const QImage shot = testsupport::shootGalleryPage("lists");
    ASSERT_FALSE(shot.isNull());

    // The list (120 wide, centred on the chooser) would open 396 pixels above the
    // window; it is kept at its top instead, so the first row is on screen.
    const int listX = kChooserAt.x() + (kChooserSize.width() - 120) / 2;
    const int listY = 0;
    // The first row is the hovered current item: its fill starts 4 pixels in.
    EXPECT_EQ(shot.pixel(listX + 6, listY + 10 + 3), qRgb(50, 50, 50));
    // Its text is drawn in white within the row.
    bool text = false;
    for (int y = listY + 10; y < listY + 32 && !text; ++y)
        for (int x = listX + 10; x < listX + 60 && !text; ++x)
            text = light(shot.pixel(x, y));
    EXPECT_TRUE(text);

    // The overlay bar sits 10 + 3 pixels in from the list's right edge, its track from
    // y 10 to 494; the handle (a third of the track or so) starts at the track's top.
    const int barX = listX + 120 - 13 + 3;
    EXPECT_EQ(shot.pixel(barX, listY + 10 + 60), qRgb(100, 100, 100));
    EXPECT_NE(shot.pixel(barX, listY + 10 + 450), qRgb(100, 100, 100));

    // Each vertical tab holds light (or, inactive, grey) title pixels in its band right of x 7 below y 19.
    for (int i = 0; i < 3; ++i) {
        const int y = kTabsAt.y() + i * kTabStep;
        int found = 0;
        for (int dy = 19; dy < 60; ++dy)
            for (int dx = 7; dx < 20; ++dx)
                found += qRed(shot.pixel(kTabsAt.x() + dx, y + dy)) > 0x60 ? 1 : 0;
        EXPECT_GT(found, 10) << "tab " << i;
        // Its neighbour across the column is the backdrop.
        EXPECT_EQ(shot.pixel(kTabsAt.x() + 30, y + 30), gallery::kBackdropColor);
    }

    // The sub-window's dark fill, well inside its frame.
    const QRgb fill = shot.pixel(kSubWindow.center());
    EXPECT_EQ(qRed(fill), qGreen(fill));
    EXPECT_LE(qRed(fill), 0x2a);
    EXPECT_GE(qRed(fill), 0x1e);
}
