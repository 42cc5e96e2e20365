/*
 * Paints a section header and flips its collapsed state on the left press itself, not on a
 * completed click. Neither mouse handler calls the base class, so the mouse never puts the button
 * in its down state or makes it emit clicked. Painting runs from left to right: the icon shifts
 * the title, and the title's measured bounds place the arrow.
 */
#include "desktop_only/DMPanelItemHeader.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const char* const kHeaderSheet =
    "QLabel {"
    "background: transparent;"
    "border: 8px transparent;"
    "border-image: url(:/img/panel_header_bg.png) 8 8 8 8;"
    "}";

PanelItemPictures& headerPictures()
{
    return PanelItemPictures::of("header", kHeaderSheet, ":/img/panel_button_collapse_w.png",
                                 ":/img/panel_button_uncollapse_w.png", "");
}

}  // namespace

DMPanelItemHeader::DMPanelItemHeader(const GrowString& text, bool background, QWidget* parent,
                                     const GrowString& iconPath)
    : DMPanelItem(parent), title(text), showBackground(background), icon(loadHalfSizePixmap(iconPath.c_str()))
{
    headerPictures();
    setFixedHeight(40);
    setStyleSheet(QStringLiteral("font-size:15px;"));
}

void DMPanelItemHeader::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are left to the parent and do not change the state.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Flipped before the signal goes out, so a receiver of headerToggled reads the new state.
    collapsed = !collapsed;
    update();
    event->accept();
    emit headerToggled(this);
}

// The press did the work; the release must not click the button as well.
void DMPanelItemHeader::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void DMPanelItemHeader::paintEvent(QPaintEvent*)
{
    PanelItemPictures& pictures = headerPictures();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (showBackground)
        painter.drawPixmap(rect(), pictures.frameAt(size()));

    painter.setPen(Qt::white);
    painter.setOpacity(0.29);
    // Half the pixel width is the drawn width: a 32-pixel icon gives 16 + 9 + 9 = 34, while no
    // icon starts the title at 9.
    const int textX = icon.isNull() ? 9 : int(icon.width() * 0.5 + 9) + 9;
    QRect bounds;
    // bounds receives the rectangle the title really takes, which the arrow below needs.
    painter.drawText(QRect(textX, 0, width() - 9, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(title.c_str()), &bounds);
    if (!icon.isNull())
        painter.drawPixmap(8, int((height() - icon.height() / icon.devicePixelRatio()) * 0.5), icon);

    painter.setOpacity(0.19);
    const QPixmap& arrow = collapsed ? pictures.second : pictures.first;
    if (!arrow.isNull())
        painter.drawPixmap(bounds.right() + 6, int((height() - arrow.height() / arrow.devicePixelRatio()) * 0.5),
                           arrow);
}
