// The start-up card: the background it picks each start, its closing by itself before
// the main window shows, the About box that stays until "Dismiss", Escape closing
// neither, the one-time "New Features!" notice, and the load button over an empty
// document.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StartupWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PreferenceSnapshot.h"
#include "tests/support/TempFolder.h"

using testsupport::PreferenceSnapshot;
using testsupport::whenModalShows;

namespace {

// The card is followed through both its uses, opened by the window's constructor or by the About
// item, and on to the notice that startupWindowClosed shows after it. The static
// startupCardEnabled decides whether a window opens the card, so build sets it before
// constructing. Without the card the window still shows a little later, from the event loop, which
// is why tests wait for it. Progress between starts is kept in preferencesDocument, where the
// tests set it up and read it back.
int storedInt(const char* key)
{
    // No test stores -100, so a missing entry cannot pass for an expected value.
    return preferencesDocument.getInt(GrowString(key), -100, false);
}

// Waits until the condition holds, at most the given time; true when it held.
template <typename Condition>
bool waitFor(Condition condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running, so the timers and window changes being waited for can
    // happen; a plain sleep would hold them up.
    while (!condition() && clock.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more, so a condition that came true during the last wait still counts.
    return condition();
}

class MainWindowStartupTest : public testing::Test {
protected:
    // 33 is what "OK" stores, so the notice counts as confirmed and no dialog holds up a test that
    // does not ask for it.
    void SetUp() override { preferencesDocument.setInt(GrowString("VersionNewFeaturesPopup"), 33, false); }
    void TearDown() override
    {
        window.reset();
        // The switch is static and outlives the window; left on, later tests in this process would
        // open the card too.
        MainWindow::startupCardEnabled = false;
    }
    void build(bool withCard)
    {
        MainWindow::startupCardEnabled = withCard;
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    }
    void about()
    {
        QAction action(QStringLiteral("About"));
        window->menuTriggered(&action);
    }

    PreferenceSnapshot settings;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowStartupTest, EachStartTakesTheNextOfTheFiveBackgrounds)
{
    // The next number is the stored one plus one, wrapped into 1 to 5. 12 gives 13, which wraps to
    // 3; -1 gives 0, which wraps to 5, where a bare remainder would leave 0.
    const struct {
        int stored;
        int shown;
    } table[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {12, 3}, {-1, 5}};
    for (const auto& row : table) {
        preferencesDocument.setInt(GrowString("LastStartupBG"), row.stored, false);
        EXPECT_EQ(MainWindow::startupBackgroundNumber(), row.shown) << row.stored;
        EXPECT_EQ(storedInt("LastStartupBG"), row.shown) << row.stored;
    }
}

TEST_F(MainWindowStartupTest, TheCardShowsAloneThenClosesByItselfAndTheWindowShows)
{
    preferencesDocument.setInt(GrowString("LastStartupBG"), 2, false);
    // Started before the window is built, so the time measured includes the construction.
    QElapsedTimer clock;
    clock.start();
    build(true);
    StartupWindow* card = window->startupWindow;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(storedInt("LastStartupBG"), 3);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isModal());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(card->size(), QSize(640, 440));
    EXPECT_EQ(card->versionLabel->text(), QStringLiteral("Lumiyo 2026.1 (DM)"));
    EXPECT_EQ(card->credits, nullptr);
    ASSERT_NE(card->logo, nullptr);
    EXPECT_EQ(card->logo->size(), QSize(360, 100));
    EXPECT_TRUE(card->windowFlags() & Qt::FramelessWindowHint);

    // Escape does not close it.
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_TRUE(card->isVisible());

    ASSERT_TRUE(waitFor([&] { return !card->isVisible(); }, 1900));
    // With the wait above, this brackets the closing: not before one second, and not much after
    // 1.9.
    EXPECT_GE(clock.elapsed(), 1000);
    // Accepted tells the card's own closing from a rejection, which is what Escape normally causes
    // in a QDialog.
    EXPECT_EQ(card->result(), int(QDialog::Accepted));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowStartupTest, AboutShowsTheCardUntilDismissed)
{
    build(false);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 500));
    // The call returns with the card still open, so the test can go on to press keys and wait.
    about();
    StartupWindow* card = window->startupWindow;
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isVisible());
    QTest::keyClick(card, Qt::Key_Escape);
    // Longer than the 1000 ms that the start-up card is required to stay, so a card closing by the
    // same rule would have had time to go.
    QTest::qWait(1200);
    EXPECT_TRUE(card->isVisible());
    card->dismissButton->click();
    EXPECT_FALSE(card->isVisible());
}

TEST_F(MainWindowStartupTest, CreditsTakeTheSpaceBetweenVersionAndButton)
{
    // The null picture gives the plain 640 x 440 card, on which the numbers below rest.
    StartupWindow card(nullptr, QPixmap(), QStringLiteral("Lumiyo 2026.1 (DM)"));
    card.setLogo(QPixmap(QStringLiteral(":/img/startup_logo.png")));
    // Without credits the logo and the version line sit centred above the button.
    const int panelHeight = card.contentPanel->height();
    EXPECT_EQ(card.contentPanel->pos(), QPoint(70, (card.dismissButton->y() - panelHeight) / 2));
    EXPECT_EQ(card.contentPanel->width(), 640 - 140);
    // Relative to the panel: 360 wide in 500 leaves 70 on each side. The version line follows
    // directly below the logo, at its height of 100.
    EXPECT_EQ(card.logo->x(), (500 - 360) / 2);
    EXPECT_EQ(card.versionLabel->y(), 100);
    // QRect's right() and bottom() name the last pixel inside, hence the extra 1: a margin of 20
    // ends the button at 619 and 419.
    EXPECT_EQ(card.dismissButton->geometry().right(), 640 - 20 - 1);
    EXPECT_EQ(card.dismissButton->geometry().bottom(), 440 - 20 - 1);

    card.setCredits(QStringLiteral("First notice.\nSecond notice."));
    ASSERT_NE(card.credits, nullptr);
    EXPECT_TRUE(card.credits->isReadOnly());
    EXPECT_EQ(card.credits->toPlainText(), QStringLiteral("First notice.\nSecond notice."));
    EXPECT_EQ(card.contentPanel->pos(), QPoint(70, 20));
    // The top of the credits: 20 above the panel, the panel itself, then a gap of 20. Their height
    // stops 20 short of the button.
    const int f = 20 + card.contentPanel->height() + 20;
    EXPECT_EQ(card.credits->geometry(), QRect(20, f, 600, card.dismissButton->y() - f - 20));

    // An empty text removes the box again and leaves the pointer null.
    card.setCredits(QString());
    EXPECT_EQ(card.credits, nullptr);
}

// A card without its picture is a plain card of the normal size, not a 0 x 0 window.
TEST_F(MainWindowStartupTest, TheCardIsHalfItsPictureOrPlainWithoutOne)
{
    QPixmap picture(400, 300);
    picture.fill(Qt::darkGray);
    EXPECT_EQ(StartupWindow(nullptr, picture, QString()).size(), QSize(200, 150));
    EXPECT_EQ(StartupWindow(nullptr, QPixmap(), QString()).size(), QSize(640, 440));
}

TEST_F(MainWindowStartupTest, TheNoticeComesBackUntilOK)
{
    build(false);
    // Set only after the build, so the notice comes from the direct calls below.
    preferencesDocument.setInt(GrowString("VersionNewFeaturesPopup"), 0, false);
    // The repeated "Show Next Time" proves that the notice is not used up by showing; "OK" comes
    // last because it ends it.
    for (const char* press : {"Show Next Time", "Show Next Time", "OK"}) {
        QString title;
        whenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<DialogWindow*>(modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            QPushButton* button = QString(press) == QStringLiteral("OK") ? dialog->ui.okButton : dialog->ui.cancelButton;
            EXPECT_EQ(button->text(), QString(press));
            EXPECT_TRUE(dialog->ui.dialogText->text().startsWith(QStringLiteral("New in this version of Lumiyo:")));
            button->click();
        });
        window->startupWindowClosed(0);
        EXPECT_EQ(title, QStringLiteral("New Features!")) << press;
        EXPECT_EQ(storedInt("VersionNewFeaturesPopup"), QString(press) == QStringLiteral("OK") ? 33 : 0) << press;
        EXPECT_TRUE(window->isVisible());
    }
    // Confirmed: no notice any more (a dialog would hold this call until closed).
    bool shown = false;
    // No dialog is expected here, so a timer looks for one and hides it, which lets the call below
    // return even when the check fails.
    QTimer::singleShot(300, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->hide();
        }
    });
    window->startupWindowClosed(0);
    // Outlasts the 300 ms timer, which writes to a local variable and so must fire before the test
    // ends.
    QTest::qWait(350);
    EXPECT_FALSE(shown);
}

TEST_F(MainWindowStartupTest, TheLoadButtonStandsOverAnEmptyDocumentOnly)
{
    build(false);
    window->resize(1000, 700);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 500));
    ASSERT_NE(window->loadPhotoButton, nullptr);
    ASSERT_EQ(window->startupButtons.count, 1);
    EXPECT_EQ(window->loadPhotoButton->size(), QSize(160, 120));
    EXPECT_EQ(window->loadPhotoButton->focusPolicy(), Qt::NoFocus);
    // The layout decides whether the button shows, so it is run by hand before each check.
    window->layoutInterface();
    EXPECT_TRUE(window->loadPhotoButton->isVisible());

    testsupport::TempFolder folder;
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder / "a.png"), "PNG"));
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(folder / "a.png")));
    window->layoutInterface();
    EXPECT_FALSE(window->loadPhotoButton->isVisible());
}
