// Painting a mask in the real program on a 24-megapixel photo: a Painted Mask in front of
// an Exposure tile whose Amount is up. While the stroke goes on, its red trail already
// reaches the brush; once the Exposure tile is selected, only the stroke's band is
// brightened; Ctrl+Z takes the stroke back. (How fast a dab shows is measured by
// bench_PaintedMaskBrush; a timed bound here would measure the machine's load.)

#include <sstream>
#include <string>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::TempFolder;

namespace {

QImage shot(const TempFolder& folder, const char* name)
{
    return QImage(QString::fromStdString(folder / name)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(ProgramPaint, AStrokeOnAPaintedMaskBrightensOnlyItsBandAndCtrlZTakesItBack)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_paint.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");
    int row = 0, from = 0, to = 0;
    std::istringstream(readFile(folder / "stroke")) >> row >> from >> to;
    const int middle = (from + to) / 2;
    const QImage during = shot(folder, "during.png"), painted = shot(folder, "painted.png"),
                 exposed = shot(folder, "exposed.png"), undone = shot(folder, "undone.png");
    ASSERT_FALSE(during.isNull());
    ASSERT_FALSE(painted.isNull());
    ASSERT_FALSE(exposed.isNull());
    ASSERT_FALSE(undone.isNull());
    const auto redness = [](const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qRed(p) - qGreen(p);
    };

    // The trail shows just behind the brush while the stroke is painted (the shot was
    // taken as the pointer passed the middle).
    EXPECT_GT(redness(during, middle - 50, row), 20) << "the trail keeps up with the pointer";
    EXPECT_LT(redness(during, to - 20, row), 5) << "nothing ahead of the pointer";

    EXPECT_GT(redness(painted, middle, row), 40) << "the selected mask shows in red";
    EXPECT_NEAR(qGreen(painted.pixel(middle, row - 90)), 0x60, 2);

    // Only the band under the stroke is brighter.
    EXPECT_GT(qGreen(exposed.pixel(middle, row)), 0x60 + 12);
    EXPECT_LT(redness(exposed, middle, row), 4) << "no red once the mask is not selected";
    for (const QPoint outside : {QPoint(middle, row - 90), QPoint(middle, row + 90), QPoint(from - 90, row),
                                 QPoint(to + 90, row)})
        EXPECT_NEAR(qGreen(exposed.pixel(outside)), 0x60, 2) << outside.x() << ", " << outside.y();

    EXPECT_NEAR(qGreen(undone.pixel(middle, row)), 0x60, 2);
}
