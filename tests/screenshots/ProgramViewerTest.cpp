// The real program opens a photo from its command line into the viewer: four flat
// quadrants show in their own colours, fitted with the picture's centre where the red
// quadrant ends; the wheel zooms in about the pointer and a drag moves the picture with it.

#include <cstdlib>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ShotPixels.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

const QRgb kRed = qRgb(200, 40, 40);
const QRgb kGreen = qRgb(40, 200, 40);
const QRgb kBlue = qRgb(40, 40, 200);
const QRgb kYellow = qRgb(220, 220, 60);

// Within 2 levels on each channel (no display profile under Xvfb).
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The smallest rectangle holding every pixel of that colour; null when there is none.
QRect boxOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), colour))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Where the four quadrants meet: just past the red quadrant's bottom-right pixel.
QPoint crossing(const QImage& image)
{
    const QRect red = boxOf(image, kRed);
    return red.bottomRight() + QPoint(1, 1);
}

}  // namespace

TEST(ProgramViewer, ShowsThePhotoFittedZoomsWithTheWheelAndPansWithADrag)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_viewer.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");
    const QImage loaded = shot(folder, "loaded.png");
    const QImage wheel = shot(folder, "wheel.png");
    const QImage dragged = shot(folder, "dragged.png");
    ASSERT_FALSE(loaded.isNull());
    ASSERT_FALSE(wheel.isNull());
    ASSERT_FALSE(dragged.isNull());

    // Fitted: the four quadrants make one 4:3 picture, centred on where they meet.
    const QRect red = boxOf(loaded, kRed);
    const QRect green = boxOf(loaded, kGreen);
    const QRect blue = boxOf(loaded, kBlue);
    const QRect yellow = boxOf(loaded, kYellow);
    ASSERT_FALSE(red.isNull());
    ASSERT_FALSE(yellow.isNull());
    const QRect picture = red | green | blue | yellow;
    EXPECT_GE(picture.width(), 400);
    EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3.0, 0.01);
    const QPoint centre = crossing(loaded);
    EXPECT_NEAR(centre.x(), picture.center().x(), 1);
    EXPECT_NEAR(centre.y(), picture.center().y(), 1);
    std::istringstream said(readFile(folder / "centre"));
    int sx = 0, sy = 0;
    said >> sx >> sy;
    EXPECT_EQ(QPoint(sx, sy), centre);

    // Each quadrant's colour at stated pixels around the centre, and every pixel of its
    // quarter of the picture in that colour.
    const int d = picture.width() / 4;
    EXPECT_TRUE(near(loaded.pixel(centre + QPoint(-d, -d / 2)), kRed));
    EXPECT_TRUE(near(loaded.pixel(centre + QPoint(d, -d / 2)), kGreen));
    EXPECT_TRUE(near(loaded.pixel(centre + QPoint(-d, d / 2)), kBlue));
    EXPECT_TRUE(near(loaded.pixel(centre + QPoint(d, d / 2)), kYellow));
    const QRect topLeft(picture.topLeft(), centre - QPoint(1, 1));
    EXPECT_EQ(countPixels(loaded, topLeft, [](QRgb c) { return near(c, kRed); }),
              topLeft.width() * topLeft.height());
    // Outside the picture the window's dark background shows.
    const QPoint outside = picture.topLeft() - QPoint(5, 5);
    EXPECT_LT(qGray(loaded.pixel(outside)), 80);

    // One notch up about the centre: the picture grows by 1.084 and the point under the
    // pointer stays.
    const QPoint wheelCentre = crossing(wheel);
    EXPECT_NEAR(wheelCentre.x(), centre.x(), 2);
    EXPECT_NEAR(wheelCentre.y(), centre.y(), 2);
    const int redWidthBefore = red.width();
    const QRect redAfter = boxOf(wheel, kRed);
    EXPECT_NEAR(double(wheelCentre.x() - redAfter.left()) / redWidthBefore, 1.084, 0.01);

    // The drag moves the grabbed point along with the pointer.
    const QPoint draggedCentre = crossing(dragged);
    EXPECT_NEAR(draggedCentre.x(), centre.x() + 120, 2);
    EXPECT_NEAR(draggedCentre.y(), centre.y() + 60, 2);
}
