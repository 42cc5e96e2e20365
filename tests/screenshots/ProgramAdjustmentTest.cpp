// One live adjustment in the real program: a mid-grey photo, Exposure added with a click
// on its row of the tool panel, its Amount slider dragged to the right with the mouse.
// The photo's centre brightens by a clear margin, a changed frame follows the first move
// while the drag goes on, the caption's text shows under its slider, and Ctrl+Z
// brings the grey back.

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ShotPixels.h"
#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

namespace {

struct Capture {
    long long start, end;  // ms
    int level;             // green at the photo's centre
};

// Rows of the area that hold at least one light pixel.
int lightRows(const QImage& image, const QRect& area)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        rows += countPixels(image, QRect(area.left(), y, area.width(), 1), [](QRgb p) { return qGray(p) > 190; }) > 0;
    return rows;
}

}  // namespace

TEST(ProgramAdjustment, DraggingTheAmountSliderBrightensThePhotoAndCtrlZTakesItBack)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_adjustment.sh", folder, "1024x768x24");
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    std::map<std::string, int> geometry;
    std::istringstream lines(readFile(folder / "geometry"));
    for (std::string line; std::getline(lines, line);)
        if (line.find('=') != std::string::npos)
            geometry[line.substr(0, line.find('='))] = std::atoi(line.c_str() + line.find('=') + 1);
    const int x = geometry.at("X"), y = geometry.at("Y");
    const int width = geometry.at("WIDTH"), height = geometry.at("HEIGHT");
    // The document area of the window's fixed layout, and the photo's centre in it.
    const QRect area(x + 6, y + 59, width - 236, height - 161);
    const QPoint centre(area.x() + area.width() / 2, area.y() + (area.height() - 1) / 2);

    const QImage strip = shot(folder, "strip.png"), dragged = shot(folder, "dragged.png"),
                 undone = shot(folder, "undone.png");
    ASSERT_FALSE(strip.isNull());
    ASSERT_FALSE(dragged.isNull());
    ASSERT_FALSE(undone.isNull());
    const int grey = qGreen(strip.pixel(centre));
    EXPECT_NEAR(grey, 128, 2);
    EXPECT_GT(qGreen(dragged.pixel(centre)), grey + 40);
    EXPECT_NEAR(qGreen(undone.pixel(centre)), grey, 1);

    // The slider (48 high) ends 20 pixels above the area's bottom, and its caption's text
    // shows in the band below it, inside the area (the offscreen tests check its size).
    const int baseline = area.bottom() - 20;
    const QRect sliderBand(area.x() + 20, baseline - 48, area.width() - 40, 48);
    EXPECT_GT(countPixels(strip, sliderBand, [](QRgb p) { return qGray(p) < 60; }), 600 * 30)
        << "the slider's dark frame";
    const QRect captionBand(centre.x() - 40, baseline, 80, 20);
    EXPECT_GE(lightRows(strip, captionBand), 6);
    EXPECT_EQ(lightRows(strip, QRect(captionBand.x(), area.bottom() + 1, 80, 5)), 0) << "no text below the area";

    // A frame that differs follows the first move while the drag still runs, before the
    // button is let go. How soon it comes is measured by bench_MediaWidgetRender; a timed
    // bound here would only measure how busy the machine is.
    const long long movedAt = std::atoll(readFile(folder / "moved-at").c_str());
    std::vector<Capture> captures;
    std::istringstream rows(readFile(folder / "captures"));
    for (Capture c{}; rows >> c.start >> c.end >> c.level;)
        captures.push_back(c);
    ASSERT_GE(captures.size(), 3u);
    int changed = -1;
    for (size_t i = 0; i < captures.size() && changed < 0; ++i)
        if (captures[i].start >= movedAt && captures[i].level > captures[0].level + 5)
            changed = int(i);
    EXPECT_GE(changed, 1) << "no capture after the first move shows the change";
}

// Tone Curve added three times from its row, each time with the pointer heading up over
// the photo and straight back down to the tray while the strip slides away: each time
// the strip's controls are in place when the program has settled, with the new tile
// selected. Then Exposure, added with a move to the lower photo: its slider shows.
TEST(ProgramAdjustment, AnAddedEffectShowsItsControlsAfterThePointerHeadsUpAndBack)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_add_effect.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    std::map<std::string, int> geometry;
    std::istringstream lines(readFile(folder / "geometry"));
    for (std::string line; std::getline(lines, line);)
        if (line.find('=') != std::string::npos)
            geometry[line.substr(0, line.find('='))] = std::atoi(line.c_str() + line.find('=') + 1);
    const int x = geometry.at("X"), y = geometry.at("Y");
    const int width = geometry.at("WIDTH"), height = geometry.at("HEIGHT");
    const QRect area(x + 6, y + 59, width - 236, height - 161);
    // The strip's controls stand on the line 20 pixels above the area's bottom; their dark
    // frames (a slider's, the method list's) fill much of the band above it.
    const int baseline = area.bottom() - 20;
    const QRect band(area.x() + 20, baseline - 40, area.width() - 40, 30);
    const auto dark = [](QRgb p) { return qGray(p) < 40; };
    for (int round = 1; round <= 4; ++round) {
        const std::string name = "round-" + std::to_string(round) + ".png";
        const QImage screen = shot(folder, name.c_str());
        ASSERT_FALSE(screen.isNull()) << name;
        EXPECT_GT(countPixels(screen, band, dark), 200 * 30) << name << ": the strip's controls show";
    }
}
