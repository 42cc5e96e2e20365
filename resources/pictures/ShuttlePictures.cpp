// The pictures of the timeline control: its track, the position handle, the in-point and
// out-point brackets, and the time bubble that floats above the handle.

#include "InterfacePictures.h"

#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

// The handles' blue, shared by the on-image tools.
const QColor kMarkerBlue(55, 133, 205);

// 400 x 72, drawn 200 x 36 (cut at 16/100 over 8/50-pixel borders): a sunken rounded
// track the size of the control.
void shuttleBackground(QPainter& p)
{
    drawFrame(p, 400, 72, 2, 12, 2, tone::entryFill, tone::rim);
}

// 24 x 56, drawn 12 x 28: a light upright grip.
void shuttleHandle(QPainter& p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 2, 20, 52), 5, 5);
    p.fillPath(body, QColor(0xd8, 0xd8, 0xd8));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
    p.drawLine(QPointF(12, 14), QPointF(12, 42));
}

// 16 x 56, drawn 8 x 28: a bracket that opens toward the inside of the range.
void drawBracket(QPainter& p, bool opensRight)
{
    QPainterPath bracket;
    const double bar = opensRight ? 3 : 9;
    bracket.addRect(QRectF(bar, 4, 4, 48));
    bracket.addRect(QRectF(3, 4, 10, 4));
    bracket.addRect(QRectF(3, 48, 10, 4));
    p.fillPath(bracket, kMarkerBlue);
}

void shuttleInMarker(QPainter& p)
{
    drawBracket(p, true);
}

void shuttleOutMarker(QPainter& p)
{
    drawBracket(p, false);
}

// 200 x 80, drawn 100 x 40 (cut at 32 over 16-pixel borders): a dark rounded bubble with
// a point at the bottom toward the handle.
void shuttleTimeBackground(QPainter& p)
{
    QPainterPath outer;
    outer.addRoundedRect(QRectF(2, 2, 196, 64), 14, 14);
    QPainterPath point;
    point.moveTo(86, 64);
    point.lineTo(114, 64);
    point.lineTo(100, 78);
    point.closeSubpath();
    p.fillPath(outer.united(point), tone::rim);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(4, 4, 192, 60), 12, 12);
    QPainterPath innerPoint;
    innerPoint.moveTo(89, 62);
    innerPoint.lineTo(111, 62);
    innerPoint.lineTo(100, 75);
    innerPoint.closeSubpath();
    p.fillPath(inner.united(innerPoint), tone::raisedFill);
}

const PictureGroup shuttle{
    {"shuttle_bg.png", 400, 72, shuttleBackground},
    {"shuttle_handle.png", 24, 56, shuttleHandle},
    {"shuttle_handle_left.png", 16, 56, shuttleInMarker},
    {"shuttle_handle_right.png", 16, 56, shuttleOutMarker},
    {"shuttle_time_bg.png", 200, 80, shuttleTimeBackground},
};

}  // namespace
}  // namespace pictures
