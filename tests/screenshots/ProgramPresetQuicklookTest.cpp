// The real program's presets Quicklook on a first start: "P" fills the window with the
// built-in presets rendered on the photo, each cell its own picture, and a click on a
// cell applies that preset: its tiles come into the tray and the photo changes.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

bool black(QRgb p)
{
    return qRed(p) < 4 && qGreen(p) < 4 && qBlue(p) < 4;
}

// The cells of one column of the grid: vertical runs of picture at least most of a cell
// high in the column's middle, on the black of the grid. Captions and titles are text,
// far shorter.
std::vector<QRect> cellsOfColumn(const QImage& grid, int left, int bottom)
{
    std::vector<QRect> cells;
    const int x = left + 150;
    int runStart = -1;
    for (int y = 0; y <= bottom; ++y) {
        const bool picture = y < bottom && !black(grid.pixel(x, y));
        if (picture && runStart < 0)
            runStart = y;
        if (!picture && runStart >= 0) {
            if (y - runStart >= 180 && y - runStart <= 202)
                cells.push_back(QRect(left, runStart, 300, y - runStart));
            runStart = -1;
        }
    }
    return cells;
}

double meanDifference(const QImage& image, const QRect& a, const QRect& b)
{
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    double sum = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const QRgb p = image.pixel(a.x() + x, a.y() + y);
            const QRgb q = image.pixel(b.x() + x, b.y() + y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * ((w + 1) / 2) * ((h + 1) / 2));
}

int changedPixels(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

TEST(ProgramPresetQuicklook, PShowsThePresetsRenderedEachItsOwnAndAClickAppliesOne)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_preset_quicklook.sh", folder)) << readFile(folder / "stderr.txt");
    const QImage before = shot(folder, "before.ppm");
    const QImage grid = shot(folder, "grid.ppm");
    const QImage applied = shot(folder, "applied.ppm");
    ASSERT_FALSE(grid.isNull());
    ASSERT_FALSE(applied.isNull());

    // Every cell on the first screen has its picture: whole cells in each of the four
    // columns, none of them black, and no two alike.
    std::vector<QRect> cells;
    for (int column = 0; column < 4; ++column)
        for (const QRect& cell : cellsOfColumn(grid, 64 + 324 * column, 980))
            cells.push_back(cell);
    ASSERT_GE(cells.size(), 8u);
    for (const QRect& cell : cells) {
        EXPECT_LT(countPixels(grid, cell, black), cell.width() * cell.height() / 10)
            << cell.x() << "," << cell.y();
    }
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
            EXPECT_GT(meanDifference(grid, cells[i], cells[j]), 0.5)
                << cells[i].x() << "," << cells[i].y() << " and " << cells[j].x() << "," << cells[j].y();
    // Between the columns the grid is black.
    EXPECT_EQ(countPixels(grid, QRect(64 + 300 + 4, 300, 16, 400), [](QRgb p) { return !black(p); }), 0);

    // The click applied the first cell's preset: its tiles came into the tray and the
    // photo changed.
    EXPECT_GT(changedPixels(before, applied, QRect(20, 80, 1100, 740)), 10000);
    EXPECT_GT(changedPixels(before, applied, QRect(300, 880, 800, 90)), 500);
}
