// The real program opens damaged photos as a user does. The 158-byte tiled TIFF whose
// tile would take 24 GiB shows its error box and the can't-load message, and the program
// keeps running, so the good photo opened next shows in its window. A JPEG with one broken
// restart marker opens with one flat band; a JPEG cut short is refused the same way.

#include <QImage>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

TEST(ProgramDamagedPhoto, TheErrorBoxShowsAndTheProgramKeepsRunning)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_damaged_photo.sh", folder));
    EXPECT_EQ(readFile(folder / "error-title"), "Error\n");
    EXPECT_EQ(readFile(folder / "cant-load-title"), "Can't Load File\n");
    EXPECT_EQ(readFile(folder / "loaded-title"), "Lumiyo - good.png\n");
    EXPECT_EQ(readFile(folder / "alive"), "yes\n");
    // The good photo fills a good part of the viewer: flat #3250c8.
    const QImage loaded = shot(folder, "loaded.png");
    ASSERT_FALSE(loaded.isNull());
    EXPECT_GT(countPixels(loaded, loaded.rect(), [](QRgb p) { return p == qRgb(0x32, 0x50, 0xc8); }), 100000);
    EXPECT_EQ(readFile(folder / "stderr.txt").find("bad_alloc"), std::string::npos);
}

TEST(ProgramDamagedPhoto, AJpegWithABrokenRestartMarkerOpensAndACutOneIsRefused)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_damaged_jpeg.sh", folder));
    EXPECT_EQ(readFile(folder / "restart-title"), "Lumiyo - restart.jpg\n");
    EXPECT_EQ(readFile(folder / "error-title"), "Error\n");
    EXPECT_EQ(readFile(folder / "cant-load-title"), "Can't Load File\n");
    EXPECT_EQ(readFile(folder / "after-title"), "Lumiyo - restart.jpg\n");
    EXPECT_EQ(readFile(folder / "alive"), "yes\n");
    // The 640 x 480 photo shown whole: its strong colours, and the band of blocks after the
    // broken marker flat mid-grey across the photo's width (640 x 16, less the rows that
    // libjpeg's smooth chroma blends with the bands beside it).
    const auto colourful = [](QRgb p) {
        return qMax(qRed(p), qMax(qGreen(p), qBlue(p))) - qMin(qRed(p), qMin(qGreen(p), qBlue(p))) > 102;
    };
    const auto flatGrey = [](QRgb p) { return p == qRgb(128, 128, 128); };
    for (const char* name : {"restart.png", "after.png"}) {
        SCOPED_TRACE(name);
        const QImage window = shot(folder, name);
        ASSERT_FALSE(window.isNull());
        EXPECT_GT(countPixels(window, window.rect(), colourful), 80000);
        EXPECT_GT(countPixels(window, window.rect(), flatGrey), 640 * 12);
    }
}
