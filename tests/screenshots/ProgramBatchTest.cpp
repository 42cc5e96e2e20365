// The real program batch processes a folder: three photos and a black-and-white filter,
// through the wizard's messages, folder choosers and saving options, give three
// "_batch" files equal pixel for pixel to the photos saved one at a time; the text file
// and the sub-folder beside them are left alone.

#include <filesystem>
#include <set>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/screenshots/ProgramScript.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;

namespace {

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The share of the pixels of the screen's middle (400 x 100 around its centre) that differ
// between the two shots.
double middleDiffers(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    int differing = 0;
    const int left = a.width() / 2 - 200, top = a.height() / 2 - 50;
    for (int y = top; y < top + 100; ++y)
        for (int x = left; x < left + 400; ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing / 40000.0;
}

}  // namespace

TEST(ProgramBatch, AFolderOfPhotosIsWrittenAsEachPhotoSavedAlone)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_batch.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    EXPECT_EQ(namesIn(folder / "batch"), (std::set<std::string>{"a_batch.png", "b_batch.png", "c_batch.png"}));
    for (const char* name : {"a", "b", "c"}) {
        SCOPED_TRACE(name);
        const QImage batch(QString::fromStdString(folder / ("batch/" + std::string(name) + "_batch.png")));
        const QImage single(QString::fromStdString(folder / ("single/" + std::string(name) + ".png")));
        ASSERT_FALSE(batch.isNull());
        ASSERT_FALSE(single.isNull());
        ASSERT_EQ(batch.size(), single.size());
        EXPECT_EQ(batch.convertToFormat(QImage::Format_RGBA64), single.convertToFormat(QImage::Format_RGBA64));
        // The filter ran: the photo's colours became greys.
        const QRgb centre = batch.pixel(batch.width() / 2, batch.height() / 2);
        EXPECT_EQ(qRed(centre), qBlue(centre));
    }
    EXPECT_EQ(namesIn(folder / "in"), (std::set<std::string>{"a.png", "b.png", "c.jpg", "notes.txt", "sub"}));
    EXPECT_EQ(namesIn(folder / "in/sub"), (std::set<std::string>{"inner.png"}));

    const QImage options(QString::fromStdString(folder / "options.png"));
    EXPECT_FALSE(options.isNull());
}

// Two batches of eight large photos into one folder, the second started while the first
// still writes: the second chooses other names for all eight, so all sixteen files are
// there, each pair the same photo rendered the same way (the program before this chose the
// names the first batch had not written yet again, and its files replaced the first's).
TEST(ProgramBatch, ASecondBatchStartedWhileTheFirstRunsKeepsEveryOutput)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_two_batches.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    std::set<std::string> expected;
    for (int i = 1; i <= 8; ++i) {
        const std::string stem = "p" + std::to_string(i) + "_batch";
        expected.insert(stem + ".jpg");
        expected.insert(stem + " (2).jpg");
    }
    EXPECT_EQ(namesIn(folder / "batch"), expected) << "batch/ held " << readFile(folder / "first-files")
                                                   << "once the second batch was queued";
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const std::string stem = folder / ("batch/p" + std::to_string(i) + "_batch");
        const QImage first(QString::fromStdString(stem + ".jpg"));
        ASSERT_FALSE(first.isNull());
        // The photos are 3000, 3100, ... 3700 wide and 2000 high.
        EXPECT_EQ(first.width(), 2900 + 100 * i);
        EXPECT_EQ(first.height(), 2000);
        EXPECT_TRUE(readFile(stem + ".jpg") == readFile(stem + " (2).jpg"));
    }
    EXPECT_FALSE(QImage(QString::fromStdString(folder / "queue.png")).isNull());
}

// A batch of a large photo and a small one cancelled as a whole while the large one
// renders, and the same batch started again at once: the first batch writes the large
// photo only, the second both, taking the small one's plain name the cancel freed and a
// numbered one for the large (the program before this dropped the second batch with no
// message: the cancel took every job queued by the time the large photo was done). No
// "Processing Error" shows.
TEST(ProgramBatch, ABatchStartedRightAfterACancelOfAllIsWritten)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_cancel_then_batch.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    // Only when the cancel came after the large photo was done (a machine busy beyond
    // measure) does the first batch write the small one as well.
    const std::string times = "times: " + readFile(folder / "times");
    std::set<std::string> expected = {"p1_batch.jpg", "p1_batch (2).jpg", "p2_batch.jpg"};
    const std::set<std::string> written = namesIn(folder / "batch");
    if (written.count("p2_batch (2).jpg")) {
        expected.insert("p2_batch (2).jpg");
        EXPECT_TRUE(readFile(folder / "batch/p2_batch.jpg") == readFile(folder / "batch/p2_batch (2).jpg"));
    }
    EXPECT_EQ(written, expected) << times;
    const struct {
        const char* name;
        int width, height;
    } rows[] = {{"p1_batch.jpg", 6000, 4000}, {"p1_batch (2).jpg", 6000, 4000}, {"p2_batch.jpg", 3000, 2000}};
    for (const auto& row : rows) {
        const QImage written(QString::fromStdString(folder / (std::string("batch/") + row.name)));
        EXPECT_EQ(written.width(), row.width) << row.name;
        EXPECT_EQ(written.height(), row.height) << row.name;
    }
    EXPECT_TRUE(readFile(folder / "batch/p1_batch.jpg") == readFile(folder / "batch/p1_batch (2).jpg"));
    EXPECT_EQ(readFile(folder / "errors"), "");
    EXPECT_FALSE(QImage(QString::fromStdString(folder / "queue.png")).isNull());
}

// A batch into an output folder that cannot be searched, then one whose photo has a name too
// long for the folder with the postfix: each wizard ends at once with a "Processing Error"
// that names the outputs and why, over a window that takes the next batch (the program
// before this froze at full processor use looking for a free name that it could never
// find). The second batch writes the photo whose name fits; the run reports nothing more.
TEST(ProgramBatch, NamesThatCannotBeCheckedAreReportedAndTheWindowGoesOn)
{
    TempFolder folder;
    const bool ran = testsupport::runProgramScript("run_batch_failures.sh", folder);
    ASSERT_TRUE(ran) << readFile(folder / "stderr.txt");

    std::string longName;
    for (int i = 0; i < 82; ++i)
        longName += "\xe5\x86\x99";
    EXPECT_EQ(namesIn(folder / "in"), (std::set<std::string>{"short.png", longName + ".png"}));
    EXPECT_TRUE(namesIn(folder / "closed").empty());
    EXPECT_EQ(namesIn(folder / "batch"), (std::set<std::string>{"short_batch.jpg"}));
    const QImage written(QString::fromStdString(folder / "batch/short_batch.jpg"));
    EXPECT_EQ(written.size(), QSize(320, 200));
    EXPECT_EQ(readFile(folder / "errors"), "");
    // Each message covered the middle of the screen, which is clear again at the end.
    const QImage after(QString::fromStdString(folder / "after.png"));
    for (const char* shot : {"closed.png", "long.png"})
        EXPECT_GT(middleDiffers(QImage(QString::fromStdString(folder / shot)), after), 0.3) << shot;
}
