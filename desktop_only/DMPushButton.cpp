/*
 * Shows a button with up to two half-scale pictures and runs a help label that appears a second
 * after the pointer enters. Entering starts a single-shot timer; its timeout builds or refills the
 * label and places it in the parent's coordinates, while leaving or pressing stops the timer and
 * hides the label. The pictures are owned here, and one object may serve both roles, which the
 * deletes take into account.
 */
#include "desktop_only/DMPushButton.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int kTooltipDelayMs = 1000;
constexpr int kTooltipWidth = 220;

// Pictures are stored at double resolution.
QSizeF drawnSize(const QPixmap* pixmap)
{
    if (!pixmap)
        return QSizeF(0, 0);
    // The picture's own ratio divides on top of the fixed 2: 64 pixels are drawn 32 wide at ratio
    // 1 and 16 wide at ratio 2.
    const double scale = pixmap->devicePixelRatio() * 2.0;
    return QSizeF(pixmap->width() / scale, pixmap->height() / scale);
}

}  // namespace

DMPushButton::DMPushButton(QWidget* parent) : QPushButton(parent), tooltipTimer_(new QTimer(this))
{
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    tooltipTimer_->setSingleShot(true);
    connect(tooltipTimer_, &QTimer::timeout, this, &DMPushButton::tooltipTimerFired);
}

DMPushButton::~DMPushButton()
{
    // The label belongs to the parent; left behind it would stay on screen, leaked,
    // whenever the owner rebuilds its buttons.
    if (tooltipLabel_) {
        tooltipLabel_->hide();
        // The guarded pointer reads null once the parent has deleted the label itself, so a
        // teardown that takes the label first does not delete it twice.
        delete tooltipLabel_.data();
    }
    if (alternatePixmap_ != normalPixmap_)
        delete alternatePixmap_;
    delete normalPixmap_;
}

void DMPushButton::setPixmaps(QPixmap* normal, QPixmap* alternate, bool pixmapOnly, bool fit)
{
    QPixmap* oldNormal = normalPixmap_;
    QPixmap* oldAlternate = alternatePixmap_;
    normalPixmap_ = normal;
    alternatePixmap_ = alternate;
    // Each old picture once, and none that is handed in again.
    const auto kept = [&](const QPixmap* p) { return p == normal || p == alternate; };
    if (oldNormal && !kept(oldNormal))
        delete oldNormal;
    if (oldAlternate && oldAlternate != oldNormal && !kept(oldAlternate))
        delete oldAlternate;
    pixmapOnly_ = pixmapOnly;
    if (fit) {
        const QSizeF a = drawnSize(normalPixmap_);
        const QSizeF b = drawnSize(alternatePixmap_);
        // A null picture counts as 0 by 0, which leaves the size to the other one. Fractions are
        // cut off: widths of 31.5 and 30 give 31.
        setFixedSize(int(std::max(double(int(a.width())), b.width())),
                     int(std::max(double(int(a.height())), b.height())));
    }
    update();
}

void DMPushButton::setTooltipText(const GrowString& text)
{
    tooltipText_ = text;
}

void DMPushButton::hideTooltipLabel()
{
    if (tooltipLabel_)
        tooltipLabel_->hide();
}

void DMPushButton::mousePressEvent(QMouseEvent* event)
{
    tooltipTimer_->stop();
    hideTooltipLabel();
    QAbstractButton::mousePressEvent(event);
}

void DMPushButton::enterEvent(QEvent* event)
{
    tooltipTimer_->stop();
    if (tooltipText_.length() > 0)
        tooltipTimer_->start(kTooltipDelayMs);
    QPushButton::enterEvent(event);
    emit mouseEnter();
}

void DMPushButton::leaveEvent(QEvent* event)
{
    tooltipTimer_->stop();
    hideTooltipLabel();
    QPushButton::leaveEvent(event);
    emit mouseExit();
}

void DMPushButton::tooltipTimerFired()
{
    QWidget* parent = parentWidget();
    // The label is placed in the parent's coordinates; a button without one shows none.
    if (!parent)
        return;
    if (!tooltipLabel_) {
        if (tooltipText_.length() == 0)
            return;
        tooltipLabel_ = new QLabel(parent);
        tooltipLabel_->hide();
        tooltipLabel_->setStyleSheet(QString::fromUtf8(
            "QLabel {"
            "border-image: url(:/img/generic_tool_bg.png) 16 16 16 16;"
            "border-top: 8px transparent;"
            "border-bottom: 8px transparent;"
            "border-right: 8px transparent;"
            "border-left: 8px transparent;"
            "background:none;"
            "}"));
        tooltipLabel_->setWordWrap(true);
        tooltipLabel_->setFixedWidth(kTooltipWidth);
    }
    tooltipLabel_->setText(QString::fromUtf8(tooltipText_.c_str()));
    // The width is fixed, so this fits the height to the wrapped text. It has to come before the
    // placement, which reads that height.
    tooltipLabel_->adjustSize();

    // Above the button; left of it when that runs past the parent's right edge; below
    // it when that runs past the parent's top.
    int x = this->x() - 2;
    int y = this->y() - tooltipLabel_->height();
    // With the button at 500 in a parent 700 wide, 498 + 220 passes the edge and the label moves
    // to 280.
    if (x + tooltipLabel_->width() > parent->width())
        x = this->x() - tooltipLabel_->width();
    if (y < 0)
        y = this->y() + height();
    tooltipLabel_->move(x, y);
    tooltipLabel_->show();
    tooltipLabel_->raise();
}

void DMPushButton::paintEvent(QPaintEvent* event)
{
    if (!pixmapOnly_)
        QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A checkable button held down already shows the state the click will lead to: unchecked shows
    // the alternate picture, checked the normal one.
    const bool alternateState = isCheckable() ? (isDown() != isChecked()) : isDown();
    const QPixmap* picture = normalPixmap_;
    if (alternateState) {
        // Without an alternate picture the normal one is drawn at half strength, so the state
        // still shows.
        if (alternatePixmap_)
            picture = alternatePixmap_;
        else
            painter.setOpacity(0.5);
    }
    if (!picture)
        return;
    const QSizeF drawn = drawnSize(picture);
    const int w = int(drawn.width());
    const int h = int(drawn.height());
    painter.drawPixmap(QRect((width() - w) / 2, (height() - h) / 2, w, h), *picture);
}

bool DMPushButton::hitButton(const QPoint&) const
{
    return true;
}
