// The tray page shown by the real program on an X server: five tiles of two stages with
// the gap before the border, a tile dragged by the pointer to a new place, and Ctrl+Z
// putting it back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gallery/TrayGallery.h"
#include "tests/screenshots/GalleryShot.h"

using namespace gallery::trays;

namespace {

// Five tiles: 18, 108, 198, 288 and, after the 10-pixel gap, 388; 500 wide, centred.
constexpr int kContentX = (1000 - 500) / 2;
constexpr int kTileXs[] = {18, 108, 198, 288, 388};
constexpr int kFaceY = kStackTray.y() + 4 + 3 + 40;  // below the buttons, beside the caption

int screenX(int contentX)
{
    return kStackTray.x() + kContentX + contentX;
}

// The middle of a tile's face, left of its caption.
QRgb faceAt(const QImage& shot, int tile)
{
    return shot.pixel(screenX(kTileXs[tile]) + 8, kFaceY);
}

bool plainFace(QRgb c)
{
    return qRed(c) == 0xb4 && qGreen(c) == 0xb4 && qBlue(c) == 0xb4;
}

bool cameraFace(QRgb c)
{
    return qRed(c) == 0xd2 && qGreen(c) == 0xb4 && qBlue(c) == 0x82;
}

bool selectedFace(QRgb c)
{
    return qRed(c) == 0x37 && qGreen(c) == 0x85 && qBlue(c) == 0xcd;
}

bool strip(QRgb c)
{
    return qRed(c) < 0x30 && qGreen(c) < 0x30 && qBlue(c) < 0x30;
}

}  // namespace

TEST(TrayGalleryScreenshot, DragATileByThePointerAndUndoIt)
{
    // Press the camera look, drag it past the third tile's left edge, let go; then Ctrl+Z.
    const int pressX = screenX(kTileXs[0]) + 40;
    std::string drag = "mousemove " + std::to_string(pressX) + " " + std::to_string(kFaceY) + " mousedown 1";
    for (int dx = 10; dx <= 200; dx += 10)
        drag += " mousemove " + std::to_string(pressX + dx) + " " + std::to_string(kFaceY) + " sleep 0.02";
    drag += " mouseup 1 mousemove 5 5";
    const std::vector<QImage> shots = testsupport::shootGalleryPageSteps("tray", {drag, "key ctrl+z"});
    ASSERT_EQ(shots.size(), 3u);
    const QImage& before = shots[0];

    // Tiles from x 18 of the content, the strip between them and after the fourth.
    EXPECT_TRUE(strip(before.pixel(screenX(kTileXs[0]) - 4, kFaceY)));
    EXPECT_TRUE(cameraFace(faceAt(before, 0)));
    for (int tile = 1; tile < 5; ++tile)
        EXPECT_TRUE(plainFace(faceAt(before, tile))) << "tile " << tile;
    // The 10-pixel gap between the last effect (ending at 380) and the border (at 388).
    for (int x = 382; x <= 386; ++x)
        EXPECT_TRUE(strip(before.pixel(screenX(x), kFaceY))) << "gap at " << x;
    EXPECT_FALSE(strip(before.pixel(screenX(377), kFaceY)));
    EXPECT_FALSE(strip(before.pixel(screenX(391), kFaceY)));

    // Dropped after the third tile: the others moved left, the look (selected) is third.
    const QImage& dragged = shots[1];
    EXPECT_TRUE(plainFace(faceAt(dragged, 0)));
    EXPECT_TRUE(plainFace(faceAt(dragged, 1)));
    EXPECT_TRUE(selectedFace(faceAt(dragged, 2)));
    EXPECT_TRUE(plainFace(faceAt(dragged, 3)));

    // Ctrl+Z: the look is first again.
    const QImage& undone = shots[2];
    EXPECT_TRUE(cameraFace(faceAt(undone, 0)));
    EXPECT_TRUE(plainFace(faceAt(undone, 2)));

    // The other trays of the page: a nested tile's frame, bypass's veil, the long tray's bar.
    EXPECT_FALSE(strip(before.pixel(kNestedTray.center().x(), kNestedTray.y() + 4)));
    EXPECT_TRUE(strip(before.pixel(kNestedTray.x() + 20, kNestedTray.center().y())));
}
