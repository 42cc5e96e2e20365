// Menu commands by their exact text: closing a photo, the zoom toggle, the window
// toggles, the autohide setting, "No Media Loaded" and the help pages beside the program.

#include <memory>
#include <string>

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;
using testsupport::whenModalShows;

namespace {

// Drives the main window's command handler by text and reads the outcome from window state, the
// preference store, standard output or a modal dialog. run() wraps a text in a temporary action
// and hands it straight to menuTriggered, so the tests don't depend on a menu entry carrying that
// text. Tests that expect a dialog register a whenModalShows callback before run(), because the
// dialog has to be answered while the command is still executing.
class MainWindowCommandsTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    // The action is checkable because a non-checkable one never reports itself as checked, which
    // would hide the state from commands that read it. setChecked doesn't emit triggered, so the
    // handler runs once, through the explicit call.
    void run(const char* text, bool checked = false)
    {
        QAction action(QString::fromUtf8(text));
        action.setCheckable(true);
        action.setChecked(checked);
        window->menuTriggered(&action);
    }
    const DocumentTab& current() const { return window->documents[window->currentDocument]; }
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    void loadPhoto(const std::string& name)
    {
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString path = QString::fromStdString(folder / name);
        ASSERT_TRUE(picture.save(path, "PNG"));
        ASSERT_TRUE(window->loadMedia(path));
    }

    // Declared before the window and so destroyed after it: the files outlive the window that
    // loaded them.
    TempFolder folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowCommandsTest, OnlyTheExactTextRunsACommand)
{
    loadPhoto("a.png");
    // Near misses by case, a trailing space, a doubled space and no text at all. The photo is
    // loaded first, otherwise a wrongly matched command would leave no trace.
    for (const char* near : {"close photo", "Close Photo ", "Close  Photo", ""}) {
        run(near);
        EXPECT_TRUE(window->viewerHasMedia(current())) << near;
    }
    run("Close Photo");
    EXPECT_FALSE(window->viewerHasMedia(current()));
}

TEST_F(MainWindowCommandsTest, ClosePhotoClosesTheTabOrLeavesAnEmptyDocument)
{
    loadPhoto("a.png");
    window->addDocumentTab();
    loadPhoto("b.png");
    // Kept as an id, because the index of the current document changes when a tab closes.
    const int closing = current().tabId;
    run("Close Photo");
    ASSERT_EQ(window->documents.count, 1);
    EXPECT_NE(current().tabId, closing);
    EXPECT_EQ(std::string(current().filePath.c_str()), folder / "a.png");

    // With a single document left, the same command empties it instead of removing it: the count
    // stays 1, while path, media and title are reset.
    run("Close Photo");
    ASSERT_EQ(window->documents.count, 1);
    EXPECT_EQ(current().filePath.length(), 0);
    EXPECT_FALSE(window->viewerHasMedia(current()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumiyo"));
}

TEST_F(MainWindowCommandsTest, ZoomToggleFitsFromHundredPercentUpAndElseGoesToHundred)
{
    struct Case {
        float from;
        float to;
    };
    // Zoom 0 means fit, as "Zoom To Fit" shows below. From 1 upwards the toggle goes to 0, and 1
    // itself is the boundary; from 0 or 0.5 it goes to 1. These values are exact in a float, so
    // plain equality works.
    for (const Case& c : {Case{2, 0}, Case{1, 0}, Case{4, 0}, Case{0, 1}, Case{0.5f, 1}}) {
        window->setViewerZoom(current(), c.from);
        run("Zoom Toggle");
        EXPECT_EQ(window->viewerZoom(current()), c.to) << "from " << c.from;
    }
    run("Zoom To 400%");
    EXPECT_EQ(window->viewerZoom(current()), 4);
    run("Zoom To Fit");
    EXPECT_EQ(window->viewerZoom(current()), 0);
}

TEST_F(MainWindowCommandsTest, WindowTogglesShowAndHide)
{
    // isHidden reports the widget's own state. isVisible would also depend on a parent being on
    // screen, and this window is never shown.
    run("Show/Hide Pixel Inspector");
    EXPECT_FALSE(window->pixelInspector->isHidden());
    run("Show/Hide Pixel Inspector");
    EXPECT_TRUE(window->pixelInspector->isHidden());
    run("Show/Hide Render Queue");  // none yet: nothing happens
}

TEST_F(MainWindowCommandsTest, AutohideFollowsTheItemAndIsKept)
{
    run("Autohide Controls", false);
    EXPECT_FALSE(window->autohideControls);
    // The fallback passed is the opposite of the expected value, so a key that was never written
    // fails the check.
    EXPECT_FALSE(preferencesDocument.getBool(GrowString("AutohideControls"), true, false));
    run("Autohide Controls", true);
    EXPECT_TRUE(window->autohideControls);
    EXPECT_TRUE(preferencesDocument.getBool(GrowString("AutohideControls"), false, false));
}

TEST_F(MainWindowCommandsTest, RevealingWithoutAPhotoSaysNoMediaLoaded)
{
    QString title, text;
    // Accepting the dialog lets run() return; title and text are copied out first because the
    // checks come after it has closed.
    whenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        if (auto* dialog = qobject_cast<DialogWindow*>(modal)) {
            text = dialog->ui.dialogText->text();
            dialog->accept();
        }
    });
    run("Reveal Current File");
    EXPECT_EQ(title, QStringLiteral("No Media Loaded"));
    EXPECT_EQ(text, QStringLiteral("No media is currently loaded."));
}

TEST_F(MainWindowCommandsTest, EveryHelpItemHasItsOwnLocalPage)
{
    QStringList pages;
    for (QAction* item : window->helpMenu->actions()) {
        const QByteArray text = item->text().toUtf8();
        if (item->isSeparator() || text == "About" || text == "Media Info")
            continue;
        const QString page = MainWindow::helpPagePath(text.constData());
        SCOPED_TRACE(text.constData());
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
        EXPECT_FALSE(pages.contains(page));
        pages << page;
    }
    // The count guards the loop above, which would also pass over an empty menu.
    EXPECT_EQ(pages.size(), 5);
    for (const char* text : {"Help Us By Leaving A Review", "30-Second How-To Video", "5-Minute How-To Video",
                             "Video Channel"})
        EXPECT_TRUE(QFileInfo(MainWindow::helpPagePath(text)).isFile()) << text;
    EXPECT_TRUE(MainWindow::helpPagePath("help website").isEmpty());
}

TEST_F(MainWindowCommandsTest, ClearSessionPresetsAsksAndPrintsTheAnswer)
{
    struct Case {
        bool confirm;
        const char* printed;
    };
    for (const Case& c : {Case{false, "clear presets choice 0\n"}, Case{true, "clear presets choice 1\n"}}) {
        QString title, text;
        whenModalShows([&](QWidget* modal) {
            title = modal->windowTitle();
            if (auto* dialog = qobject_cast<DialogWindow*>(modal)) {
                text = dialog->ui.dialogText->text();
                c.confirm ? dialog->accept() : dialog->reject();
            }
        });
        // The capture spans just this run(), and GetCapturedStdout ends it, so each round compares
        // its own output in full.
        testing::internal::CaptureStdout();
        run("Clear Session Presets");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(title, QStringLiteral("Clear Session Presets"));
        EXPECT_EQ(text, QStringLiteral(
                            "Are you sure you want to clear all session presets? This action cannot be undone."));
    }
}

TEST_F(MainWindowCommandsTest, DesktopCaptureHidesTheWindowFirst)
{
    // Shown first, since a window that was never shown would pass the check without the command
    // doing anything.
    window->show();
    run("Capture Desktop Screenshot...");
    EXPECT_FALSE(window->isVisible());
}
