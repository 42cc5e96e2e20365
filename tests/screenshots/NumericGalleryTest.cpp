// The numeric-controls page shown by the real program on an X server: the slider's
// handle on its row, and the swatches where the layout puts them.

#include <gtest/gtest.h>

#include "tests/gallery/NumericGallery.h"
#include "tests/screenshots/GalleryShot.h"

using namespace gallery::numeric;

namespace {

bool light(QRgb c)
{
    return qRed(c) > 0xb0 && qGreen(c) > 0xb0 && qBlue(c) > 0xb0;
}

}  // namespace

TEST(NumericGalleryScreenshot, HandleRowAndSwatchesSitWhereTheLayoutPutsThem)
{
    const QImage shot = testsupport::shootGalleryPage("numeric");
    ASSERT_FALSE(shot.isNull());

    // The handle's picture begins on row 21 (48 - 27) at 18 + 0.1 x 564 - 7 from the
    // slider's left, and nothing light sits just above it.
    const int handleLeft = kSlider.x() + int(18.0f + (kSliderValue / 100.0f) * 564.0f - 7.0f + 0.5f);
    for (int dx : {3, 10}) {
        EXPECT_FALSE(light(shot.pixel(handleLeft + dx, kSlider.y() + 20))) << dx;
        EXPECT_TRUE(light(shot.pixel(handleLeft + dx, kSlider.y() + 21))) << dx;
        EXPECT_TRUE(light(shot.pixel(handleLeft + dx, kSlider.y() + 35))) << dx;
    }
    // Away from the handle the same rows hold no handle.
    EXPECT_FALSE(light(shot.pixel(handleLeft + 100, kSlider.y() + 25)));

    // Swatches of 22 px at x 12, 39 and 66 of their row, y 13; the middle one outlined.
    const int xs[3] = {12, 39, 66};
    for (int i = 0; i < 3; ++i) {
        const int x = kSwatchRow.x() + xs[i];
        const int y = kSwatchRow.y() + 24;
        EXPECT_EQ(shot.pixel(x + 6, y), kSwatchColors[i] | 0xff000000u) << "swatch " << i;
        EXPECT_EQ(shot.pixel(x + 20, y), kSwatchColors[i] | 0xff000000u) << "swatch " << i;
        EXPECT_NE(shot.pixel(x - 2, y), kSwatchColors[i] | 0xff000000u) << "left of swatch " << i;
        EXPECT_NE(shot.pixel(x + 24, y), kSwatchColors[i] | 0xff000000u) << "right of swatch " << i;
    }
    EXPECT_EQ(shot.pixel(kSwatchRow.x() + 39, kSwatchRow.y() + 24), qRgb(255, 255, 255));
}
