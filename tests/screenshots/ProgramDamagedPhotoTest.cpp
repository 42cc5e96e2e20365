// The real program opens a damaged photo as a user does (the 158-byte tiled TIFF whose
// tile would take 24 GiB): it shows its error box and the can't-load message, and keeps
// running, so the good photo opened next shows in its window.

#include <QImage>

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
