// The real program refuses a save size beyond the machine's memory with its message: 40000
// x 30000 typed into the options for a 64 x 48 photo shows "Processing Error" saying the
// picture is too large to render at this size, writes no file, and the window goes on.

#include <fstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

TEST(ProgramSaveTooLarge, ASizeBeyondMemoryGetsTheMessageAndNoFile)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_save_too_large.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");
    EXPECT_EQ(readFile(folder / "written"), "");
    EXPECT_TRUE(std::ifstream(folder / "alive").good());
    EXPECT_FALSE(shot(folder, "message.png").isNull());
    EXPECT_FALSE(shot(folder, "options.png").isNull());
}
