// "Batch Process Folder..." answered as a person answers it: the messages, the two
// folder choosers and the saving options; what it writes, what it keeps in the
// preferences, what each cancel leaves, and what it refuses or reports.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/MainWindow.h"
#include "desktop_only/SaveSizeWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "platform/FileSystem.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/HostileImages.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/RenderQueueWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewerSupport.h"

namespace fs = std::filesystem;
using namespace testsupport::steps;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

void writePhoto(const std::string& path, int bits, uint8_t level)
{
    ASSERT_TRUE(testsupport::writeFlatPhoto(path, 6, 4, bits, level));
}

std::string preference(const char* key)
{
    return preferencesDocument.getString(GrowString(key), GrowString(""), false).c_str();
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The size and the first pixel's colour (8-bit) of a written photo; width -1 when it
// does not load. Equal when the sizes are and the colours are within 2 levels (the round
// trip through the working colour space).
struct Written {
    int width = -1, height = -1;
    int r = -1, g = -1, b = -1;
    bool operator==(const Written& o) const
    {
        return width == o.width && height == o.height && std::abs(r - o.r) <= 2 && std::abs(g - o.g) <= 2 &&
               std::abs(b - o.b) <= 2;
    }
};

std::ostream& operator<<(std::ostream& os, const Written& w)
{
    return os << w.width << "x" << w.height << " (" << w.r << ", " << w.g << ", " << w.b << ")";
}

Written writtenAt(const std::string& path)
{
    Written w;
    IntImage image;
    if (!fs::is_regular_file(fs::symlink_status(path)) || !loadImage(DMString(path), image, false, nullptr))
        return w;
    Rgba16 p;
    image.pixel16(0, 0, p);
    return {image.width, image.height, p.r >> 8, p.g >> 8, p.b >> 8};
}

// The saving options: records what the dialog offers, sets the type, postfix and quality
// (null keeps each) and presses "Next".
struct Offered {
    bool sizeRowsShown = true;
    bool postfixShown = false;
    QString postfix, type, button;
};

Step batchOptions(const char* type, const char* postfix, const char* quality, Offered* offered = nullptr)
{
    return [=](QWidget* modal) {
        auto* window = qobject_cast<SaveSizeWindow*>(modal);
        ASSERT_NE(window, nullptr);
        if (offered) {
            offered->sizeRowsShown = window->widthField->isVisible() || window->heightField->isVisible();
            offered->postfixShown = window->postfixField->isVisible();
            offered->postfix = window->postfixField->text();
            offered->type = window->typeChooser->currentText();
            offered->button = window->saveButton->text();
        }
        if (type) {
            window->typeChooser->setCurrentIndex(window->typeChooser->findText(QString::fromUtf8(type)));
            window->extensionEdited(window->typeChooser->currentIndex());
        }
        if (postfix)
            window->postfixField->setText(QString::fromUtf8(postfix));
        if (quality) {
            window->qualityField->setText(QString::fromUtf8(quality));
            window->qualityEdited(window->qualityField->text());
        }
        window->saveButton->click();
    };
}

class MainWindowBatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : {"LastMediaLoadPath", "LastBatchSaveDir", "LastImgSaveExtensionStr",
                                "LastVidSaveExtensionStr"})
            preferencesDocument.setString(GrowString(key), GrowString(""), false);
        preferencesDocument.setString(GrowString("LastBatchPostfix"), GrowString("_batch"), false);
        preferencesDocument.setInt(GrowString("LastImageSaveQuality"), 85, false);
        fs::create_directories(in);
        fs::create_directories(out);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->currentTray()->addModToTray(&paint, true);
    }
    void TearDown() override
    {
        QTest::qWait(30);
        window.reset();
    }

    // The wizard's run up to its options dialog: the notice, the input folder, the notice.
    std::vector<Step> toOptions(const std::string& input) const { return {accept(), fileDialog(input), accept()}; }
    std::vector<Step> wizard(const std::string& input, Step options, const std::string& output) const
    {
        std::vector<Step> steps = toOptions(input);
        steps.push_back(options);
        steps.push_back(accept());
        steps.push_back(fileDialog(output));
        return steps;
    }
    void run(Seen& seen, std::vector<Step> steps)
    {
        drive(seen, steps);
        QAction action(QStringLiteral("Batch Process Folder..."));
        window->menuTriggered(&action);
    }
    bool waitForQueue() { return testsupport::waitForIdleQueue(window->renderQueue); }
    int queuedJobs()
    {
        std::lock_guard<std::mutex> list(window->renderQueue.jobListLock);
        return window->renderQueue.jobs.count;
    }

    TempFolder folder;
    const std::string in = folder / "in", out = folder / "out";
    testsupport::PaintMod paint{{200, 100, 50}};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowBatchTest, EachPhotoIsWrittenWithThePostfixTheTypeAndTheTraysEffects)
{
    writePhoto(in + "/IMG_1.JPG", 8, 90);
    writePhoto(in + "/deep.tif", 16, 40);
    writePhoto(in + "/archive.tar.jpg", 8, 90);
    writeFile(in + "/notes.txt", "notes");
    writeFile(in + "/clip.mp4", "not a photo");
    fs::create_directories(in + "/sub");
    writePhoto(in + "/sub/inner.png", 8, 90);

    const struct {
        const char* type;
        const char* postfix;  // null: as offered
        const char* quality;
        std::vector<std::string> written;
        int depth;          // of deep.tif's output
        int storedQuality;  // "LastImageSaveQuality" afterwards
    } rows[] = {
        {"PNG Image", nullptr, nullptr, {"IMG_1_batch.png", "archive.tar_batch.png", "deep_batch.png"}, 16, 85},
        {"Jpeg Image", "", "55", {"IMG_1.jpg", "archive.tar.jpg", "deep.jpg"}, 8, 55},
        // A type without a quality keeps the one offered.
        {"Tiff Image", "-x", "12", {"IMG_1-x.tif", "archive.tar-x.tif", "deep-x.tif"}, 16, 55},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        fs::remove_all(out);
        fs::create_directories(out);
        Seen seen;
        Offered offered;
        run(seen, wizard(in, batchOptions(row.type, row.postfix, row.quality, &offered), out));
        ASSERT_TRUE(waitForQueue());
        EXPECT_EQ(seen.titles, (std::vector<QString>{"Choose Input Folder", "Choose Folder To Process",
                                                     "Image Saving Options", "Choose Save Options",
                                                     "Choose Output Folder", "Choose Ouput Folder"}));
        EXPECT_EQ(seen.texts[0], QStringLiteral("First, select the folder containing the files you want to batch "
                                                "process."));
        EXPECT_EQ(seen.texts[4], QStringLiteral("Finally, select the folder where you want to save your batch "
                                                "processed files."));
        EXPECT_FALSE(offered.sizeRowsShown);
        EXPECT_TRUE(offered.postfixShown);
        EXPECT_EQ(offered.button, QStringLiteral("Next"));
        EXPECT_EQ(filesIn(out), row.written);

        IntImage deep, flat;
        ASSERT_TRUE(loadImage(DMString(out + "/" + row.written[2]), deep, false, nullptr));
        ASSERT_TRUE(loadImage(DMString(out + "/" + row.written[0]), flat, false, nullptr));
        EXPECT_EQ(deep.depth == IntImage::Depth16 ? 16 : 8, row.depth);
        EXPECT_EQ(flat.depth, IntImage::Depth8);
        EXPECT_EQ(deep.width, 6);
        Rgba16 p;
        flat.pixel16(2, 2, p);
        EXPECT_NEAR(p.r >> 8, 200, 2);
        EXPECT_NEAR(p.b >> 8, 50, 2);

        EXPECT_EQ(preference("LastImgSaveExtensionStr"), row.type);
        EXPECT_EQ(preferencesDocument.getInt(GrowString("LastImageSaveQuality"), 0, false), row.storedQuality);
        EXPECT_EQ(preference("LastMediaLoadPath"), in + "/");
        EXPECT_EQ(preference("LastBatchSaveDir"), out + "/");
    }
    // Each run offered what the last one chose.
    Seen seen;
    Offered offered;
    run(seen, wizard(in, batchOptions(nullptr, nullptr, nullptr, &offered), ""));
    EXPECT_EQ(offered.postfix, QStringLiteral("-x"));
    EXPECT_EQ(offered.type, QStringLiteral("Tiff Image"));
    // The originals are as they were.
    IntImage original;
    ASSERT_TRUE(loadImage(DMString(in + "/deep.tif"), original, false, nullptr));
    EXPECT_EQ(original.depth, IntImage::Depth16);
}

TEST_F(MainWindowBatchTest, EachCancelEndsTheWizardWithNothingQueued)
{
    writePhoto(in + "/IMG_1.JPG", 8, 90);
    fs::create_directories(folder / "empty");
    writeFile(folder / "empty/notes.txt", "notes");

    Seen input;
    run(input, {accept(), fileDialog("")});
    EXPECT_EQ(input.titles.size(), 2u);
    EXPECT_EQ(preference("LastMediaLoadPath"), "");

    Seen none;
    run(none, {accept(), fileDialog(folder / "empty"), accept()});
    ASSERT_EQ(none.titles.size(), 3u);
    EXPECT_EQ(none.titles[2], QStringLiteral("No media found"));
    EXPECT_EQ(none.texts[2], QStringLiteral("No media was found to batch process."));

    Seen options;
    std::vector<Step> steps = toOptions(in);
    steps.push_back(reject());
    run(options, steps);
    EXPECT_EQ(options.titles.size(), 4u);
    EXPECT_EQ(preference("LastBatchPostfix"), "_batch");

    // After the options the new choices stay in memory even though nothing runs.
    Seen output;
    run(output, wizard(in, batchOptions("Jpeg Image", "_late", "60"), ""));
    EXPECT_EQ(output.titles.size(), 6u);
    EXPECT_EQ(preference("LastBatchPostfix"), "_late");
    EXPECT_EQ(preference("LastImgSaveExtensionStr"), "Jpeg Image");
    EXPECT_EQ(preferencesDocument.getInt(GrowString("LastImageSaveQuality"), 0, false), 60);
    EXPECT_EQ(queuedJobs(), 0);
    EXPECT_TRUE(filesIn(out).empty());
}

// "Load Photo..." keeps the last photo's full path under the key the input chooser
// starts at: the chooser opens in that photo's folder with an empty folder field.
TEST_F(MainWindowBatchTest, TheInputChooserStartsInTheFolderOfTheLastPhoto)
{
    writePhoto(in + "/photo16.tif", 16, 40);
    const struct {
        std::string stored, folder;
    } rows[] = {{in + "/photo16.tif", in}, {out, out}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        preferencesDocument.setString(GrowString("LastMediaLoadPath"), GrowString(row.stored.c_str()), false);
        QString folderShown = "unset", fieldShown = "unset";
        Seen seen;
        run(seen, {accept(), [&](QWidget* modal) {
                       auto* dialog = qobject_cast<QFileDialog*>(modal);
                       ASSERT_NE(dialog, nullptr);
                       folderShown = dialog->directory().absolutePath();
                       auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                       ASSERT_NE(field, nullptr);
                       fieldShown = field->text();
                       dialog->reject();
                   }});
        EXPECT_EQ(folderShown, QString::fromStdString(row.folder));
        EXPECT_EQ(fieldShown, QString());
    }
}

TEST_F(MainWindowBatchTest, NoPostfixIntoTheInputFolderIsRefused)
{
    writePhoto(in + "/IMG_1.png", 8, 90);
    const std::string before = readFile(in + "/IMG_1.png");
    Seen seen;
    std::vector<Step> steps = wizard(in, batchOptions("PNG Image", "", nullptr), in + "/.");
    steps.push_back(accept());
    run(seen, steps);
    ASSERT_EQ(seen.titles.size(), 7u);
    EXPECT_EQ(seen.titles[6], QStringLiteral("Choose Another Folder"));
    EXPECT_EQ(queuedJobs(), 0);
    EXPECT_EQ(filesIn(in), (std::vector<std::string>{"IMG_1.png"}));
    EXPECT_EQ(readFile(in + "/IMG_1.png"), before);
}

TEST_F(MainWindowBatchTest, NothingInTheOutputFolderIsWrittenOverOrThrough)
{
    for (const char* name : {"IMG_1.png", "IMG_2.png", "IMG_3.png", "IMG_4.png", "IMG_5.png"})
        writePhoto(in + "/" + name, 8, 90);
    const std::string original = readFile(in + "/IMG_2.png");
    writeFile(out + "/IMG_1_batch.png", "someone's file");
    fs::create_symlink(in + "/IMG_2.png", out + "/IMG_2_batch.png"); // a link to an original
    ASSERT_EQ(::mkfifo((out + "/IMG_3_batch.png").c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    // A device made here with the numbers of /dev/null, and a link to it.
    if (root) {
        ASSERT_EQ(::mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        fs::create_symlink(folder / "null", out + "/IMG_4_batch.png");
    }
    fs::create_directories(out + "/IMG_5_batch.png");
    struct stat device;
    if (root)
        ASSERT_EQ(::stat((folder / "null").c_str(), &device), 0);
    Seen seen;
    run(seen, wizard(in, batchOptions("PNG Image", "_batch", nullptr), out));
    ASSERT_TRUE(waitForQueue());
    QTest::qWait(600); // the poll's message, were there one
    EXPECT_EQ(seen.titles.size(), 6u) << "a job failed";

    EXPECT_EQ(readFile(out + "/IMG_1_batch.png"), "someone's file");
    EXPECT_TRUE(fs::is_symlink(out + "/IMG_2_batch.png"));
    EXPECT_EQ(readFile(in + "/IMG_2.png"), original);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(out + "/IMG_3_batch.png")));
    if (root) {
        struct stat after;
        ASSERT_EQ(::stat((folder / "null").c_str(), &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_ino, device.st_ino);
        EXPECT_EQ(after.st_rdev, device.st_rdev);
    }
    EXPECT_TRUE(fs::is_directory(out + "/IMG_5_batch.png"));
    for (const char* name : {"IMG_1_batch (2).png", "IMG_2_batch (2).png", "IMG_3_batch (2).png",
                             "IMG_4_batch (2).png", "IMG_5_batch (2).png"}) {
        if (!root && std::string(name) == "IMG_4_batch (2).png")
            continue;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out + "/" + name))) << name;
    }
    for (const char* name : {"IMG_1.png", "IMG_2.png", "IMG_3.png", "IMG_4.png", "IMG_5.png"})
        EXPECT_EQ(readFile(in + "/" + name), original) << name; // one picture, five names
}

// Two batches over the same photos into the same folder, the second queued while the first
// is still waiting (the queue is held until both are queued), so the second chooses its
// names before any file of the first exists: every photo is written twice, once red by the
// first batch and once blue by the second, and no output replaces another.
TEST_F(MainWindowBatchTest, ABatchQueuedBehindAnotherKeepsEveryOutputOfBoth)
{
    testsupport::writeFlatPhoto(in + "/a.png", 6, 4, 8, 90);
    testsupport::writeFlatPhoto(in + "/b.png", 9, 5, 8, 90);
    testsupport::writeFlatPhoto(in + "/c.jpg", 4, 7, 8, 90);
    testsupport::PaintMod blue{{20, 40, 220}};
    Seen first, second;
    {
        std::unique_lock<std::mutex> held(window->renderQueue.renderLock);
        run(first, wizard(in, batchOptions("PNG Image", "_batch", nullptr), out));
        window->currentTray()->addModToTray(&blue, true);
        run(second, wizard(in, batchOptions("PNG Image", "_batch", nullptr), out));
        EXPECT_EQ(queuedJobs(), 6);
        EXPECT_TRUE(filesIn(out).empty());
    }
    ASSERT_TRUE(waitForQueue());
    QTest::qWait(600); // the poll's message, were there one
    EXPECT_EQ(first.titles.size(), 6u);
    EXPECT_EQ(second.titles.size(), 6u) << "a job failed";
    const Written red6x4{6, 4, 200, 100, 50}, red9x5{9, 5, 200, 100, 50}, red4x7{4, 7, 200, 100, 50};
    const Written blue6x4{6, 4, 20, 40, 220}, blue9x5{9, 5, 20, 40, 220}, blue4x7{4, 7, 20, 40, 220};
    const struct {
        const char* name;
        Written photo;
    } rows[] = {
        {"a_batch.png", red6x4},      {"b_batch.png", red9x5},      {"c_batch.png", red4x7},
        {"a_batch (2).png", blue6x4}, {"b_batch (2).png", blue9x5}, {"c_batch (2).png", blue4x7},
    };
    std::vector<std::string> names;
    for (const auto& row : rows) {
        EXPECT_EQ(writtenAt(out + "/" + row.name), row.photo) << row.name;
        names.push_back(row.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(filesIn(out), names);
}

// Things put at the batch's output names after it chose them (while its jobs wait): a
// link to a file outside the folder, a link to nothing, a plain file, and a name another
// job of the batch will write. Each is left as it was, byte for byte, and each output goes
// to the next name nobody has, without an error; also where the output folder's file
// system has neither the exclusive rename nor hard links (refused here as such file systems
// refuse them).
TEST_F(MainWindowBatchTest, WhatAppearsAtAnOutputNameAfterQueuingIsLeftAsItIs)
{
    testsupport::writeFlatPhoto(in + "/linked.png", 6, 4, 8, 90);
    testsupport::writeFlatPhoto(in + "/dangling.png", 5, 3, 8, 90);
    testsupport::writeFlatPhoto(in + "/plain.png", 7, 2, 8, 90);
    // One name from two photos: p.jpg's output is "p_batch.png", p.png's "p_batch (2).png".
    testsupport::writeFlatPhoto(in + "/p.jpg", 3, 3, 8, 90);
    testsupport::writeFlatPhoto(in + "/p.png", 8, 8, 8, 90);
    const struct {
        const char* name;
        int renameError, linkError;  // 0: the real call
    } fileSystems[] = {{"with an exclusive rename", 0, 0}, {"with neither", EINVAL, EPERM}};
    for (const auto& fileSystem : fileSystems) {
        SCOPED_TRACE(fileSystem.name);
        fs::remove_all(out);
        fs::create_directories(out);
        writeFile(folder / "victim.png", "the victim's own bytes");
        platform::refuseExclusiveRenamesForTesting(fileSystem.renameError, fileSystem.linkError);
        Seen seen;
        {
            std::unique_lock<std::mutex> held(window->renderQueue.renderLock);
            run(seen, wizard(in, batchOptions("PNG Image", "_batch", nullptr), out));
            EXPECT_EQ(queuedJobs(), 5);
            fs::create_symlink(folder / "victim.png", out + "/linked_batch.png");
            fs::create_symlink(folder / "nothing-here.png", out + "/dangling_batch.png");
            writeFile(out + "/plain_batch.png", "planted");
            writeFile(out + "/p_batch.png", "planted too");
        }
        const bool idle = waitForQueue();
        QTest::qWait(600);
        platform::refuseExclusiveRenamesForTesting(0, 0);
        ASSERT_TRUE(idle);
        EXPECT_EQ(seen.titles.size(), 6u) << "a job failed";

        EXPECT_TRUE(readFile(folder / "victim.png") == "the victim's own bytes");
        EXPECT_EQ(fs::read_symlink(out + "/linked_batch.png"), fs::path(folder / "victim.png"));
        EXPECT_EQ(fs::read_symlink(out + "/dangling_batch.png"), fs::path(folder / "nothing-here.png"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "nothing-here.png")));
        EXPECT_TRUE(readFile(out + "/plain_batch.png") == "planted");
        EXPECT_TRUE(readFile(out + "/p_batch.png") == "planted too");
        const struct {
            const char* name;
            int width, height;
        } rows[] = {
            {"linked_batch (2).png", 6, 4},
            {"dangling_batch (2).png", 5, 3},
            {"plain_batch (2).png", 7, 2},
            // "(2)" is p.png's: p.jpg's output takes the next name after it.
            {"p_batch (3).png", 3, 3},
            {"p_batch (2).png", 8, 8},
        };
        for (const auto& row : rows)
            EXPECT_EQ(writtenAt(out + "/" + row.name), (Written{row.width, row.height, 200, 100, 50})) << row.name;
        EXPECT_EQ(filesIn(out), (std::vector<std::string>{"dangling_batch (2).png", "dangling_batch.png",
                                                          "linked_batch (2).png", "linked_batch.png",
                                                          "p_batch (2).png", "p_batch (3).png", "p_batch.png",
                                                          "plain_batch (2).png", "plain_batch.png"}));
    }
}

// The "Processing Error" text, then the details.
QString processingError(const std::string& details)
{
    return QStringLiteral("There was an error processing your media. You may need to try another location, format, "
                          "size, or quality setting.\n\n") +
           QString::fromStdString(details);
}

// An output folder that is a file by the time the batch names its outputs (turned into one
// right after its chooser took it; the chooser itself takes only folders): the wizard returns
// at once (the program before this numbered the names on for ever on the GUI thread), says
// why in one message listing the first three names, queues nothing and leaves the file alone.
TEST_F(MainWindowBatchTest, AnOutputFolderThatIsAFileIsReportedAtOnce)
{
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
        writePhoto(in + "/" + name, 8, 90);
    std::vector<Step> steps = wizard(in, batchOptions("PNG Image", "_batch", nullptr), "");
    steps.back() = [this](QWidget* modal) {
        fileDialog(out)(modal);
        fs::remove_all(out);
        writeFile(out, "a file where the folder was");
    };
    steps.push_back(accept());
    Seen seen;
    run(seen, steps);
    ASSERT_EQ(seen.titles.size(), 7u);
    EXPECT_EQ(seen.titles[6], QStringLiteral("Processing Error"));
    EXPECT_EQ(seen.texts[6], processingError(out + "/a_batch.png\nNot a directory.\n\n" + out +
                                             "/b_batch.png\nNot a directory.\n\n" + out +
                                             "/c_batch.png\nNot a directory.\n\n2 more photos were not processed."));
    EXPECT_EQ(queuedJobs(), 0);
    EXPECT_FALSE(window->processingInfoTimer->isActive());
    EXPECT_EQ(readFile(out), "a file where the folder was");
}

// A photo whose output name passes the folder's limit (82 three-byte characters and the
// postfix) is left out and named with why; the other photo is written, and the run after
// it has no error of its own to report.
TEST_F(MainWindowBatchTest, APhotoWhoseNameIsTooLongIsReportedAndTheOthersAreWritten)
{
    std::string longStem;
    for (int i = 0; i < 82; ++i)
        longStem += "\xe5\x86\x99";
    writePhoto(in + "/" + longStem + ".png", 8, 90);
    writePhoto(in + "/short.png", 8, 90);
    std::vector<Step> steps = wizard(in, batchOptions("PNG Image", "_batch", nullptr), out);
    steps.push_back(accept());
    Seen seen;
    run(seen, steps);
    ASSERT_TRUE(waitForQueue());
    QTest::qWait(600); // the poll's message, were there one
    ASSERT_EQ(seen.titles.size(), 7u);
    EXPECT_EQ(seen.titles[6], QStringLiteral("Processing Error"));
    EXPECT_EQ(seen.texts[6], processingError(out + "/" + longStem + "_batch.png\nFile name too long."));
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"short_batch.png"}));
    EXPECT_EQ(writtenAt(out + "/short_batch.png"), (Written{6, 4, 200, 100, 50}));
}

TEST_F(MainWindowBatchTest, FailedPhotosAreReportedOnceAndTheRestAreWritten)
{
    writePhoto(in + "/good.png", 8, 90);
    writePhoto(in + "/blocked.png", 8, 90);
    writeFile(in + "/broken.jpg", "not a jpeg at all");
    // The 158-byte TIFF whose one tile would take 24 GiB: its job fails, the worker goes on.
    const hostileimages::Bytes hostile = hostileimages::tiffTileOfFloats();
    writeFile(in + "/hostile.tif", std::string(hostile.begin(), hostile.end()));
    // A folder where an output would go is left as it is: that output takes the next name.
    fs::create_directories(out + "/blocked_batch.png");
    const std::string blocked = readFile(in + "/blocked.png");
    Seen seen;
    std::vector<Step> steps = wizard(in, batchOptions("PNG Image", nullptr, nullptr), out);
    // The poll's one message after the run.
    steps.push_back(accept());
    run(seen, steps);
    ASSERT_TRUE(waitForQueue());
    for (int i = 0; i < 300 && seen.titles.size() < 7; ++i)
        QTest::qWait(10);
    ASSERT_EQ(seen.titles.size(), 7u);
    EXPECT_EQ(seen.titles[6], QStringLiteral("Processing Error"));
    EXPECT_TRUE(fs::is_regular_file(out + "/good_batch.png"));
    EXPECT_TRUE(fs::is_directory(out + "/blocked_batch.png"));
    EXPECT_TRUE(fs::is_regular_file(out + "/blocked_batch (2).png"));
    EXPECT_FALSE(fs::exists(out + "/broken_batch.png"));
    EXPECT_FALSE(fs::exists(out + "/hostile_batch.png"));
    EXPECT_EQ(readFile(in + "/blocked.png"), blocked);
    EXPECT_EQ(readFile(in + "/broken.jpg"), "not a jpeg at all");
    // The poll stopped before its message, so no second one comes.
    EXPECT_FALSE(window->processingInfoTimer->isActive());
}

}  // namespace
