// The pictures of the slider, the numeric box and the string box: the slider's frame,
// its tick mark and handle, and the "..." of the file chooser button.

#include "InterfacePictures.h"

#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

// Cut at 40/100 over 20/50-pixel borders: the rounding stays inside 40.
void sliderBackground(QPainter& p)
{
    drawFrame(p, 272, 104, 2, 12, 2, tone::panelFill, tone::rim);
}

// 28 x 46, drawn 14 x 23: a thin mark in the lower half, under the handle's row.
void sliderTickmark(QPainter& p)
{
    p.fillRect(QRectF(12, 22, 4, 20), QColor(0x80, 0x80, 0x80));
}

// 28 x 46, drawn 14 x 23: a light body from the top row down that ends in a point.
void sliderHandle(QPainter& p)
{
    QPainterPath body;
    body.moveTo(2, 0);
    body.lineTo(26, 0);
    body.lineTo(26, 32);
    body.lineTo(14, 45);
    body.lineTo(2, 32);
    body.closeSubpath();
    p.fillPath(body, QColor(0xd8, 0xd8, 0xd8));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
    p.drawLine(QPointF(14, 8), QPointF(14, 28));
}

// Three dots, drawn 20 x 12.
void buttonEllipsis(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(tone::glyphBright);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(8 + 12 * i, 16), 3.5, 3.5);
}

const PictureGroup numericControls{
    {"slider_bg.png", 272, 104, sliderBackground},
    {"slider_tickmark.png", 28, 46, sliderTickmark},
    {"slider_handle.png", 28, 46, sliderHandle},
    {"button_ellipsis.png", 40, 24, buttonEllipsis},
};

}  // namespace
}  // namespace pictures
