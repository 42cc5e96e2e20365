// The real program's side panel: it takes the 224 pixels at the window's right edge,
// its rows write their text from 30 pixels into the row, a click on the folded "Masks"
// header opens it below the folded sections, and the first row brightens
// under the pointer, dims while pressed and adds its effect as a selected tile.

#include <cstdlib>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::runProgramScript;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

// The panel's frame, rows and headers.
bool panelFace(QRgb p)
{
    return p == qRgb(0x26, 0x26, 0x26) || p == qRgb(0x2a, 0x2a, 0x2a) || p == qRgb(0x1e, 0x1e, 0x1e);
}

bool lightText(QRgb p)
{
    return qGray(p) > 180;
}

int brightest(const QImage& image, const QRect& area)
{
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}

}  // namespace

TEST(ProgramPanel, SectionsFoldRowsStartTheirTextAt30AndARowPressAddsItsTile)
{
    TempFolder folder;
    ASSERT_TRUE(runProgramScript("run_panel.sh", folder)) << readFile(folder / "stderr.txt");
    const int left = std::atoi(readFile(folder / "panel-left").c_str());
    const int top = std::atoi(readFile(folder / "panel-top").c_str());
    const QImage sections = shot(folder, "sections.ppm");
    const QImage hover = shot(folder, "hover.ppm");
    const QImage pressed = shot(folder, "pressed.ppm");
    const QImage added = shot(folder, "added.ppm");
    ASSERT_FALSE(sections.isNull());
    ASSERT_FALSE(added.isNull());

    // The panel starts at W - 224: nothing of it left of that column, its faces right of it.
    const int bandTop = top + 100, bandHeight = 700;
    EXPECT_EQ(countPixels(sections, QRect(left - 4, bandTop, 4, bandHeight), panelFace), 0);
    EXPECT_GT(countPixels(sections, QRect(left + 4, bandTop, 2, bandHeight), panelFace), bandHeight);

    // "Auto Exposure", the first row of Basics: its text starts 30 pixels into the row.
    const QRect firstRowText(left, top + 260 + 6, 120, 24);
    int firstColumn = -1;
    for (int x = firstRowText.left(); x <= firstRowText.right() && firstColumn < 0; ++x)
        if (countPixels(sections, QRect(x, firstRowText.top(), 1, firstRowText.height()), lightText) > 0)
            firstColumn = x - left;
    EXPECT_GE(firstColumn, 30);
    EXPECT_LE(firstColumn, 33);

    // Three folded headers one under the other (their titles are dim), then "Masks"
    // opened: its seven rows.
    const int textColumns = 150;
    EXPECT_EQ(countPixels(sections, QRect(left + 9, top + 512, textColumns, 160), lightText), 0);
    int maskRowsWithText = 0;
    for (int row = 0; row < 7; ++row)
        maskRowsWithText +=
            countPixels(sections, QRect(left + 9, top + 672 + 36 * row + 8, textColumns, 20), lightText) > 0;
    EXPECT_EQ(maskRowsWithText, 7);

    // The row's text: grey 215, white under the pointer, half as bright while pressed.
    EXPECT_LE(brightest(sections, firstRowText), 225);
    EXPECT_GE(brightest(hover, firstRowText), 245);
    EXPECT_LE(brightest(pressed, firstRowText), 150);

    // Released: a selected tile (its blue face) in the tray below the document.
    const auto selectedFace = [](QRgb p) { return p == qRgb(0x37, 0x85, 0xcd); };
    const QRect trayBand(0, top + 700, left, 280);
    EXPECT_EQ(countPixels(sections, trayBand, selectedFace), 0);
    EXPECT_GT(countPixels(added, trayBand, selectedFace), 500);
}
