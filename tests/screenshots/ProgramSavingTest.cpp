// The real program saves what its viewer shows: a black-and-white filter on a red and
// blue photo, saved as "PNG-16 Image" through the options and save dialogs, is a 16-bit
// file whose greys are the viewer's; three presets from a folder export beside the
// chosen name while the render queue window lists them, and the window empties after.

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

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

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The longest horizontal run of pixels of that colour: the picture's widest flat part.
QRect longestRun(const QImage& image, QRgb colour)
{
    QRect best;
    for (int y = 0; y < image.height(); ++y) {
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            const bool in = x < image.width() && near(image.pixel(x, y), colour, 1);
            if (in && start < 0)
                start = x;
            if (!in && start >= 0) {
                if (x - start > best.width())
                    best = QRect(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return best;
}

// The ring of the render queue rows' cancel buttons.
bool isCancelRing(QRgb c)
{
    return near(c, qRgb(0xc0, 0x50, 0x46), 12);
}

}  // namespace

TEST(ProgramSaving, SavesWhatTheViewerShowsAndExportsThroughTheQueue)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_saving.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    // The saved file: 16 bits, the photo's size, the filter's greys.
    EXPECT_EQ(readFile(folder / "saved-depth"), "16");
    const QImage saved(QString::fromStdString(folder / "saved16.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(2400, 1600));
    const QRgb savedLeft = saved.pixel(600, 800), savedRight = saved.pixel(1800, 800);
    EXPECT_EQ(qRed(savedLeft), qBlue(savedLeft));
    EXPECT_NE(qGray(savedLeft), qGray(savedRight));

    // The viewer shows the same greys: its right half in the saved right half's grey, the
    // left half beside it in the left one's.
    const QImage loaded = shot(folder, "loaded.png");
    ASSERT_FALSE(loaded.isNull());
    const QRect right = longestRun(loaded, savedRight);
    ASSERT_GE(right.width(), 100);
    const QPoint leftPoint(right.left() - right.width() / 2, right.y());
    EXPECT_TRUE(near(loaded.pixel(leftPoint), savedLeft)) << std::hex << loaded.pixel(leftPoint) << " "
                                                          << savedLeft;

    // The exports: one per preset beside the chosen name, the queue's rows while they ran,
    // none after.
    std::set<std::string> exported;
    std::istringstream names(readFile(folder / "export-files"));
    for (std::string line; std::getline(names, line);)
        exported.insert(line);
    EXPECT_EQ(exported, (std::set<std::string>{"pic - Fade.png", "pic - Mono.png", "pic - Warm.png"}));
    const QImage queue = shot(folder, "queue.png");
    const QImage done = shot(folder, "done.png");
    ASSERT_FALSE(queue.isNull());
    ASSERT_FALSE(done.isNull());
    EXPECT_GT(countPixels(queue, queue.rect(), isCancelRing), 20);
    EXPECT_EQ(countPixels(done, done.rect(), isCancelRing), 0);
}
