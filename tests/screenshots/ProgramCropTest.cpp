// The real program crops as a new user does it: "c" opens the frame over the photo, a drag
// of its left edge shows the shade, the grid, the red edge and the size label, "Done" leaves
// the crop button reading "Crop/Straighten*" and the saved file is narrower by the dragged
// share of the photo.

#include <cstdlib>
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

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

TEST(ProgramCrop, DraggingTheLeftEdgeAndDoneCropsTheSavedPhoto)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_crop.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");
    std::istringstream placed(readFile(folder / "placed"));
    int left = 0, top = 0, width = 0, height = 0;
    placed >> left >> top >> width >> height;
    ASSERT_GT(width, 400);

    // The saved photo lost the dragged 100 screen pixels' share of its width.
    std::istringstream size(readFile(folder / "saved-size"));
    int savedWidth = 0, savedHeight = 0;
    size >> savedWidth >> savedHeight;
    EXPECT_EQ(savedHeight, 800);
    EXPECT_NEAR(savedWidth, 1200 - 100 * 1200 / width, 4);

    const QImage drag = shot(folder, "drag.png");
    ASSERT_FALSE(drag.isNull());
    const int edge = left + 100;
    // The cut-off strip is shaded dark; the photo beside it is not.
    EXPECT_LT(qRed(drag.pixel(left + 40, top + height / 4)), 60);
    EXPECT_TRUE(near(drag.pixel(edge + 20, top + height / 4 + 7), qRgb(200, 40, 40), 3));
    // The grabbed edge is red, across the blue quadrant too.
    const QRect edgeBand(edge - 4, top + height * 3 / 4, 9, 1);
    EXPECT_GE(countPixels(drag, edgeBand, [](QRgb c) { return qRed(c) > 240 && qGreen(c) < 30 && qBlue(c) < 30; }), 1);
    // The grid's three vertical lines cross a row of the frame in grey.
    const QRect row(edge + 5, top + height / 8, left + width - edge - 10, 1);
    EXPECT_GE(countPixels(drag, row, [](QRgb c) { return near(c, qRgb(200, 200, 200), 3); }), 3);
    // The label ("x, y" over "w x h") sits right of the frame in white.
    const QRect label(left + width + 5, top, 90, 40);
    EXPECT_GT(countPixels(drag, label, [](QRgb c) { return qGray(c) > 200; }), 20);

    // After "Done" the panel is back and only the crop button's text changed there: its "*".
    const QImage loaded = shot(folder, "loaded.png");
    const QImage done = shot(folder, "done.png");
    ASSERT_FALSE(done.isNull());
    std::istringstream geometry(readFile(folder / "geometry"));
    std::string line;
    int X = 0, Y = 0, W = 0;
    while (std::getline(geometry, line)) {
        if (line.rfind("X=", 0) == 0)
            X = std::atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0)
            Y = std::atoi(line.c_str() + 2);
        if (line.rfind("WIDTH=", 0) == 0)
            W = std::atoi(line.c_str() + 6);
    }
    const QRect cropButton(X + W - 224, Y + 35, 190, 40);
    const QRect spotHealButton(X + W - 224, Y + 80, 190, 30);
    auto changed = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += std::abs(qGray(loaded.pixel(x, y)) - qGray(done.pixel(x, y))) > 60 ? 1 : 0;
        return n;
    };
    EXPECT_GT(changed(cropButton), 5);
    EXPECT_EQ(changed(spotHealButton), 0);
}
