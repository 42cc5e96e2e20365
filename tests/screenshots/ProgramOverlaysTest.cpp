// On-image overlays in the real program: Lens Flare added from the side panel shows its
// handle on the photo; a click puts the light under the pointer (its rings line up
// from there through the photo's centre), and dragging the handle takes the light along.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

QPoint pointIn(const TempFolder& folder, const char* name)
{
    std::istringstream in(readFile(folder / name));
    int x = 0, y = 0;
    in >> x >> y;
    return QPoint(x, y);
}

// The flare's rings (pixels well above the dark photo, the handle left out) lie along
// the line from the light through the photo's centre to the far side; how many, how
// large and where along it they sit vary with each new tile's variation. Answers their
// count, how much longer than wide they spread, and the angle (degrees, 0..180) of their
// longest spread.
struct Rings {
    int count = 0;
    double elongation = 1.0;
    double angle = 0.0;
};

bool isHandle(QRgb p);

Rings ringsIn(const QImage& image, const QRect& photo)
{
    Rings r;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = photo.top(); y <= photo.bottom(); y += 2)
        for (int x = photo.left(); x <= photo.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (qGray(p) > 48 + 15 && !isHandle(p)) {
                ++r.count;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
        }
    if (r.count < 2)
        return r;
    const double n = r.count, mx = sx / n, my = sy / n;
    const double a = sxx / n - mx * mx, b = sxy / n - mx * my, c = syy / n - my * my;
    const double root = std::sqrt((a - c) * (a - c) / 4 + b * b);
    const double large = (a + c) / 2 + root, small = (a + c) / 2 - root;
    r.elongation = small > 0 ? std::sqrt(large / small) : 100.0;
    r.angle = std::fmod(std::atan2(2 * b, a - c) / 2 * 180.0 / M_PI + 180.0, 180.0);
    return r;
}

double angleBetween(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

bool isHandle(QRgb p)
{
    const QColor c(p);
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    };
    return near(c, QColor(55, 133, 205)) || near(c, QColor(255, 136, 26));
}

}  // namespace

TEST(ProgramOverlays, LensFlareFollowsAClickAndADraggedHandle)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_overlays.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");
    const QImage added = shot(folder, "added.png"), clicked = shot(folder, "clicked.png"),
                 dragged = shot(folder, "dragged.png");
    ASSERT_FALSE(added.isNull());
    ASSERT_FALSE(clicked.isNull());
    ASSERT_FALSE(dragged.isNull());
    const QPoint click = pointIn(folder, "click"), target = pointIn(folder, "target");
    std::istringstream in(readFile(folder / "photo"));
    int left = 0, top = 0, width = 0, height = 0;
    in >> left >> top >> width >> height;
    const QRect photo(left, top, width, height);
    const QPointF centre = QRectF(photo).center();

    EXPECT_TRUE(isHandle(added.pixel(photo.topLeft() + QPoint(1, 1)))) << "the new handle at the corner";
    EXPECT_TRUE(isHandle(clicked.pixel(click))) << "the handle under the pointer";
    EXPECT_TRUE(isHandle(dragged.pixel(target))) << "the handle went with the drag";
    struct Shot {
        const char* what;
        const QImage& image;
        QPointF light;
    };
    // (With the light in the corner, the photo's edges cut its rings off on one side.)
    for (const Shot& s : {Shot{"clicked", clicked, QPointF(click)}, Shot{"dragged", dragged, QPointF(target)}}) {
        SCOPED_TRACE(s.what);
        const Rings rings = ringsIn(s.image, photo);
        ASSERT_GT(rings.count, 200) << "the flare shows";
        const QPointF axis = centre - s.light;
        const double expected = std::fmod(std::atan2(axis.y(), axis.x()) * 180.0 / M_PI + 180.0, 180.0);
        // Rings that all sit in one place show no direction.
        if (rings.elongation > 1.1)
            EXPECT_LT(angleBetween(rings.angle, expected), 15.0) << "its rings line up with the light";
    }
}
