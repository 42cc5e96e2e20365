// The real program opens, through its load dialog, a 64 x 64 JPEG carrying 1000 ICC
// segments that never complete (65 MB of them): the photo shows within two seconds of
// the program's processor time, as a plain one does, where the metadata once took 30 s.

#include <QImage>

#include <gtest/gtest.h>

#include <string>

#include "tests/screenshots/ProgramScript.h"
#include "tests/screenshots/ShotPixels.h"
#include "tests/support/TempFolder.h"

using testsupport::countPixels;
using testsupport::readFile;
using testsupport::shot;
using testsupport::TempFolder;

TEST(ProgramIccSegments, APhotoOfAThousandUnfinishedProfileSegmentsOpensQuickly)
{
    TempFolder folder;
    ASSERT_TRUE(testsupport::runProgramScript("run_icc_segments.sh", folder));
    EXPECT_EQ(readFile(folder / "loaded-title"), "Lumiyo - icc.jpg\n");
    // The processor time, which a busy machine does not stretch; the clock is reported.
    const double cpu = std::stod(readFile(folder / "open-cpu"));
    EXPECT_LT(cpu, 2.0) << "on the clock " << readFile(folder / "open-seconds");
    // The photo, a red to blue gradient, shows at its own size: red above, blue below.
    const QImage loaded = shot(folder, "loaded.png");
    ASSERT_FALSE(loaded.isNull());
    EXPECT_GT(countPixels(loaded, loaded.rect(),
                          [](QRgb p) { return qRed(p) > 150 && qBlue(p) < 110 && qGreen(p) < 90; }),
              600);
    EXPECT_GT(countPixels(loaded, loaded.rect(),
                          [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 100; }),
              600);
}
