/*
 * Paints a framed button whose plus appears and brightens with the pointer. Each paint stores the
 * plus rectangle for the current width, and mouse moves test against that stored rectangle, so hit
 * testing follows the last painted layout. The plus state goes from none to dim or bright on a
 * move and back to none on leaving; only a change of state asks for a repaint.
 */
#include "desktop_only/DMPanelItemBigButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "dunmarrow_std_core/data/Globals.h"

namespace {

const char* const kBigButtonSheet =
    "QLabel {"
    "background: transparent;"
    "background-image:none;"
    "border-image: url(:/img/quicklook_bg.png) 20 20 20 20;"
    "border: 10px transparent;"
    "}";

PanelItemPictures& bigButtonPictures()
{
    return PanelItemPictures::of("big button", kBigButtonSheet, ":/img/panel_button_plus_low.png",
                                 ":/img/panel_button_plus_high.png", "");
}

}  // namespace

DMPanelItemBigButton::DMPanelItemBigButton(int command, const GrowString& text, bool plus, QWidget* parent, int height)
    : DMPanelItem(parent), commandId(command), title(text), showPlus(plus)
{
    setUp(height);
}

// A callback button keeps commandId at -1, its default.
DMPanelItemBigButton::DMPanelItemBigButton(std::function<void(bool)> run, const GrowString& text, bool plus,
                                           QWidget* parent, int height)
    : DMPanelItem(parent), title(text), showPlus(plus), callback(std::move(run))
{
    setUp(height);
}

void DMPanelItemBigButton::setUp(int height)
{
    // Builds the kind's shared pictures now, so the first paint need not load them.
    bigButtonPictures();
    setFixedHeight(height == 0 ? 56 : height);
    setStyleSheet(QStringLiteral("font-weight:bold;"));
}

// Arrives without a button held because the base constructor turns mouse tracking on.
void DMPanelItemBigButton::mouseMoveEvent(QMouseEvent* event)
{
    const PlusPicture plus = plusRect.contains(event->pos()) ? PlusBright : PlusDim;
    if (plus != plusPixmap) {
        plusPixmap = plus;
        update();
    }
    DMPanelItem::mouseMoveEvent(event);
}

void DMPanelItemBigButton::leaveEvent(QEvent* event)
{
    if (plusPixmap != PlusNone) {
        plusPixmap = PlusNone;
        update();
    }
    DMPanelItem::leaveEvent(event);
}

void DMPanelItemBigButton::paintEvent(QPaintEvent* event)
{
    DMPanelItem::paintEvent(event);
    PanelItemPictures& pictures = bigButtonPictures();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The frame starts at x 3 and is 12 pixels narrower than the button, leaving 9 free at the
    // right. A button 12 pixels wide or less gets no frame, so no empty pixmap is rendered.
    const QSize frameSize(width() - 12, height());
    if (frameSize.width() > 0)
        painter.drawPixmap(QRect(QPoint(3, 0), frameSize), pictures.frameAt(frameSize, uiScale()));

    const bool pressed = isDown();
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setOpacity(pressed ? 0.5 : 1.0);
    painter.drawText(23, int(height() * 0.5 + 6), QString::fromUtf8(title.c_str()));
    painter.setOpacity(1.0);

    const QSize plusSize = pictures.first.size() / 2;
    // The right margin is fixed at 22: with a plus drawn 16 wide, a 200-pixel button puts it at x
    // 162.
    plusRect = QRect(width() - 22 - plusSize.width(), (height() - plusSize.height()) / 2, plusSize.width(),
                     plusSize.height());
    // A pressed button shows the dim plus even with the pointer over it.
    if (showPlus && plusPixmap != PlusNone)
        painter.drawPixmap(plusRect, (pressed || plusPixmap == PlusDim) ? pictures.first : pictures.second);
}
