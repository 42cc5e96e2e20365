// The image commands and the effect hover in the real program: the hover box beside the
// panel with the photo previewed under Vignette, the clipboard's two PNG targets holding
// the rendered photo, and a baked Vignette that keeps the picture, empties the tray and
// comes back as a tile with Ctrl+Z.

#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

bool colourful(QRgb p)
{
    return std::abs(qRed(p) - qBlue(p)) > 12 || std::abs(qRed(p) - qGreen(p)) > 12;
}

bool near(QRgb p, int r, int g, int b, int within)
{
    return std::abs(qRed(p) - r) <= within && std::abs(qGreen(p) - g) <= within && std::abs(qBlue(p) - b) <= within;
}

// The largest difference of one channel between two shots over an area.
int largestDifference(const QImage& a, const QImage& b, const QRect& area, const QRect& except = QRect())
{
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (except.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

}  // namespace

TEST(ProgramImageCommands, HoverCopyAndBakeWorkOnTheRealWindow)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_image_commands.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream(readFile(folder / "window.txt")) >> x >> y >> width >> height;
    ASSERT_GT(width, 300);
    const int panelX = x + width - 224;
    const QRect area(x + 6, y + 59, width - 236, height - 161);
    // The tray's row of tiles, above its small buttons.
    const QRect tray(x + 5, y + height - 96, width - 234, 70);

    // The box's picture lies left of the panel and stops at its edge.
    const QImage hover = shot(folder, "hover.png");
    ASSERT_FALSE(hover.isNull());
    EXPECT_TRUE(colourful(hover.pixel(panelX - 30, y + 60)));
    EXPECT_EQ(countPixels(hover, QRect(panelX + 1, y + 40, 8, 200), colourful), 0) << "the box covers the panel";
    const int hoverMs = std::atoi(readFile(folder / "hover-ms").c_str());
    std::printf("hover picture after %d ms\n", hoverMs);
    EXPECT_LT(hoverMs, 5000);

    // Both clipboard targets hold the same PNG bytes, the full rendered photo.
    const std::string png = readFile(folder / "clip-PNG.png");
    EXPECT_EQ(png, readFile(folder / "clip-image-png.png"));
    const QImage copied = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    ASSERT_EQ(copied.size(), QSize(6000, 4000));
    EXPECT_TRUE(near(copied.pixel(3000, 2000), 255, 255, 255, 0));
    EXPECT_TRUE(near(copied.pixel(100, 0), 0xd0, 0x80, 0x40, 3));
    EXPECT_TRUE(near(copied.pixel(100, 3999), 0x30, 0x40, 0x80, 3));

    const QImage tile = shot(folder, "tile.png"), baked = shot(folder, "baked.png"),
                 undone = shot(folder, "undone.png");
    ASSERT_FALSE(tile.isNull());
    ASSERT_FALSE(baked.isNull());
    ASSERT_FALSE(undone.isNull());
    // The vignette darkens the photo's corner.
    const QPoint corner(area.center().x() - area.width() * 45 / 100, area.center().y() - area.height() * 42 / 100);
    EXPECT_LT(qGray(tile.pixel(corner)) + 30, qGray(hover.pixel(corner)));
    // The bake keeps the picture and empties the tray; Ctrl+Z brings the tile back over
    // the same picture.
    const auto light = [](QRgb p) { return qGray(p) > 150; };
    EXPECT_GT(countPixels(tile, tray, light), 200);
    // The selected tile shows its centre's handle in the middle of the photo; the baked
    // picture has no tile and so no handle.
    const QRect handle(area.center() - QPoint(9, 9), QSize(19, 19));
    const QColor atHandle(tile.pixel(area.center()));
    EXPECT_GT(atHandle.blue(), atHandle.red() + 60) << "the blue handle of the Vignette's centre";
    EXPECT_LE(largestDifference(tile, baked, area.adjusted(8, 8, -8, -8), handle), 2);
    EXPECT_EQ(countPixels(baked, tray, light), 0);
    EXPECT_LE(largestDifference(baked, undone, area.adjusted(8, 8, -8, -8)), 2);
    EXPECT_GT(countPixels(undone, tray, light), 200);
}
