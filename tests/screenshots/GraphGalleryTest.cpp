// The graphs-and-inspector page shown by the real program on an X server: the luminance
// histogram of a picture with black and white quarters tints its outer quarters red and
// the RGB histogram does not; the inspector shows its texts and swatch; the timeline's
// bubble floats above its handle.

#include <gtest/gtest.h>

#include "tests/gallery/GraphGallery.h"
#include "tests/screenshots/GalleryShot.h"

using namespace gallery::graphs;

namespace {

bool redTinted(QRgb c)
{
    return qRed(c) > qGreen(c) + 30 && qRed(c) > qBlue(c) + 30;
}

bool light(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

int lightPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += light(shot.pixel(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

TEST(GraphGalleryScreenshot, HistogramTintsInspectorAndTimeline)
{
    const QImage shot = testsupport::shootGalleryPage("graphs");
    ASSERT_FALSE(shot.isNull());

    // The graphs fill each window 10 pixels in: 280 x 180.
    const QRect lum = kGraphWindows[0].adjusted(10, 10, -10, -10);
    const QRect rgb = kGraphWindows[1].adjusted(10, 10, -10, -10);
    for (int y : {30, 90}) {
        EXPECT_TRUE(redTinted(shot.pixel(lum.left() + 30, lum.top() + y)));
        EXPECT_TRUE(redTinted(shot.pixel(lum.right() - 30, lum.top() + y)));
        EXPECT_FALSE(redTinted(shot.pixel(lum.left() + 100, lum.top() + y)));
        EXPECT_FALSE(redTinted(shot.pixel(rgb.left() + 30, rgb.top() + y)));
        EXPECT_FALSE(redTinted(shot.pixel(rgb.right() - 30, rgb.top() + y)));
    }

    // The inspector: its title and caption texts are light, the swatch is the pixel's
    // colour (255, 127, 12 truncated), left of the text column.
    const QRect content = kInspector.adjusted(10, 28, -10, -10);
    EXPECT_GT(lightPixels(shot, QRect(content.left() + 66, content.top() + 10, 60, 14)), 10);  // "Red: 255."
    EXPECT_EQ(shot.pixel(content.left() + 33, content.top() + 33), qRgb(255, 127, 12));

    // The timeline: the handle at the middle of the track, the bubble above it with light text.
    const QRect handle(kShuttleAt.x() + 94, kShuttleAt.y() + 4, 12, 28);
    EXPECT_GT(lightPixels(shot, handle), 100);
    const QRect bubble(kShuttleAt.x() + 94 + 6 - 50, kShuttleAt.y() + 4 - 36, 100, 36);
    EXPECT_GT(lightPixels(shot, bubble.adjusted(16, 8, -16, -8)), 10);
    EXPECT_EQ(shot.pixel(bubble.left() + 2, bubble.top() + 2 - 10), gallery::kBackdropColor);
}
