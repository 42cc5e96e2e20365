// The pictures of the colour chooser and the curve editor: the dropper button in its two
// states and the hue strip's handle.

#include "InterfacePictures.h"

#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

// An eyedropper drawn diagonally on a round button face, 90 x 90 (drawn 22 x 22).
void drawDropper(QPainter& p, const QColor& face, const QColor& tool)
{
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(QRectF(3, 3, 84, 84));
    p.translate(45, 45);
    p.rotate(45);
    p.setBrush(tool);
    p.drawRoundedRect(QRectF(-7, -34, 14, 20), 4, 4);   // bulb
    p.drawRect(QRectF(-10, -15, 20, 6));                // collar
    QPainterPath tube;
    tube.moveTo(-4, -9);
    tube.lineTo(4, -9);
    tube.lineTo(2, 26);
    tube.lineTo(0, 32);
    tube.lineTo(-2, 26);
    tube.closeSubpath();
    p.drawPath(tube);
    p.resetTransform();
}

void dropperButton(QPainter& p)
{
    drawDropper(p, QColor(0x3a, 0x3a, 0x3a), QColor(0xb4, 0xb4, 0xb4));
}

void dropperButtonActive(QPainter& p)
{
    drawDropper(p, QColor(55, 133, 205), QColor(0xff, 0xff, 0xff));
}

// 60 x 36 (drawn 30 x 18): a light rounded grip with two ridges.
void hueHandle(QPainter& p)
{
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    p.setBrush(QColor(0xe0, 0xe0, 0xe0));
    p.drawRoundedRect(QRectF(2, 2, 56, 32), 10, 10);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 3));
    p.drawLine(QPointF(24, 10), QPointF(24, 26));
    p.drawLine(QPointF(36, 10), QPointF(36, 26));
}

const PictureGroup colorAndCurve{
    {"dropperButton.png", 90, 90, dropperButton},
    {"dropperButtonActive.png", 90, 90, dropperButtonActive},
    {"hue_handle.png", 60, 36, hueHandle},
};

}  // namespace
}  // namespace pictures
