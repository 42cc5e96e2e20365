// The real program under a window manager at its first size: the "Edit Text" dialog opens
// whole and its text reaches the overlay; "Export Filter LUT..." from the File menu writes a
// 33-point table that the Cube LUT effect reads back to the picture the viewer shows; and
// the Presets tab ends every name before its plus, whole or with an ellipsis.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

bool run(const TempFolder& folder, const std::string& mode)
{
    return testsupport::runProgramScript("run_window_manager.sh", folder, "1600x1000x24", mode);
}

QRect photoIn(const TempFolder& folder)
{
    std::istringstream in(readFile(folder / "photo"));
    int left = 0, top = 0, width = 0, height = 0;
    in >> left >> top >> width >> height;
    return QRect(left, top, width, height);
}

bool isGrey(QRgb p, int level)
{
    return qRed(p) == level && qGreen(p) == level && qBlue(p) == level;
}

bool isWhite(QRgb p)
{
    return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
}

// The columns of row y whose pixel passes the test, as [first, last] runs.
template <typename Test>
std::vector<std::pair<int, int>> runsOnRow(const QImage& image, int y, Test test)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x)
        if (test(image.pixel(x, y))) {
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.push_back({x, x});
        }
    return runs;
}

}  // namespace

// Under the window manager, and on the bare X server without one.
class ProgramEditText : public testing::TestWithParam<const char*> {};

TEST_P(ProgramEditText, TheDialogOpensWholeAndItsTextReachesTheOverlay)
{
    TempFolder folder;
    ASSERT_TRUE(run(folder, std::string("edit-text ") + GetParam())) << readFile(folder / "stderr.txt");
    const QImage dialog = shot(folder, "dialog.png");
    ASSERT_EQ(dialog.size(), QSize(500, 300));
    EXPECT_NE(readFile(folder / "dialog-geometry").find("WIDTH=500\nHEIGHT=300"), std::string::npos);

    // The editor (its field a shade lighter than the dialog) fills the middle, 18 pixels in.
    const QRgb field = dialog.pixel(250, 150);
    EXPECT_GT(qGray(field), qGray(dialog.pixel(250, 292)));
    const QRect inside(30, 60, 440, 180);
    EXPECT_GT(countPixels(dialog, inside, [&](QRgb p) { return p == field; }),
              inside.width() * inside.height() * 9 / 10);
    EXPECT_EQ(dialog.pixel(10, 150), dialog.pixel(250, 292)) << "the left margin is the dialog's own";
    // The label above it.
    EXPECT_GT(countPixels(dialog, QRect(18, 18, 120, 16), [](QRgb p) { return qGray(p) > 150; }), 20);
    // Cancel and then OK in the plain button grey at the bottom right: 7 pixels apart, the
    // OK button's right edge 18 pixels from the dialog's, their bottom 18 pixels up.
    const auto face = [](QRgb p) { return isGrey(p, 100); };
    std::vector<std::pair<int, int>> buttons;
    // (Row 276 lies under the texts and above the rounded corners.)
    for (const auto& r : runsOnRow(dialog, 276, face))
        if (r.second - r.first >= 10)
            buttons.push_back(r);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1].second, 500 - 18 - 1);
    EXPECT_EQ(buttons[1].first - buttons[0].second - 1, 7);
    int bottom = 0;
    for (int y = 250; y < 300; ++y)
        if (face(dialog.pixel((buttons[1].first + buttons[1].second) / 2, y)))
            bottom = y;
    EXPECT_EQ(bottom, 300 - 18 - 1);

    // "Hi" in place of the default text: far fewer white pixels, all near the middle.
    const QRect photo = photoIn(folder);
    const QRect upper(photo.left(), photo.top(), photo.width(), photo.height() * 3 / 5);
    const QImage before = shot(folder, "before.png"), after = shot(folder, "after.png");
    const int whiteBefore = countPixels(before, upper, isWhite);
    const int whiteAfter = countPixels(after, upper, isWhite);
    EXPECT_GT(whiteAfter, 500) << "the new text shows";
    EXPECT_LT(whiteAfter * 3, whiteBefore) << "and the old one has gone";
    int left = after.width(), right = -1;
    for (int y = upper.top(); y <= upper.bottom(); ++y)
        for (int x = upper.left(); x <= upper.right(); ++x)
            if (isWhite(after.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_LT(right - left, photo.width() / 4);
    EXPECT_NEAR((left + right) / 2, photo.center().x(), photo.width() / 20);
}

INSTANTIATE_TEST_SUITE_P(ProgramWindowManager, ProgramEditText, testing::Values("", "bare"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "openbox");
                         });

TEST(ProgramWindowManager, ExportFilterLutWritesATableThatReadsBackToTheViewersPicture)
{
    TempFolder folder;
    ASSERT_TRUE(run(folder, "lut")) << readFile(folder / "stderr.txt");
    const std::string path = folder / "look.cube";
    const std::string text = readFile(path);
    EXPECT_NE(text.find("LUT_3D_SIZE 33\r\n"), std::string::npos);
    ImageModLUT3D lut{GrowString(path.c_str())};
    ASSERT_EQ(lut.tableCount(), 33);

    // The four flat quadrants as the viewer shows them with "Muted", and the photo's own
    // colours through the table.
    const QImage muted = shot(folder, "muted.png");
    const QRect photo = photoIn(folder);
    const int original[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 60}};
    ByteImage colours(4, 1, 3);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            colours.data[i * 3 + c] = uint8_t(original[i][c]);
    lut.render8(colours, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QPoint at(photo.left() + photo.width() * (1 + 2 * (i % 2)) / 4,
                        photo.top() + photo.height() * (1 + 2 * (i / 2)) / 4);
        const QRgb shown = muted.pixel(at);
        const int viewer[3] = {qRed(shown), qGreen(shown), qBlue(shown)};
        int change = 0;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(int(colours.data[i * 3 + c]), viewer[c], 1) << "channel " << c;
            change = std::max(change, std::abs(viewer[c] - original[i][c]));
        }
        EXPECT_GT(change, 10) << "the look changed the photo";
    }
}

TEST(ProgramWindowManager, ThePresetsTabEndsEveryNameInsideItsRow)
{
    TempFolder folder;
    ASSERT_TRUE(run(folder, "presets")) << readFile(folder / "stderr.txt");
    // The panel's rows span 192 pixels from x 976; with no plus showing (the pointer is
    // elsewhere) a name ends by 1158, 10 pixels before the row's end, where the plus would
    // end. Below the three big buttons only rows and headers show.
    const QRect pastTheNames(1159, 180, 9, 615);
    const auto text = [](QRgb p) { return qGray(p) > 150; };
    for (const char* name : {"mine.png", "social.png"}) {
        SCOPED_TRACE(name);
        const QImage image = shot(folder, name);
        EXPECT_EQ(countPixels(image, pastTheNames, text), 0);
        EXPECT_GT(countPixels(image, QRect(1006, 180, 130, 615), text), 2000) << "names show";
    }
    // The user's own long name ends in an ellipsis close to the limit: some row reaches
    // past 1140.
    const QImage mine = shot(folder, "mine.png");
    EXPECT_GT(countPixels(mine, QRect(1141, 180, 18, 615), text), 0);
}
