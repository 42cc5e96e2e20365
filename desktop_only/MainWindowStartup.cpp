// The start-up card before the main window shows, the same card as the About box with
// the credits, the one-time "New Features!" notice, and the load button over an empty
// document.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StartupWindow.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

// Shows one card in two roles: at start-up it closes by itself and leads to the main window, and
// as the About box it stays open with the credits. Either way its finished signal runs
// startupWindowClosed, which asks the notice question if it is still due and then shows the main
// window. The background number and the notice's version are kept in preferencesDocument. The load
// button is built apart from the card and leads from its release to loadMediaDialog.
bool MainWindow::startupCardEnabled = true;

namespace {

// Must match the pictures startup_bg_1.png to startup_bg_5.png: a higher count without a picture
// for each new number would give the card a null pixmap.
const int kBackgroundCount = 5;
const int kNewFeaturesVersion = 33;  // the notice shows while the stored value is below
const char* const kLoadPhotoPicture = ":/img/startup_loadphoto.png";
const char* const kLoadPhotoHighPicture = ":/img/startup_loadphoto_high.png";

const char* const kStartupSheet =
    "QDialog {background-color: rgba(0, 0, 0, 0);}"
    "QLabel {font-size:12px;}"
    "QLabel {color: rgba(255, 255, 255, 180);}"
    "QScrollBar {width: 15px; height: 15px; background-color: transparent;margin: 0 4 0 4;}"
    "QScrollBar:horizontal {background-color: transparent;margin: 4px;}"
    "QScrollBar::handle {border:3px transparent; border-image: url(:/img/scroller_handle.png) 6 6 6 6;"
    "background-color: transparent;margin: 0px;}"
    "QScrollBar::add-line {border: none;background: none;}"
    "QScrollBar::sub-line {border: none;background: none;}"
    "QPushButton {color:#ffffff; border-radius:4px; background-color: rgba(55, 133, 205, 255); padding-left:15px; "
    "padding-right:15px; height:28px;}"
    "QPushButton::pressed { background-color: rgba(75, 153, 225, 255);}"
    "QPushButton::disabled { color:rgba(95, 173, 245, 255);}"
    "QLineEdit {color:#3785CD; border-radius:4px; background-color:#092339; border: 1px solid #3785CD; "
    "padding-left:15px; padding-right:15px; height:28px;font-size:13px;}";

const char* const kNewFeaturesMessage =
    "New in this version of Lumiyo: We've added a great new way to quickly add adjustments and presets - simply hit "
    "the K keyboard shortcut to open the new Quick Search bar, and start typing what you're looking for! We've also "
    "added a command to create new blank images, the ability to copy your current image/frame to the clipboard, and "
    "more!";

// The logo converted from sRGB to the display's profile, so it looks the same on every
// screen; a missing picture stays null.
QPixmap logoInDisplayColours()
{
    const QImage picture(QStringLiteral(":/img/startup_logo.png"));
    if (picture.isNull())
        return QPixmap();
    IntImage pixels(0, 0, IntImage::RGBA, IntImage::Depth8);
    pixels.fromQImage(picture);
    const DMColorManager srgb(DMColorManager::ProfileSrgb, nullptr);
    convertToDisplayProfile(pixels, srgb);
    QImage shown;
    intImageToQImage(shown, pixels);
    return QPixmap::fromImage(shown);
}

// ":/text/Credits.txt" line by line, joined with "\n"; empty when it is missing.
QString creditsText()
{
    QFile file(QStringLiteral(":/text/Credits.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    // Set before the first read; otherwise QTextStream decodes by the system's locale and
    // non-ASCII names in the credits could come out garbled.
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd())
        lines << in.readLine();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

int MainWindow::startupBackgroundNumber()
{
    // Steps to the picture after the stored one and wraps: a missing value reads as 0 and gives 1,
    // a stored 1 gives 2, a stored 5 gives 0 + 1 = 1. For -3 the remainder is -3, adding 5 makes
    // it 2, and the result is 3.
    const int stored = preferencesDocument.getInt(GrowString("LastStartupBG"), 0, false);
    // A negative value from a hand-edited file still picks one of the five.
    const int number = ((stored % kBackgroundCount) + kBackgroundCount) % kBackgroundCount + 1;
    preferencesDocument.setInt(GrowString("LastStartupBG"), number, false);
    return number;
}

void MainWindow::showStartupWindow(bool startupMode)
{
    // The switch covers start-up only; with startupMode false the card opens even when
    // startupCardEnabled is off.
    if (startupMode && !startupCardEnabled) {
        // Without the card the window shows as soon as the event loop runs.
        QTimer::singleShot(0, this, [this] { show(); });
        return;
    }
    // While startupWindow is set the card is reused with its picture and logo, so reopening it
    // does not advance the background number.
    if (!startupWindow) {
        const QPixmap picture(QStringLiteral(":/img/startup_bg_%1.png").arg(startupBackgroundNumber()));
        startupWindow = new StartupWindow(this, picture,
                                          QStringLiteral("Lumiyo") + QStringLiteral(" 2026.1") + QStringLiteral(" (") +
                                              QStringLiteral("DM") + QStringLiteral(")"));
        // Handles pending events before the logo conversion. startupWindow is already assigned, so
        // an event that led back here would not build a second card.
        QCoreApplication::processEvents();
        startupWindow->setLogo(logoInDisplayColours());
        // Connected where the card is made, so reopening it does not stack connections and run the
        // slot several times. QDialog emits finished on reject as well as accept, so closing the
        // card with Escape still brings up the main window.
        connect(startupWindow, &QDialog::finished, this, &MainWindow::startupWindowClosed);
    }
    // Both branches set the auto-close, because the same card may last have been shown in the
    // other mode. Missing credits leave the card's text as it is.
    if (startupMode) {
        startupWindow->setCredits(QString());
        startupWindow->setAutoClose(true);
    } else {
        startupWindow->setAutoClose(false);
        const QString credits = creditsText();
        if (!credits.isEmpty())
            startupWindow->setCredits(credits);
    }
    startupWindow->setStyleSheet(QString::fromUtf8(kStartupSheet));
    startupWindow->show();
    // Centred after show(), when the card has its final style and size. Adding the area's origin
    // keeps it on a primary screen that does not start at 0,0: a 600 by 400 card on 1920 by 1080
    // at 0,0 goes to 660, 340.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        startupWindow->move(area.x() + (area.width() - startupWindow->width()) / 2,
                            area.y() + (area.height() - startupWindow->height()) / 2);
    }
    startupWindow->raise();
}

// The card was accepted (by "Dismiss" or by its automatic close).
void MainWindow::startupWindowClosed(int)
{
    const GrowString key("VersionNewFeaturesPopup");
    // A missing value reads as 0, so the notice is due. Only a result of 1 stores the version;
    // after any other answer the value stays below it and the notice returns the next time the
    // card closes.
    if (preferencesDocument.getInt(key, 0, false) < kNewFeaturesVersion) {
        if (runDialogWindowCentered(this, QStringLiteral("New Features!"), QString::fromUtf8(kNewFeaturesMessage),
                                    QStringLiteral("OK"), QStringLiteral("Show Next Time")) == 1)
            preferencesDocument.setInt(key, kNewFeaturesVersion, false);
    }
    // Reached whatever the notice's answer. At start-up this is what makes the main window appear;
    // after the About box the window is normally visible already and nothing changes.
    show();
}

void MainWindow::buildStartupButtons()
{
    const QPixmap picture(QString::fromUtf8(kLoadPhotoPicture));
    loadPhotoButton = new DMPushButton(documentArea);
    loadPhotoButton->raise();
    startupButtons.push(loadPhotoButton);
    for (int i = 0; i < startupButtons.count; ++i) {
        // The cast is unchecked, so whatever is pushed to startupButtons must be a DMPushButton.
        auto* button = static_cast<DMPushButton*>(startupButtons[i]);
        button->setStyleSheet(QStringLiteral("QPushButton {background:none;border-image: url(") +
                              QString::fromUtf8(kLoadPhotoPicture) +
                              QStringLiteral(");border: 0px;}QPushButton:hover {background:none;border-image: url(") +
                              QString::fromUtf8(kLoadPhotoHighPicture) + QStringLiteral(");border: 0px;}"));
        // Half the picture's pixel size, with the border-image scaled to fit: a 300 by 200 picture
        // gives a 150 by 100 button. A missing picture has width and height 0 and leaves the
        // button with no area.
        button->setFixedSize(qRound(picture.width() * 0.5), qRound(picture.height() * 0.5));
        // Pressing the button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFlat(true);
        button->raise();
        connect(button, &QPushButton::released, this, &MainWindow::startupButtonPressed);
    }
}

void MainWindow::startupButtonPressed()
{
    // The slot is shared by all of startupButtons, so the sender decides; a further button does
    // nothing until it gets its own branch here.
    if (sender() == loadPhotoButton)
        loadMediaDialog();
}
