// The viewer's default picture: its size, and that it is opaque like a photo.

#include <QImage>

#include "tests/resources/InterfacePictureCase.h"

namespace {

const InterfacePictureCase kViewerPictures[] = {
    {":/img/default_image_thumb.png", 600, 400, 0, 0},
};

TEST(ViewerPictures, DefaultPictureIsOpaqueAndNotFlat)
{
    const QImage picture(":/img/default_image_thumb.png");
    // Stops here on a failed load, since a null image has no pixel (0, 0) to read below.
    ASSERT_FALSE(picture.isNull());
    const QRgb first = picture.pixel(0, 0);
    bool opaque = true;
    bool varies = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            opaque = opaque && qAlpha(c) == 255;
            // One pixel unlike the top-left one is enough to count as not flat.
            varies = varies || c != first;
        }
    }
    // Checked after the scan, so a bad picture fails once, not at each of its 240,000 pixels.
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(varies);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Viewer, InterfacePictureTest, testing::ValuesIn(kViewerPictures));
