// The real program's Files Quicklook: "F" asks for a folder, the grid shows a thumbnail of
// every picture of it (a TIFF cached as x.tif.png), a file that is no picture keeps an
// empty cell, a click opens the file; the File Browser tab's hover shows the thumbnail;
// the cache goes when the window closes.

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::shot;
using testsupport::readFile;
using testsupport::TempFolder;

TEST(ProgramQuicklook, FilesQuicklookShowsTheFoldersThumbnailsAndOpensTheClickedFile)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_quicklook.sh", folder)) << readFile(folder / "stderr.txt");
    int x = 0, y = 0, width = 0;
    std::istringstream(readFile(folder / "origin")) >> x >> y >> width;

    std::istringstream cached(readFile(folder / "cache-files"));
    std::set<std::string> names;
    for (std::string line; std::getline(cached, line);)
        names.insert(line);
    EXPECT_EQ(names, (std::set<std::string>{"Forest.png.png",
                                            "a long name for a picture that does not fit under its cell.png.png",
                                            "sunset.jpg.jpg", "x.tif.png"}));

    // Four cells a row, centred: boxes of 300 from x 64 every 324; x.tif opens the second row.
    const QImage grid = shot(folder, "grid.png");
    ASSERT_FALSE(grid.isNull());
    // A cell is its 300-pixel box, 7 pixels, a caption of about 17 and 22 to the next row.
    auto centre = [&](int column, int row) {
        return grid.pixel(x + 64 + 324 * column + 150, y + 30 + row * (324 + 22) + 150);
    };
    const QRgb longName = centre(0, 0), broken = centre(1, 0), forest = centre(2, 0), sunset = centre(3, 0),
               tiff = centre(0, 1);
    EXPECT_GT(qGray(longName), 170);
    EXPECT_EQ(broken, qRgb(0, 0, 0));  // an empty cell
    EXPECT_GT(qGreen(forest), qRed(forest) + 40);
    EXPECT_GT(qRed(sunset) + qGreen(sunset) + qBlue(sunset), 150);
    EXPECT_NE(sunset, longName);
    EXPECT_GT(qRed(tiff), 200);
    EXPECT_GT(qGreen(tiff), 170);
    EXPECT_LT(qBlue(tiff), 130);
    // The empty cell still says which file it is: light caption text under its box.
    EXPECT_GT(countPixels(grid, QRect(x + 64 + 324 + 100, y + 30 + 300, 100, 30),
                          [](QRgb p) { return qGray(p) > 120; }),
              10);

    EXPECT_EQ(readFile(folder / "opened-title"), "Lumiyo - x.tif\n");

    // The hover box shows the TIFF's thumbnail to the left of the panel, at the top.
    const QImage hover = shot(folder, "hover.png");
    ASSERT_FALSE(hover.isNull());
    const int panelLeft = x + width - 224;
    EXPECT_GT(countPixels(hover, QRect(panelLeft - 330, y + 20, 300, 280),
                          [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 170 && qBlue(p) < 130; }),
              500);

    EXPECT_TRUE(std::filesystem::exists(folder / "closed")) << "the program did not end after the close";
    EXPECT_FALSE(std::filesystem::exists(folder / "cache-left"));
}
