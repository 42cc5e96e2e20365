// The real program on an X server, as a user meets the tools around the start-up card:
// "Zoom To Fit" changed to Ctrl+9 in the shortcut editor still answers Ctrl+9 after a
// restart, "vig" and Return in Quick Search add Vignette (its tile, and the photo's
// corners darkened), Ctrl+I lists the photo's camera data, and About shows the credits
// and stays until "Dismiss" is clicked.

#include <cstdlib>
#include <map>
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

bool nearColour(QRgb p, QRgb want, int tolerance)
{
    return std::abs(qRed(p) - qRed(want)) <= tolerance && std::abs(qGreen(p) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(want)) <= tolerance;
}

// The bounding box of the pixels near the photo's orange inside the area.
QRect photoBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (nearColour(image.pixel(x, y), qRgb(200, 120, 60), 6))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Rows of the area holding at least one light (text) pixel.
int rowsWithLightPixels(const QImage& image, const QRect& area)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool light = false;
        for (int x = area.left(); x <= area.right() && !light; ++x)
            light = qGray(image.pixel(x, y)) > 190;
        rows += light ? 1 : 0;
    }
    return rows;
}

}  // namespace

TEST(ProgramTools, ShortcutsQuickSearchMediaInfoAndAbout)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_tools.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    // The editor stored the one change, in the portable key text.
    const std::string settings = readFile(folder / "overrides");
    EXPECT_NE(settings.find("<Item>Zoom To Fit|-!-|Ctrl+9</Item>"), std::string::npos) << settings;

    std::map<std::string, int> geometry;
    std::istringstream lines(readFile(folder / "geometry"));
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    const int x = geometry["X"], y = geometry["Y"], width = geometry["WIDTH"], height = geometry["HEIGHT"];
    ASSERT_GT(width, 600);
    const QRect documentArea(x + 5, y + 50, width - 224 - 20, height - 160);

    // After the restart: at 100 % the 3:2 photo is cut by the view; Ctrl+9 fits it whole.
    const QRect zoomed = photoBox(shot(folder, "zoom100.png"), documentArea);
    const QRect fitted = photoBox(shot(folder, "fit.png"), documentArea);
    ASSERT_FALSE(fitted.isEmpty());
    EXPECT_NEAR(double(fitted.width()) / fitted.height(), 1.5, 0.03) << fitted.width() << "x" << fitted.height();
    EXPECT_NE(zoomed, fitted);

    // Vignette: its tile in the tray (the selected tile's blue) and darker corners.
    const QImage vignette = shot(folder, "vignette.png");
    const QRect trayBand(x + 10, y + height - 90, width - 224 - 40, 60);
    const auto tileBlue = [](QRgb p) { return nearColour(p, qRgb(55, 133, 205), 30); };
    EXPECT_EQ(countPixels(shot(folder, "palette.png"), trayBand, tileBlue), 0);
    EXPECT_GT(countPixels(vignette, trayBand, tileBlue), 1000);
    const QRgb corner = vignette.pixel(fitted.left() + 3, fitted.top() + 3);
    const QRgb centre = vignette.pixel(fitted.center());
    EXPECT_LT(qGray(corner) + 40, qGray(centre));

    // Media Info over the window: path, size, depth, date, shutter, aperture and camera.
    const QImage info = shot(folder, "mediainfo.png");
    EXPECT_GT(rowsWithLightPixels(info, QRect(x + 280, y + 80, 320, 300)), 7 * 8);

    // About: the card with the credits' lines of light text below the logo and the
    // version line, its blue button, gone after the click.
    const QImage about = shot(folder, "about.png");
    const QRect card((1600 - 640) / 2, (1000 - 440) / 2, 640, 440);
    EXPECT_GT(rowsWithLightPixels(about, QRect(card.left() + 20, card.top() + 160, 600, 200)), 60);
    EXPECT_GT(countPixels(about, QRect(card.right() - 140, card.bottom() - 70, 140, 70),
                          [](QRgb p) { return nearColour(p, qRgb(55, 133, 205), 5); }),
              300);
    EXPECT_EQ(readFile(folder / "about-after"), "gone\n");
}
