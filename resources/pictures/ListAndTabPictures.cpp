// The pictures of the list chooser, the tabs and the small close and cancel buttons.

#include "InterfacePictures.h"

#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

// The open list's frame, cut at 20/10.
void trayListBackground(QPainter& p)
{
    drawFrame(p, 64, 64, 1, 8, 2, tone::raisedFill, tone::rim);
}

// A small upward arrow: the list opens above the chooser.
void listChooserArrow(QPainter& p)
{
    QPainterPath arrow;
    arrow.moveTo(4, 14);
    arrow.lineTo(12, 4);
    arrow.lineTo(20, 14);
    arrow.closeSubpath();
    p.fillPath(arrow, tone::glyph);
}

// Tabs: the active one lighter, cut at 20/10; the inactive one darker, cut at 10/10.
void tabActiveHorizontal(QPainter& p)
{
    drawFrame(p, 80, 56, 1, 8, 2, QColor(0x2a, 0x2a, 0x2a), QColor(0x70, 0x70, 0x70));
}

void tabInactiveHorizontal(QPainter& p)
{
    drawFrame(p, 40, 56, 1, 4, 1, tone::entryFill, QColor(0x40, 0x40, 0x40));
}

void tabActiveVertical(QPainter& p)
{
    drawFrame(p, 46, 80, 1, 8, 2, QColor(0x2a, 0x2a, 0x2a), QColor(0x70, 0x70, 0x70));
}

void tabInactiveVertical(QPainter& p)
{
    drawFrame(p, 46, 40, 1, 4, 1, tone::entryFill, QColor(0x40, 0x40, 0x40));
}

// An "x" for the 18 x 18 close buttons.
void drawCross(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(25, 25));
    p.drawLine(QPointF(25, 11), QPointF(11, 25));
}

void miniIconDelete(QPainter& p)
{
    drawCross(p, tone::glyph);
}

void miniIconClose(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3a, 0x3a));
    p.drawEllipse(QRectF(2, 2, 32, 32));
    drawCross(p, tone::glyphBright);
}

// The cancel button of a render-queue row: a ring around the cross, so it reads as "stop
// this job" beside the filled close buttons.
void miniIconCancel(QPainter& p)
{
    p.setPen(QPen(QColor(0xc0, 0x50, 0x46), 3));
    p.setBrush(QColor(0x3a, 0x3a, 0x3a));
    p.drawEllipse(QRectF(3, 3, 30, 30));
    drawCross(p, tone::glyphBright);
}

const PictureGroup listsAndTabs{
    {"traylistbg.png", 64, 64, trayListBackground},
    {"list_chooser_arrow.png", 24, 18, listChooserArrow},
    {"tab_active_h.png", 80, 56, tabActiveHorizontal},
    {"tab_inactive_h.png", 40, 56, tabInactiveHorizontal},
    {"tab_active.png", 46, 80, tabActiveVertical},
    {"tab_inactive.png", 46, 40, tabInactiveVertical},
    {"minib_icon_del.png", 36, 36, miniIconDelete},
    {"mini_icon_close.png", 36, 36, miniIconClose},
    {"mini_icon_cancel.png", 36, 36, miniIconCancel},
};

}  // namespace
}  // namespace pictures
