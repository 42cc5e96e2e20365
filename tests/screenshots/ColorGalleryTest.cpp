// The colour-and-curve page shown by the real program on an X server: red at the left
// end of the picker's hue strip, red at the wheel's top rim, and a control point of the
// curve editor in the point pen's colour where the curve puts it.

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/gallery/ColorGallery.h"
#include "tests/screenshots/GalleryShot.h"

using namespace gallery::colors;

namespace {

bool reddish(QRgb c)
{
    return qRed(c) > 220 && qGreen(c) < 60 && qBlue(c) < 60;
}

}  // namespace

TEST(ColorGalleryScreenshot, HueStripWheelRimAndCurvePoint)
{
    const QImage shot = testsupport::shootGalleryPage("colors");
    ASSERT_FALSE(shot.isNull());

    // The hue strip spans y 109 to 122 of the 130-high picker, from x 7.
    for (int y : {109, 115, 122})
        EXPECT_TRUE(reddish(shot.pixel(kPicker.x() + 8, kPicker.y() + y))) << y;
    EXPECT_FALSE(reddish(shot.pixel(kPicker.x() + 8, kPicker.y() + 125)));

    // The 136-pixel wheel at (7, 7): its top rim, just inside, is red.
    EXPECT_TRUE(reddish(shot.pixel(kWheel.x() + 75, kWheel.y() + 9)));

    // The point (0.5, 0.7) of a 230 x 218 plot (a 12-pixel strip below it) is drawn at
    // (125, 10 + 218 - 0.7 x 218). Its antialiased ring mixes the point pen's colour
    // (86, 158, 230) with the dark backdrop: look for that hue, brighter than half.
    const int cx = kHueCurve.x() + int(0.5f * 230.0f + 10.0f + 0.5f);
    const int cy = kHueCurve.y() + int(218.0f - kCurvePointY * 218.0f + 10.0f + 0.5f);
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy)
        for (int dx = -3; dx <= 3 && !found; ++dx) {
            const QRgb c = shot.pixel(cx + dx, cy + dy);
            const double b = qBlue(c);
            found = b > 115 && std::abs(qGreen(c) / b - 158.0 / 230.0) < 0.06 &&
                    std::abs(qRed(c) / b - 86.0 / 230.0) < 0.06;
        }
    EXPECT_TRUE(found) << "no pixel of the point pen's colour around the point";
}
