// The real program on an X server with a small photo (four of the model's tiles) and the
// shipped upscaler: "AI Upscale 2X" from the Edit menu shows its progress box over the
// middle of the window, runs the model through and leaves no box; run again on the enlarged photo (twelve tiles now, so it
// did grow), Cancel stops it after the tile it was on and shows nothing more.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ShotPixels.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

bool boxBackground(QRgb c)
{
    return c == qRgb(0x3c, 0x3c, 0x3c);
}

bool brightText(QRgb c)
{
    return qGray(c) > 200;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ProgramUpscale, ProgressBoxResultAndCancelFromTheEditMenu)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_upscale.sh", folder);
    ASSERT_TRUE(ran);

    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream(readAll(folder / "window.txt")) >> x >> y >> width >> height;
    ASSERT_GT(width, 0);
    // Where the box stands: over the middle of the main window.
    const QRect middle(x + width / 2 - 75, y + height / 2 - 25, 150, 50);

    const QImage progress = QImage(QString::fromStdString(folder / "progress.png")).convertToFormat(QImage::Format_RGB32);
    const QImage result = QImage(QString::fromStdString(folder / "result.png")).convertToFormat(QImage::Format_RGB32);
    const QImage cancelled = QImage(QString::fromStdString(folder / "cancelled.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(progress.isNull());
    ASSERT_FALSE(result.isNull());
    ASSERT_FALSE(cancelled.isNull());
    EXPECT_GT(testsupport::countPixels(progress, middle, boxBackground), 150 * 50 / 2) << "no progress box";
    EXPECT_GT(testsupport::countPixels(progress, middle, brightText), 20) << "no progress text";
    EXPECT_EQ(testsupport::countPixels(result, middle, boxBackground), 0) << "a box is left after the run";
    EXPECT_EQ(testsupport::countPixels(cancelled, middle, boxBackground), 0) << "a box is left after Cancel";

    // The model counts its tiles (steps of 256 pixels): the 480 x 320 photo in four, run
    // through; the 960 x 640 result in twelve, stopped after the tile on which Cancel came.
    const std::string out = readAll(folder / "stdout.txt");
    EXPECT_NE(out.find("tile 4 of 4, 100.000000 percent, cancel 0"), std::string::npos) << out;
    EXPECT_NE(out.find(" of 12, "), std::string::npos) << out;
    EXPECT_NE(out.find("cancel 1"), std::string::npos) << out;
    EXPECT_EQ(out.find("tile 12 of 12"), std::string::npos) << out;
}
