// The real program on an X server with a photo black on its left half and white on its
// right: "1" shows the luminance histogram with both outer quarters tinted red (clipped
// shadows and highlights) and the middle clear; "I" and a click on the white half show
// the white pixel in the inspector: a white swatch and the same thousandths ("000") on
// all four rows, the alpha row's included.

#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ShotPixels.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

bool redTinted(QRgb c)
{
    return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40;
}

bool white(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

// The inspector's #444444 thousandths, antialiased over its dark panel.
bool dimText(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 0x2e && qRed(c) <= 0x50;
}

// The tinted and clear runs along a row: lengths, starting with a tinted run.
std::vector<int> tintRuns(const QImage& shot, int y, int x0, int x1)
{
    std::vector<int> runs;
    bool inTint = false;
    for (int x = x0; x < x1; ++x) {
        const bool t = redTinted(shot.pixel(x, y));
        if (runs.empty() && !t)
            continue;
        if (runs.empty() || t != inTint) {
            runs.push_back(0);
            inTint = t;
        }
        ++runs.back();
    }
    return runs;
}

// The dim pixels right of a band's last bright (caption) pixel, as (column from the first
// of them, row) pairs.
std::vector<std::pair<int, int>> dimPattern(const QImage& shot, const QRect& band)
{
    int start = band.left();
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) > 0x80)
                start = x + 2;  // past the antialiased edge of its last stroke
    std::vector<std::pair<int, int>> points;
    int first = -1;
    for (int x = start; x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (dimText(shot.pixel(x, y))) {
                if (first < 0)
                    first = x;
                points.emplace_back(x - first, y - band.top());
            }
    return points;
}

}  // namespace

TEST(GraphProgram, HistogramTintsTheClippedQuartersAndTheInspectorReadsWhite)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_graphs.sh", folder);
    ASSERT_TRUE(ran);
    const QImage histogram = QImage(QString::fromStdString(folder / "histogram.png")).convertToFormat(QImage::Format_RGB32);
    const QImage inspector = QImage(QString::fromStdString(folder / "inspector.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(histogram.isNull());
    ASSERT_FALSE(inspector.isNull());

    // The graph window floats in the top-left corner of the viewer: find its tinted rows.
    const QRect corner(0, 0, 400, 400);
    int tintedRow = -1, tintedRows = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
        if (testsupport::countPixels(histogram, QRect(0, y, 400, 1), redTinted) > 60) {
            ++tintedRows;
            if (tintedRow < 0 || tintedRows == 60)
                tintedRow = y;
        }
    }
    ASSERT_GT(tintedRows, 100) << "no tinted histogram on screen";
    // Along one of them: a tinted quarter, the clear middle half, a tinted quarter.
    const std::vector<int> runs = tintRuns(histogram, tintedRow, 0, 400);
    ASSERT_GE(runs.size(), 3u);
    const int quarter = runs[0];
    EXPECT_GT(quarter, 50);
    EXPECT_NEAR(runs[1], 2 * quarter, 6);
    EXPECT_NEAR(runs[2], quarter, 4);

    // The inspector's swatch: the white disc left of the photo's white half, the only
    // white there with rows of 30 pixels and more (text strokes are thinner).
    QRect swatch;
    for (int y = 0; y < 400; ++y) {
        int run = 0;
        for (int x = 0; x < 320; ++x) {
            run = white(inspector.pixel(x, y)) ? run + 1 : 0;
            if (run >= 30)
                swatch |= QRect(x - run + 1, y, run, 1);
        }
    }
    ASSERT_FALSE(swatch.isNull()) << "no white swatch";
    EXPECT_NEAR(swatch.width(), 46, 3);
    // Back to the disc's 46-pixel box around its centre.
    swatch = QRect(swatch.center().x() - 22, swatch.center().y() - 22, 46, 46);

    // The four rows of values beside it: the thousandths of red, green, blue and alpha are
    // one text ("000"), so their dim pixels form one pattern, wherever each caption ends.
    const int textX = swatch.left() + 56;
    std::vector<std::vector<std::pair<int, int>>> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(dimPattern(inspector, QRect(textX, swatch.top() + 18 * i, 160, 16)));
    EXPECT_GT(rows[0].size(), 15u) << "no thousandths beside the red caption";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(rows[i], rows[0]) << "row " << i;
    // The recent row below "Recent Pixels:" shows the clicked white pixel.
    EXPECT_GT(testsupport::countPixels(inspector, QRect(textX + 18, swatch.top() + 108, 200, 18), dimText), 15);
}
