// "Media Info" and "Preferences..." from the main window's dispatch.

#include <memory>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/XmlPreferencesWindow.h"
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PreferenceSnapshot.h"
#include "tests/support/TempFolder.h"

using testsupport::PreferenceSnapshot;
using testsupport::TempFolder;
using testsupport::whenModalShows;

namespace {

class MainWindowMediaInfoTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    // Goes through the same dispatch as a menu choice, which works from the action's text. The
    // action lives only for this one call, so nothing may hold on to it afterwards.
    void run(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }

    // Declared before window, so it is built earlier and destroyed later, and its lifetime covers
    // everything the window does.
    PreferenceSnapshot settings;
    TempFolder folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowMediaInfoTest, WithoutAPhotoItSaysSo)
{
    QString title;
    whenModalShows([&](QWidget* modal) {
        // The title is copied while the dialog is still open; closing it then lets run return.
        title = modal->windowTitle();
        modal->close();
    });
    run("Media Info");
    EXPECT_EQ(title, QStringLiteral("No Media Loaded"));
    EXPECT_EQ(window->mediaInfoDialog, nullptr);
}

TEST_F(MainWindowMediaInfoTest, APhotoWithoutMetadataShowsItsPathSizeAndDepth)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // The name contains tags that a QLabel left to detect the format itself could take for rich
    // text.
    const std::string path = folder / "plain <b>x<i>.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    ASSERT_TRUE(window->loadMedia(QString::fromStdString(path)));

    QStringList texts;
    QString button;
    int minimumWidth = 0;
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        // The member points at the dialog while it is open and has to be null again once run has
        // returned.
        ASSERT_EQ(dialog, window->mediaInfoDialog);
        minimumWidth = dialog->minimumWidth();
        auto* form = dialog->findChild<qtMultiDataWidget*>();
        ASSERT_NE(form, nullptr);
        for (const qtMultiDataWidget::FormRow& row : form->formRows()) {
            auto* value = qobject_cast<QLabel*>(row.widgets.at(0));
            ASSERT_NE(value, nullptr);
            // A file name is shown as written, not as markup.
            EXPECT_EQ(value->textFormat(), Qt::PlainText);
            texts << row.label->text() + QStringLiteral(" ") + value->text();
        }
        // The click on Done is what closes the dialog. The text is recorded only when the button
        // is found, so the later check also proves that it exists.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Done"))
                button = b->text(), b->click();
    });
    run("Media Info");
    // Comparing whole lists fixes the number and order of the rows, so an extra row would fail as
    // well. Format_RGB32 holds 8 bits per channel, hence the depth.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("File Path: ") + QString::fromStdString(path),
                                  QStringLiteral("Full Size: 40x30"), QStringLiteral("Bit Depth: 8")}));
    EXPECT_EQ(button, QStringLiteral("Done"));
    EXPECT_EQ(minimumWidth, 300);
    EXPECT_EQ(window->mediaInfoDialog, nullptr);
}

TEST_F(MainWindowMediaInfoTest, PreferencesOpensOneWindowAtATime)
{
    run("Preferences...");
    // A QPointer turns null when its object is destroyed. No events are processed between the
    // second run and the check, so the first window must be gone by the time that call returns,
    // not merely scheduled for deletion.
    QPointer<XmlPreferencesWindow> first = window->preferencesWindow;
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->keys.count, 2);
    EXPECT_EQ(std::string(first->keys[0].c_str()), "WorkingColorProfile");
    EXPECT_EQ(std::string(first->keys[1].c_str()), "ColorProfileBakeImport");
    EXPECT_TRUE(first->styleSheet().contains(QStringLiteral("url(:/img/down_arrow.png)")));
    run("Preferences...");
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(window->preferencesWindow, nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(window->preferencesWindow->controls[0])->currentText(),
              QStringLiteral("Display"));
}
