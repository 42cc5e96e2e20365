// The real program on an X server, started as a new user starts it: the start-up card
// shows and closes by itself, then the main window with its dark menu bar, and a click
// on "File" opens the menu with its
// items. A home where the data folder cannot be made still starts, after one message.
// A photo named on the command line opens, Right steps to the next one of its folder
// and "Load Photo..." opens the one typed into its dialog.

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ShotPixels.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::countPixels;

namespace {

struct ProgramRun {
    bool ran = false;
    std::map<std::string, int> geometry;  // X, Y, WIDTH, HEIGHT
    int elapsedMs = -1;   // to the start-up card
    int mainMs = -1;      // to the main window
    QImage card;
    QImage notice;
    std::string noticeTitle, noticeWindowShown;
    std::string stdoutText;
    QImage window;
    QImage fileMenu;
    QImage message;
    std::string messageTitle;
    QImage split;
    QImage hidden;
    std::string photoTitle, nextTitle, loadedTitle;
    QImage next;
    QImage loaded;
};

ProgramRun runProgram(const TempFolder& folder, const std::string& mode = "")
{
    ProgramRun run;
    run.ran = testsupport::runProgramScript("run_program.sh", folder, "1600x1000x24", mode);
    std::istringstream lines(readFile(folder / "geometry"));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            run.geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    const std::string elapsed = readFile(folder / "elapsed-ms");
    run.elapsedMs = elapsed.empty() ? -1 : std::atoi(elapsed.c_str());
    const std::string main = readFile(folder / "main-ms");
    run.mainMs = main.empty() ? -1 : std::atoi(main.c_str());
    run.card = QImage(QString::fromStdString(folder / "card.png")).convertToFormat(QImage::Format_RGB32);
    run.notice = QImage(QString::fromStdString(folder / "notice.png")).convertToFormat(QImage::Format_RGB32);
    run.noticeTitle = readFile(folder / "notice-title");
    run.noticeWindowShown = readFile(folder / "notice-window-shown");
    run.stdoutText = readFile(folder / "stdout.txt");
    run.window = QImage(QString::fromStdString(folder / "window.png")).convertToFormat(QImage::Format_RGB32);
    run.fileMenu = QImage(QString::fromStdString(folder / "file-menu.png")).convertToFormat(QImage::Format_RGB32);
    run.message = QImage(QString::fromStdString(folder / "message.png")).convertToFormat(QImage::Format_RGB32);
    run.messageTitle = readFile(folder / "message-title");
    run.split = QImage(QString::fromStdString(folder / "split.png")).convertToFormat(QImage::Format_RGB32);
    run.hidden = QImage(QString::fromStdString(folder / "hidden.png")).convertToFormat(QImage::Format_RGB32);
    run.photoTitle = readFile(folder / "photo-title");
    run.nextTitle = readFile(folder / "next-title");
    run.loadedTitle = readFile(folder / "loaded-title");
    run.next = QImage(QString::fromStdString(folder / "next.png")).convertToFormat(QImage::Format_RGB32);
    run.loaded = QImage(QString::fromStdString(folder / "loaded.png")).convertToFormat(QImage::Format_RGB32);
    return run;
}

// Rows of the area holding at least one light (text) pixel.
int rowsWithLightPixels(const QImage& shot, const QRect& area)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool light = false;
        for (int x = area.left(); x <= area.right() && !light; ++x)
            light = qGray(shot.pixel(x, y)) > 190;
        rows += light ? 1 : 0;
    }
    return rows;
}

// How fast the window shows is measured by bench_MainWindowStart; here the bound only
// catches a start that hangs, whatever else the machine is doing.
constexpr int kShowWithinMs = 60000;

}  // namespace

TEST(ProgramWindow, ShowsTheDarkWindowAndOpensTheFileMenu)
{
    TempFolder folder;
    const ProgramRun run = runProgram(folder);
    ASSERT_TRUE(run.ran) << readFile(folder / "stderr.txt");
    ASSERT_FALSE(run.window.isNull());
    ASSERT_FALSE(run.fileMenu.isNull());

    EXPECT_GE(run.elapsedMs, 0);
    EXPECT_LT(run.elapsedMs, kShowWithinMs) << "the start-up card took " << run.elapsedMs << " ms to show";
    // The card stays about a second, then the main window shows.
    EXPECT_GE(run.mainMs - run.elapsedMs, 900);
    EXPECT_LT(run.mainMs, kShowWithinMs + 1500) << "the window took " << run.mainMs << " ms to show";

    // First the card in the middle of the screen: its blue "Dismiss" button near its
    // lower right corner, the light logo in its upper half, nothing of the main window.
    ASSERT_FALSE(run.card.isNull());
    const QRect card((1600 - 640) / 2, (1000 - 440) / 2, 640, 440);
    const auto blue = [](QRgb p) { return std::abs(qRed(p) - 55) < 6 && std::abs(qGreen(p) - 133) < 6 &&
                                          std::abs(qBlue(p) - 205) < 6; };
    EXPECT_GT(countPixels(run.card, QRect(card.right() - 140, card.bottom() - 70, 140, 70), blue), 300);
    EXPECT_GT(countPixels(run.card, QRect(card.x() + 150, card.y() + 60, 340, 140),
                          [](QRgb p) { return qGray(p) > 240; }),
              1000);
    // Outside the card the screen is still empty: no menu bar colour anywhere.
    EXPECT_EQ(countPixels(run.card, QRect(0, 0, 1600, card.y()), [](QRgb p) { return p == qRgb(0x44, 0x44, 0x44); }),
              0);
    const int x = run.geometry.at("X"), y = run.geometry.at("Y");
    const int width = run.geometry.at("WIDTH"), height = run.geometry.at("HEIGHT");
    EXPECT_GE(width, 600);
    EXPECT_GE(height, 400);
    // Equal resolutions at ratio 1: no extra scaling.
    EXPECT_NE(run.stdoutText.find("resolution numbers are 1000 1000 1.000000 1.000000\n"), std::string::npos)
        << run.stdoutText;

    // The menu bar's colour right of "Help ", and the titles' light text left of it.
    EXPECT_EQ(run.window.pixel(x + 400, y + 6), qRgb(0x44, 0x44, 0x44));
    EXPECT_EQ(run.window.pixel(x + width - 40, y + 12), qRgb(0x44, 0x44, 0x44));
    EXPECT_GT(rowsWithLightPixels(run.window, QRect(x, y, 200, 22)), 5);

    // Below the bar, before the click: no light pixels; after it, the File menu's
    // twenty-odd lines of text.
    const QRect menuArea(x + 30, y + 60, 180, 440);
    EXPECT_EQ(rowsWithLightPixels(run.window, menuArea), 0);
    EXPECT_GT(rowsWithLightPixels(run.fileMenu, menuArea), 120);
}

// A fresh home: the card, then the notice over no main window, then the window.
TEST(ProgramWindow, AFreshHomeGetsTheNewFeaturesNoticeBeforeTheWindow)
{
    TempFolder folder;
    const ProgramRun run = runProgram(folder, "notice");
    ASSERT_TRUE(run.ran) << readFile(folder / "stderr.txt");
    EXPECT_EQ(run.noticeTitle, "New Features!\n");
    EXPECT_EQ(run.noticeWindowShown, "no\n");
    ASSERT_FALSE(run.notice.isNull());
    ASSERT_FALSE(run.window.isNull());
    EXPECT_EQ(run.window.pixel(run.geometry.at("X") + 400, run.geometry.at("Y") + 6), qRgb(0x44, 0x44, 0x44));
}

TEST(ProgramWindow, StartsAfterOneMessageWhenTheDataFolderCannotBeMade)
{
    TempFolder folder;
    const ProgramRun run = runProgram(folder, "no-data-folder");
    ASSERT_TRUE(run.ran) << readFile(folder / "stderr.txt");
    EXPECT_EQ(run.messageTitle, "Settings Cannot Be Kept\n");
    ASSERT_FALSE(run.message.isNull());
    ASSERT_FALSE(run.window.isNull());
    EXPECT_GE(run.geometry.at("WIDTH"), 600);
    EXPECT_EQ(run.window.pixel(run.geometry.at("X") + 400, run.geometry.at("Y") + 6), qRgb(0x44, 0x44, 0x44));
    EXPECT_NE(run.stdoutText.find("cannot create the data folder"), std::string::npos) << run.stdoutText;
}

TEST(ProgramWindow, ThreeTabsSplitSideBySideAndTheKeysHideTrayAndPanel)
{
    TempFolder folder;
    const ProgramRun run = runProgram(folder, "tabs");
    ASSERT_TRUE(run.ran) << readFile(folder / "stderr.txt");
    ASSERT_FALSE(run.split.isNull());
    ASSERT_FALSE(run.hidden.isNull());
    const int x = run.geometry.at("X"), y = run.geometry.at("Y");
    const int width = run.geometry.at("WIDTH"), height = run.geometry.at("HEIGHT");

    // Right of the three tabs and the new-tab button: the viewport buttons, the chosen
    // one with white panes; none of them with a single document.
    const QRect besideTabs(x + 380, y + 25, 300, 30);
    const auto white = [](QRgb p) { return p == qRgb(255, 255, 255); };
    EXPECT_EQ(countPixels(run.window, besideTabs, white), 0);
    EXPECT_GT(countPixels(run.split, besideTabs, white), 60);

    // The panel's column: its dark frame, rows and headers while shown, the window's
    // background once "Shift+T" hid it, as it is beside the tray row once "T" hid the
    // tray.
    const QRect panelColumn(x + width - 224 + 12, y + 80, 224 - 50, height - 200);
    const auto panelFill = [](QRgb p) { return p == qRgb(0x26, 0x26, 0x26); };
    const auto panelFaces = [](QRgb p) {
        return p == qRgb(0x26, 0x26, 0x26) || p == qRgb(0x2a, 0x2a, 0x2a) || p == qRgb(0x1e, 0x1e, 0x1e);
    };
    EXPECT_GT(countPixels(run.split, panelColumn, panelFaces), 10000);
    EXPECT_EQ(countPixels(run.hidden, panelColumn, panelFaces), 0);
    const QRect trayBand(x + 200, y + height - 90, 300, 50);
    EXPECT_GT(countPixels(run.split, trayBand, panelFill), 5000);
    EXPECT_EQ(countPixels(run.hidden, trayBand, panelFill), 0);
}

TEST(ProgramWindow, OpensTheCommandLinePhotoStepsWithRightAndLoadsThroughTheMenu)
{
    TempFolder folder;
    const ProgramRun run = runProgram(folder, "photos");
    ASSERT_TRUE(run.ran) << readFile(folder / "stderr.txt");
    EXPECT_EQ(run.photoTitle, "Lumiyo - a.png\n");
    EXPECT_EQ(run.nextTitle, "Lumiyo - b.png\n");
    EXPECT_EQ(run.loadedTitle, "Lumiyo - c.png\n");
    ASSERT_FALSE(run.window.isNull());
    ASSERT_FALSE(run.next.isNull());
    ASSERT_FALSE(run.loaded.isNull());
    const int x = run.geometry.at("X"), y = run.geometry.at("Y");
    const int width = run.geometry.at("WIDTH"), height = run.geometry.at("HEIGHT");

    // The document area (left of the panel, between the tabs and the tray) shows each
    // photo in its own colour, and only that one.
    const QRect documentArea(x + 20, y + 80, width - 224 - 60, height - 240);
    const auto near = [](QRgb want) {
        return [want](QRgb p) {
            return std::abs(qRed(p) - qRed(want)) < 8 && std::abs(qGreen(p) - qGreen(want)) < 8 &&
                   std::abs(qBlue(p) - qBlue(want)) < 8;
        };
    };
    const QRgb red = qRgb(200, 50, 50), green = qRgb(50, 180, 80), blue = qRgb(50, 80, 200);
    const int area = documentArea.width() * documentArea.height();
    EXPECT_GT(countPixels(run.window, documentArea, near(red)), area / 2);
    EXPECT_EQ(countPixels(run.window, documentArea, near(green)), 0);
    EXPECT_GT(countPixels(run.next, documentArea, near(green)), area / 2);
    EXPECT_EQ(countPixels(run.next, documentArea, near(red)), 0);
    // The tall photo, fitted: blue in the middle, the window's own grey beside it.
    EXPECT_GT(countPixels(run.loaded, documentArea, near(blue)), area / 4);
    EXPECT_EQ(countPixels(run.loaded, documentArea, near(green)), 0);
    EXPECT_FALSE(near(blue)(run.loaded.pixel(x + 30, y + 200)));
}
