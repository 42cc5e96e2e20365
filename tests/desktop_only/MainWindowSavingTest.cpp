// Saving from the main window: what "Save Over Original" refuses or locks, the path
// "Save As..." proposes, the bit depth and effects written, a failed save's message, the
// multi-preset exports, and the render queue's poll with its rows and its one error.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMRenderQueueWindow.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/SaveSizeWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"
#include "media/MediaInfo.h"
#include "mods/ImageModCompound.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/RenderQueueWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ViewerSupport.h"

using testsupport::TempFolder;
using testsupport::whenModalShows;
using namespace testsupport::steps;

namespace {

// The return type copies the characters, so the result stays valid after the store's own string
// object is gone. It reads with the same trailing flag the fixture uses when it writes, so both
// sides address the store in the same way.
std::string preference(const char* key)
{
    return preferencesDocument.getString(GrowString(key), GrowString(""), false).c_str();
}

// Gives each test a real MainWindow, reset preferences and a temporary folder. A save command runs
// its dialogs inside the call to command(), so a test must hand its steps to drive() first; when
// the command returns, the Seen object holds the titles and texts of the dialogs in the order they
// came. Exports to the render queue go on after the command has returned, and need waitForQueue()
// before their files are read.
class MainWindowSavingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The preferences document is global and outlives the window, so a folder or type stored
        // by one test would steer what the next one is offered. It is reset before the window is
        // built, in case the window reads it while starting.
        for (const char* key : {"LastSavePathStr", "LastImgSaveExtensionStr", "LastVidSaveExtensionStr",
                                "LastMediaLoadPath"})
            preferencesDocument.setString(GrowString(key), GrowString(""), false);
        // A known starting quality: the test that cancels the options types 61 and expects to find
        // this 85 again.
        preferencesDocument.setInt(GrowString("LastImageSaveQuality"), 85, false);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    }
    void TearDown() override
    {
        // The dialog polls that acted stop once they see no dialog; let them see it, so
        // none is left to meet the next test's dialogs.
        QTest::qWait(30);
        // Must follow the wait above, which runs the event loop while the window still exists. It
        // also destroys the window before the temporary folder is removed.
        window.reset();
    }

    // Looked up on each call, so it follows currentDocument when loading a picture changes it.
    const DocumentTab& current() const { return window->documents[window->currentDocument]; }
    DMMediaWidget* viewer() const { return qobject_cast<DMMediaWidget*>(current().viewer); }

    // A photo in memory under the path, with that bit depth.
    void openInMemory(const std::string& path, int bits = 8, int width = 24, int height = 16)
    {
        // The picture is handed over directly and nothing is written at the path, so a "shot.cr2"
        // needs no real raw file. The bit depth comes from this MediaInfo alone: quadrantPhoto()
        // isn't told about it. A failed ASSERT here leaves only this helper, and the calling test
        // carries on.
        MediaInfo info;
        info.bitsPerSample = bits;
        ASSERT_TRUE(window->loadMedia(QString::fromStdString(path), testsupport::quadrantPhoto(width, height), &info));
    }
    // Runs a menu command by its text, as the menus do.
    void command(const char* text)
    {
        // Looking up with at() makes a renamed menu entry fail the test at once. A disabled action
        // would ignore trigger(), which shows up as a dialog that never came.
        QAction* action = window->actionsByText.at(text);
        action->trigger();
    }
    bool waitForQueue() { return testsupport::waitForIdleQueue(window->renderQueue); }

    // Declared before the window, so that it is destroyed after it, even if TearDown() didn't run
    // to its end.
    TempFolder folder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowSavingTest, SaveOverOriginalRefusesOrLocksTheFilesType)
{
    // The file's extension and its bit depth decide together. At 8 bits a .jpg keeps its type, but
    // at 16 it is refused, since saving over it would lose depth; a .png gives "PNG-16 Image" at
    // 16 bits and "PNG Image" at 8. The upper-case names show that letter case doesn't matter.
    const struct {
        const char* name;
        int bits;
        const char* refusal;  // the message's title, or null when the options dialog opens
        const char* type;     // the type it preselects and locks
    } rows[] = {
        {"shot.cr2", 8, "Can't Save Format", nullptr},
        {"deep.jpg", 16, "Can't Save Format", nullptr},
        {"deep.png", 16, nullptr, "PNG-16 Image"},
        {"flat.png", 8, nullptr, "PNG Image"},
        {"UPPER.JPG", 8, nullptr, "Jpeg Image"},
        {"deep.TIFF", 16, nullptr, "Tiff-16 Image"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openInMemory(folder / row.name, row.bits);
        Seen seen;
        QString offered;
        bool locked = false;
        // Either way a single step ends the command: the refusal is just acknowledged, and the
        // options dialog is left with false, so no overwrite question follows and nothing is
        // written. That is why one title is expected in both cases.
        if (row.refusal)
            drive(seen, {accept()});
        else
            drive(seen, {options(nullptr, false, &offered, &locked)});
        command("Save Over Original");
        ASSERT_EQ(seen.titles.size(), 1u);
        if (row.refusal) {
            EXPECT_EQ(seen.titles[0], QString::fromUtf8(row.refusal));
            EXPECT_EQ(seen.texts[0],
                      QStringLiteral("You must use Save As instead, Lumiyo can't save in this image's format."));
        } else {
            EXPECT_EQ(seen.titles[0], QStringLiteral("Choose Save Options"));
            EXPECT_EQ(offered, QString::fromUtf8(row.type));
            EXPECT_TRUE(locked);
        }
    }
}

TEST_F(MainWindowSavingTest, SaveAsProposesTheNameInTheLastSaveFolderAndKeepsTheChoice)
{
    // Only the folder has to exist. The old.tif named in the preference is never created, as just
    // its folder part is used.
    std::filesystem::create_directory(folder / "earlier");
    preferencesDocument.setString(GrowString("LastSavePathStr"), GrowString((folder / "earlier/old.tif").c_str()),
                                  false);
    openInMemory(folder / "holiday.jpg");
    Seen seen;
    QString start;
    drive(seen, {options("PNG Image", true), fileDialog("", &start)});
    command("Save As...");
    // Three sources meet here: the folder of the last save, "earlier/", the open document's base
    // name, "holiday", and the extension of the type just chosen, ".png" in place of ".jpg".
    EXPECT_EQ(start, QString::fromStdString(folder / "earlier/holiday.png"));
    EXPECT_EQ(preference("LastImgSaveExtensionStr"), "PNG Image");

    // Cancelled options store what was offered, not what was typed.
    Seen again;
    // The edit handlers are called by hand after the values are set, because setting a widget from
    // code doesn't send the signals Qt keeps for user edits, such as textEdited. The dialog
    // therefore really holds the new values when it is cancelled. The local window hides the
    // fixture's member of that name.
    drive(again, {[](QWidget* modal) {
        auto* window = qobject_cast<SaveSizeWindow*>(modal);
        ASSERT_NE(window, nullptr);
        window->typeChooser->setCurrentIndex(0);
        window->extensionEdited(0);
        window->qualityField->setText(QStringLiteral("61"));
        window->qualityEdited(QStringLiteral("61"));
        window->cancelButton->click();
    }});
    command("Save As...");
    EXPECT_EQ(preference("LastImgSaveExtensionStr"), "PNG Image");
    // Still the 85 from SetUp(), not the 61 typed before the cancel.
    EXPECT_EQ(preferencesDocument.getInt(GrowString("LastImageSaveQuality"), 0, false), 85);
}

TEST_F(MainWindowSavingTest, SaveAsWritesTheTypesBitDepthWithTheTraysEffectsEvenBypassed)
{
    // The chosen type sets the depth and the ending, whatever the source holds: the photo has 8
    // bits, yet "PNG-16 Image" writes 16. An ending that already fits is kept in its own case, as
    // in "out8.PNG". One that doesn't fit is kept as part of the name and the right one added, so
    // "pic.png" saved as a Jpeg becomes "pic.png.jpg".
    const struct {
        const char* type;
        const char* typed;
        const char* written;
        int depth;
    } rows[] = {
        {"PNG-16 Image", "out16", "out16.png", IntImage::Depth16},
        {"PNG Image", "out8.PNG", "out8.PNG", IntImage::Depth8},
        {"Tiff-16 Image", "deep", "deep.tif", IntImage::Depth16},
        {"Jpeg Image", "pic.png", "pic.png.jpg", IntImage::Depth8},
    };
    openInMemory(folder / "photo.png", 8);
    testsupport::PaintMod paint({200, 100, 50});
    current().tray->addModToTray(&paint, true);
    // Bypass is a way of viewing the picture, so the file must still get the paint. Were it
    // honoured on saving, the colour checks below would meet the photo's own pixels.
    current().tray->setBypass(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Seen seen;
        drive(seen, {options(row.type, true), fileDialog(folder / row.typed)});
        command("Save As...");
        IntImage back;
        ASSERT_TRUE(loadImage(DMString(folder / row.written), back, false, nullptr));
        EXPECT_EQ(back.depth, row.depth);
        EXPECT_EQ(back.width, 24);
        Rgba16 p;
        back.pixel16(3, 3, p);
        // The channels are read as 16-bit values and shifted back to 8 bits: 200 widened as 200 *
        // 257 = 51400 gives 51400 >> 8 = 200. The tolerance of 2 leaves room for Jpeg's rounding.
        EXPECT_NEAR(p.r >> 8, 200, 2);
        EXPECT_NEAR(p.b >> 8, 50, 2);
        // The completed name is stored, with any ending that was added, not the name as typed.
        EXPECT_EQ(preference("LastSavePathStr"), folder / row.written);
    }
}

TEST_F(MainWindowSavingTest, AFailedSaveNamesThePathAndTheReasonAndKeepsTheOriginal)
{
    // The original's folder went away after it was opened.
    std::filesystem::create_directory(folder / "gone");
    const std::string vanished = folder / "gone/p.png";
    ASSERT_TRUE(testsupport::writeFlatPhoto(vanished, 24, 16, 8, 90));
    // Loaded from disk rather than through openInMemory(), so that there is a real original to
    // save over. The pixels are already in the window when the folder is deleted, which leaves
    // only the write to fail.
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(vanished)));
    std::filesystem::remove_all(folder / "gone");
    Seen seen;
    // Three dialogs in a fixed order: the options, the overwrite question, then the error.
    drive(seen, {options(nullptr, true), accept(), accept()});
    command("Save Over Original");
    ASSERT_EQ(seen.titles.size(), 3u);
    EXPECT_EQ(seen.titles[1], QStringLiteral("Confirm Overwrite"));
    EXPECT_TRUE(seen.texts[1].contains(QString::fromStdString(vanished)));
    EXPECT_EQ(seen.titles[2], QStringLiteral("Processing Error"));
    EXPECT_TRUE(seen.texts[2].startsWith(QStringLiteral("There was an error processing your media.")));
    EXPECT_TRUE(seen.texts[2].contains(QString::fromStdString(vanished)));
    // The system's own text for ENOENT, which shows that the cause of the failure reaches the user
    // and not just the fact of it.
    EXPECT_TRUE(seen.texts[2].contains(QStringLiteral("No such file or directory")));

    // The disk refuses the bytes (a file size limit stands in for a full disk): the
    // original stays byte for byte and nothing is left beside it.
    const std::string original = folder / "keep.png";
    ASSERT_TRUE(testsupport::writeFlatPhoto(original, 24, 16, 8, 90));
    const std::string before = testsupport::readFile(original);
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(original)));
    // The limit applies to the whole process, so the old one is kept to be put back.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead,
    // whose text is the "File too large" expected below.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    Seen full;
    drive(full, {options(nullptr, true),
                 [&](QWidget* modal) {
                     // The limit is set as the overwrite question is accepted and lifted when the
                     // error shows, so it covers little beyond the save itself. Only the soft
                     // limit drops to 64 bytes: a process without privileges couldn't raise the
                     // hard limit again.
                     const rlimit tiny{64, saved.rlim_max};
                     ::setrlimit(RLIMIT_FSIZE, &tiny);
                     qobject_cast<QDialog*>(modal)->accept();
                 },
                 [&](QWidget* modal) {
                     ::setrlimit(RLIMIT_FSIZE, &saved);
                     qobject_cast<QDialog*>(modal)->accept();
                 }});
    command("Save Over Original");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is restored once more just before this, in case the error dialog never came. The
    // handler goes back last, because under the small limit any larger write would then end the
    // process.
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(full.titles.size(), 3u);
    EXPECT_EQ(full.titles[2], QStringLiteral("Processing Error"));
    EXPECT_TRUE(full.texts[2].contains(QStringLiteral("File too large")));
    EXPECT_EQ(testsupport::readFile(original), before);
    std::vector<std::string> left;
    // The "gone" folder was deleted earlier, so any entry besides keep.png would be a leftover of
    // the failed save.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.png"});
}

TEST_F(MainWindowSavingTest, SaveAsOntoALinkToAPipeOrDeviceLeavesItAndSaysWhy)
{
    // A device made here with the numbers of /dev/null, which a save as root must never
    // replace, and a pipe; the names chosen are links to them.
    std::vector<std::string> nodes = {folder / "pipe"};
    ASSERT_EQ(::mkfifo(nodes[0].c_str(), 0600), 0);
    // Making a device node needs privileges, so an ordinary user tests the pipe alone.
    if (::geteuid() == 0) {
        nodes.push_back(folder / "null");
        ASSERT_EQ(::mknod(nodes.back().c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    openInMemory(folder / "photo.png", 8);
    for (const std::string& node : nodes) {
        SCOPED_TRACE(node);
        // The link already ends in ".png", so the save keeps the name as chosen and meets the link
        // itself. Opening a pipe for writing only would block until a reader came, so the target's
        // kind has to be found out before such an open.
        const std::string chosen = node + ".png";
        std::filesystem::create_symlink(node, chosen);
        struct stat before;
        ASSERT_EQ(::stat(node.c_str(), &before), 0);
        Seen seen;
        // The chooser asks before a name that is taken; then the error.
        drive(seen, {options("PNG Image", true), fileDialog(chosen), accept(), accept()});
        command("Save As...");
        // The last dialog is checked rather than an exact count, since the question about a taken
        // name comes before the error.
        ASSERT_FALSE(seen.titles.empty());
        EXPECT_EQ(seen.titles.back(), QStringLiteral("Processing Error"));
        EXPECT_TRUE(seen.texts.back().contains(QString::fromStdString(chosen)));
        EXPECT_TRUE(seen.texts.back().contains(QStringLiteral("It is not a regular file")))
            << seen.texts.back().toStdString();
        struct stat after;
        ASSERT_EQ(::stat(node.c_str(), &after), 0);
        // The same inode means that the node wasn't replaced by a new file. Mode and device
        // numbers confirm its kind, and the last check that the link itself wasn't replaced by a
        // regular file.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_TRUE(std::filesystem::is_symlink(chosen));
    }
}

TEST_F(MainWindowSavingTest, NothingToSaveOrExportWithSaysSo)
{
    // The order matters: one window serves all the rows, and a photo once loaded stays, so the
    // rows without a photo must come first.
    const struct {
        bool photo;
        const char* command;
        const char* title;
        const char* text;
    } rows[] = {
        {false, "Save As...", "No File Loaded", "No file loaded to save."},
        {false, "Save Over Original", "No File Loaded", "No file loaded to save."},
        {true, "Favorite Presets", "No Presets Available", "There are no favorite presets defined to export with."},
        {true, "Session Presets", "No Presets Available", "There are no session presets defined to export with."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        if (row.photo)
            openInMemory(folder / "pic.jpg");
        Seen seen;
        drive(seen, {accept()});
        command(row.command);
        ASSERT_EQ(seen.titles.size(), 1u);
        EXPECT_EQ(seen.titles[0], QString::fromUtf8(row.title));
        EXPECT_EQ(seen.texts[0], QString::fromUtf8(row.text));
    }
}

TEST_F(MainWindowSavingTest, PresetsInAFolderExportBesideTheChosenFile)
{
    const std::string presets = folder / "presets";
    // A folder whose name looks like a preset, which must not be exported as one.
    std::filesystem::create_directories(presets + "/nested.lyf");
    // An empty filter is still a valid preset. Of the entries made here only Warm and Fade give a
    // picture: "Shout.LYF" fails the case-sensitive ending, "Notes.txt" has another one, and
    // "Broken.lyf" is picked by name but can't be read. Each temporary stream closes at the end of
    // its statement, so the files are complete before the command runs.
    const char* const empty = "<filter version=\"4\"></filter>";
    std::ofstream(presets + "/Warm.lyf") << empty;
    std::ofstream(presets + "/Fade.lyf") << empty;
    std::ofstream(presets + "/Shout.LYF") << empty;
    std::ofstream(presets + "/Broken.lyf") << "not a filter";
    std::ofstream(presets + "/Notes.txt") << empty;
    std::filesystem::create_directory(folder / "out");
    openInMemory(folder / "pic.jpg", 8);

    Seen seen;
    // The steps are the presets folder, the notice, the save options and the target. The target is
    // only a stem: "pic" and the preset Warm give "pic - Warm.png".
    drive(seen, {fileDialog(presets), accept(), options("PNG-16 Image", true), fileDialog(folder / "out/pic")});
    command("Presets In Folder...");
    ASSERT_EQ(seen.titles.size(), 4u);
    EXPECT_EQ(seen.titles[1], QStringLiteral("Multi-Preset Export"));
    EXPECT_EQ(preference("LastMediaLoadPath"), presets + "/");
    // The command only queues the jobs, so the folder can't be listed until the queue is idle.
    ASSERT_TRUE(waitForQueue());
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{"pic - Warm.png", "pic - Fade.png"}));
    IntImage back;
    ASSERT_TRUE(loadImage(DMString(folder / "out/pic - Fade.png"), back, false, nullptr));
    EXPECT_EQ(back.depth, IntImage::Depth16);
    // Exporting also starts the poll that keeps the queue's rows up to date and reports a failed
    // run.
    EXPECT_TRUE(window->processingInfoTimer->isActive());
}

TEST_F(MainWindowSavingTest, FavouriteAndSessionPresetsExportWithThePinnedTileOnly)
{
    // The Presets tab: Warm and Fade starred in that order, and the same two as the
    // session's presets.
    DMToolPanel* panel = window->toolPanel;
    panel->addHeader(1, GrowString("Favorites"), true, GrowString(""));
    panel->addHeader(1, GrowString("Session Presets"), true, GrowString(""));
    for (const char* name : {"Warm", "Fade"}) {
        DMPanelItemListButton* row =
            panel->addModButton(true, 1, new ImageModCompound(GrowString(name)), false, false);
        ASSERT_NE(panel->addToFavorites(row), nullptr);
    }
    openInMemory(folder / "pic.jpg", 8);
    TrayWidget* tray = current().tray;
    // The two colours tell which tiles were used. The loose one comes after the pinned one and
    // would paint over it, leaving red at 10 instead of 200.
    testsupport::PaintMod pinned({200, 100, 50}), loose({10, 20, 30});
    tray->addModToTray(&pinned, true);
    tray->addModToTray(&loose, true);
    // The flag is set on the tile as the tray holds it; index 0 is the one added first.
    tray->trayModAt(0)->pinned = true;

    for (const char* commandText : {"Favorite Presets", "Session Presets"}) {
        SCOPED_TRACE(commandText);
        // A folder for each command, so the second can't pass on files the first one wrote.
        const std::string out = folder / commandText;
        std::filesystem::create_directory(out);
        Seen seen;
        drive(seen, {accept(), options("PNG Image", true), fileDialog(out + "/pic")});
        command(commandText);
        // One dialog fewer than for presets in a folder, as there is no folder to choose.
        ASSERT_EQ(seen.titles.size(), 3u);
        EXPECT_EQ(seen.titles[0], QStringLiteral("Multi-Preset Export"));
        ASSERT_TRUE(waitForQueue());
        for (const char* name : {"pic - Warm.png", "pic - Fade.png"}) {
            IntImage back;
            ASSERT_TRUE(loadImage(DMString(out + "/" + name), back, false, nullptr)) << name;
            Rgba16 p;
            back.pixel16(3, 3, p);
            EXPECT_NEAR(p.r >> 8, 200, 2) << name;  // the pinned tile, not the loose one after it
            EXPECT_NEAR(p.b >> 8, 50, 2) << name;
        }
    }
}

// ---- the poll, on a queue whose state the test sets (no worker runs) ----

class RenderQueuePollTest : public MainWindowSavingTest {
protected:
    // The cast is unchecked, so it relies on the window having created a DMRenderQueueWindow here.
    DMRenderQueueWidget* rows() const
    {
        return static_cast<DMRenderQueueWindow*>(window->renderQueueWindow)->renderQueueWidget;
    }
    std::vector<QString> rowTexts() const
    {
        std::vector<QString> texts;
        for (int i = 0; i < rows()->rowLabels.count; ++i)
            texts.push_back(rows()->rowLabels[i]->text());
        return texts;
    }
    // Neither the inputs nor the outputs exist on disk. The jobs are only listed, never run, which
    // lets setState() play the worker's part.
    void queueJobs(int count)
    {
        for (int i = 0; i < count; ++i)
            window->renderQueue.addFileJob(GrowString((folder / ("in" + std::to_string(i) + ".jpg")).c_str()),
                                           GrowString((folder / ("out" + std::to_string(i) + ".png")).c_str()), 0,
                                           0, GrowArray<ImageMod*>(), 90);
    }
    // Fills in the status the poll reads, under its lock and in one go, and releases the lock on
    // return so that the poll can take it. The index counts from 0. Error and cancel fall back to
    // 0 unless given, so each call also clears what an earlier one set. A cancel of 1 marks the
    // current job as finishing; 2 is what a confirmed "Cancel Processing" leaves.
    void setState(bool running, int current, const char* fileName, int error = 0, int cancel = 0)
    {
        std::lock_guard<std::mutex> status(window->renderQueue.statusLock);
        window->renderQueue.running = running;
        window->renderQueue.currentIndex = current;
        window->renderQueue.statusFileName = GrowString(fileName);
        window->renderQueue.errorFlag = error;
        window->renderQueue.cancelState = cancel;
    }
    void TearDown() override
    {
        // No worker is there to end the run, so the queue is marked as stopped before the window
        // is destroyed.
        setState(false, 0, "");
        MainWindowSavingTest::TearDown();
    }
};

TEST_F(RenderQueuePollTest, RowsShowTheFileBeingWrittenAndTheWaitingOnes)
{
    queueJobs(3);
    setState(true, 0, "out0.png");
    window->processingInfoTimerFired();
    const std::string in1 = folder / "in1.jpg", in2 = folder / "in2.jpg";
    // The current job's row shows its output name with index 0 + 1 = 1 of 3, while the waiting
    // ones show their input paths.
    EXPECT_EQ(rowTexts(), (std::vector<QString>{QStringLiteral("File 1 of 3: out0.png"),
                                                QString::fromStdString(in1), QString::fromStdString(in2)}));
    EXPECT_FALSE(window->processingInfoLabel->isHidden());
    EXPECT_FALSE(window->cancelProcessingButton->isHidden());

    setState(true, 1, "out1.png");
    window->processingInfoTimerFired();
    // Finished jobs lose their row but still count in the total, so this is 2 of 3 with one job
    // waiting.
    EXPECT_EQ(rowTexts(), (std::vector<QString>{QStringLiteral("File 2 of 3: out1.png"),
                                                QString::fromStdString(in2)}));
    // The label is read before this poll's progress: one poll behind.
    EXPECT_EQ(window->processingInfoLabel->text(), QStringLiteral("File 1 of 3: out1.png"));

    // The job being written cannot be cancelled; its row says it is finishing.
    setState(true, 1, "out1.png", 0, 1);
    window->processingInfoTimerFired();
    EXPECT_EQ(rowTexts()[0], QStringLiteral("File 2 of 3: out1.png (finishing)"));

    // A waiting row's cancel button removes its job.
    QTest::mouseClick(rows()->cancelButtons[1], Qt::LeftButton);
    // Row 1 is not job 1: the rows start at the current job, so with index 1 it stands for job 1 +
    // 1 = 2, in2.jpg. The lock is taken only after the click, whose handler changes the same list
    // and would otherwise wait forever.
    std::lock_guard<std::mutex> list(window->renderQueue.jobListLock);
    EXPECT_EQ(window->renderQueue.jobs.count, 2);
}

TEST_F(RenderQueuePollTest, OneJobShowsItsFileNameAlone)
{
    queueJobs(1);
    setState(true, 0, "out0.png");
    window->processingInfoTimerFired();
    // The second poll is for the label, which runs one poll behind; the row is right after the
    // first.
    window->processingInfoTimerFired();
    EXPECT_EQ(rowTexts(), (std::vector<QString>{QStringLiteral("out0.png")}));
    EXPECT_EQ(window->processingInfoLabel->text(), QStringLiteral("out0.png"));
}

TEST_F(RenderQueuePollTest, AFailedRunIsReportedOnceAndEverythingHides)
{
    queueJobs(2);
    setState(true, 0, "out0.png");
    // Puts up the rows and the label first, so that the checks at the end show them being taken
    // away.
    window->processingInfoTimerFired();
    setState(false, 0, "", 1);
    int messages = 0;
    std::function<void()> answer = [&] {
        whenModalShows([&](QWidget* modal) {
            ++messages;
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Processing Error"));
            // Left open a while: the poll must not open a second one meanwhile.
            QTimer::singleShot(150, modal, [modal] { qobject_cast<QDialog*>(modal)->accept(); });
        });
    };
    // Set up before the timer starts, so that it is ready when the first tick opens the message.
    answer();
    // A real timer is used because the message runs its own event loop, in which the ticks go on.
    // At 10 ms apart, about 15 of them fall into the 150 ms the message stays open, and the 400 ms
    // wait leaves time for more after it closes.
    window->processingInfoTimer->start(10);
    QTest::qWait(400);
    EXPECT_EQ(messages, 1);
    // The poll stops its own timer once the run is over.
    EXPECT_FALSE(window->processingInfoTimer->isActive());
    EXPECT_TRUE(window->processingInfoLabel->isHidden());
    EXPECT_TRUE(window->cancelProcessingButton->isHidden());
    EXPECT_TRUE(rowTexts().empty());
}

TEST_F(RenderQueuePollTest, CancelProcessingAsksFirst)
{
    for (bool yes : {false, true}) {
        // Also sets the cancel state back to 0, so the second pass doesn't depend on the first.
        setState(true, 0, "out0.png");
        Seen seen;
        drive(seen, {yes ? accept() : reject()});
        window->cancelProcessingButtonPressed();
        ASSERT_EQ(seen.titles.size(), 1u);
        EXPECT_EQ(seen.titles[0], QStringLiteral("Cancel Processing"));
        // Locked only after the button's handler has returned, since the handler needs the status
        // to record the answer.
        std::lock_guard<std::mutex> status(window->renderQueue.statusLock);
        EXPECT_EQ(window->renderQueue.cancelState, yes ? 2 : 0);
    }
}

}  // namespace
