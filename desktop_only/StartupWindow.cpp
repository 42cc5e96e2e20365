/*
 * Shows a frameless modal card: a background picture with a version line, an optional logo above
 * it, optional credits below it and a Dismiss button. The constructor, the setters for logo and
 * credits and each resize end in layoutContents, which places the children by hand from their
 * current sizes. Since reject() does nothing, the class closes the card through accept(), from the
 * button or from the auto-close timer. showEvent starts that timer, so setAutoClose has to be
 * called before the card is shown.
 */
#include "desktop_only/StartupWindow.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// The card drawn when its picture is missing: the backgrounds' darkest tone, rounded.
QPixmap plainCard()
{
    // Drawn at twice the size because the constructor halves any picture; the corner radius of 28
    // shows as 14.
    QPixmap card(StartupWindow::kPlainWidth * 2, StartupWindow::kPlainHeight * 2);
    // A new pixmap has undefined contents, so it is cleared first; what lies outside the rounded
    // shape stays see-through.
    card.fill(Qt::transparent);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card.rect()), 28, 28);
    p.fillPath(shape, QColor(0x1e, 0x1e, 0x1e));
    return card;
}

}  // namespace

StartupWindow::StartupWindow(QWidget* parent, const QPixmap& picture, const QString& line)
    : QDialog(parent), versionLine(line)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizeGripEnabled(false);
    setModal(true);
    // Frameless, so nobody sees it; it tells the card from the main window to tools
    // that look windows up by name.
    setWindowTitle(line);

    const QPixmap shown = picture.isNull() ? plainCard() : picture;
    // Pictures hold two pixels per unit of card size. A 1200 by 800 picture gives a 600 by 400
    // card; on a screen with ratio 1.5 it is scaled to 900 by 600 and marked with that ratio, so
    // it fills the card and stays sharp.
    const QSize size(shown.width() / 2, shown.height() / 2);
    background = new QLabel(this);
    QPixmap scaled = shown.scaled(size * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatioF());
    background->setPixmap(scaled);
    background->setScaledContents(true);
    background->setFixedSize(size);
    background->move(0, 0);
    setFixedSize(size);

    contentPanel = new QWidget(this);
    versionLabel = new QLabel(versionLine, contentPanel);
    versionLabel->setAlignment(Qt::AlignCenter);
    versionLabel->setWordWrap(true);

    dismissButton = new QPushButton(QStringLiteral("Dismiss"), this);
    dismissButton->setAutoDefault(false);
    dismissButton->setDefault(true);
    connect(dismissButton, &QPushButton::clicked, this, &QDialog::accept);
    background->lower();
    layoutContents();
}

void StartupWindow::setLogo(const QPixmap& picture)
{
    if (!logo)
        logo = new QLabel(contentPanel);
    // A null picture gives a 0 by 0 label, which leaves the version line at the top of the panel.
    const QSize size(picture.width() / 2, picture.height() / 2);
    if (!picture.isNull()) {
        QPixmap scaled = picture.scaled(size * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(devicePixelRatioF());
        logo->setPixmap(scaled);
    }
    logo->setScaledContents(true);
    logo->setFixedSize(size);
    layoutContents();
}

void StartupWindow::setCredits(const QString& text)
{
    if (text.isEmpty()) {
        delete credits;
        // The pointer must be null again: layoutContents tells by it whether to leave room for
        // credits.
        credits = nullptr;
    } else {
        if (!credits) {
            credits = new QTextEdit(this);
            credits->setReadOnly(true);
            credits->setStyleSheet(credits->styleSheet() + QStringLiteral("QTextEdit {background-color:transparent;}"));
            // A child created after its parent is already on screen stays hidden until it is shown
            // itself.
            credits->show();
        }
        credits->setPlainText(text);
    }
    layoutContents();
}

void StartupWindow::setAutoClose(bool on)
{
    autoClose_ = on;
    // Marks timers started before this call as outdated; they compare their own number with this
    // one and then do nothing.
    ++autoCloseRound_;
}

void StartupWindow::layoutContents()
{
    const int w = width(), h = height();
    background->lower();
    // Leaves 70 on each side, matching the x of 70 used below. The height is provisional and is
    // cut to the contents once they are measured.
    if (w > 140)
        contentPanel->setFixedSize(w - 140, h);
    const int panelWidth = contentPanel->width();
    int a = 0;
    if (logo) {
        logo->move((panelWidth - logo->width()) / 2, 0);
        a = logo->height();
    }
    versionLabel->setFixedWidth(panelWidth);
    versionLabel->adjustSize();
    versionLabel->move(0, a);
    a += versionLabel->height() + 20;
    contentPanel->setFixedHeight(a);

    dismissButton->adjustSize();
    dismissButton->move(w - dismissButton->width() - 20, h - dismissButton->height() - 20);
    if (credits) {
        contentPanel->move(70, 20);
        // bottom() is the last row inside the rectangle, hence the + 1. A panel at y 20 with
        // height 100 has bottom 119, so the credits start at 140.
        const int f = contentPanel->geometry().bottom() + 1 + 20;
        // Ends 20 above the button; on a low card the difference can go negative, so it stops at
        // 0.
        credits->setFixedSize(w - 40, std::max(0, dismissButton->y() - f - 20));
        credits->move(20, f);
    } else {
        contentPanel->move(70, (dismissButton->y() - contentPanel->height()) / 2);
    }
}

// QDialog sends Escape and close requests here, so neither takes the card down.
void StartupWindow::reject() {}

void StartupWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!autoClose_)
        return;
    const int round = autoCloseRound_;
    // The second wait starts from the event loop, so the card closes about 1050 ms after showing.
    // Passing this as context drops the timers if the window is destroyed first, and the checks
    // inside cover a card already dismissed or an auto-close switched since.
    QTimer::singleShot(50, this, [this, round] {
        QTimer::singleShot(1000, this, [this, round] {
            if (autoClose_ && round == autoCloseRound_ && isVisible())
                accept();
        });
    });
}

void StartupWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutContents();
}

// Only the children show; the card's corners stay see-through.
void StartupWindow::paintEvent(QPaintEvent*) {}
