// The viewer's default picture: a small photo-like landscape (sky, sun, hills, water) that
// the hover previews render when no photo is open. Opaque, so it reads as a photo.

#include "InterfacePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace pictures {
namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

void defaultImageThumb(QPainter& p)
{
    QLinearGradient sky(0, 0, 0, kHeight * 0.62);
    sky.setColorAt(0.0, QColor(38, 74, 140));
    sky.setColorAt(0.7, QColor(236, 150, 96));
    sky.setColorAt(1.0, QColor(250, 206, 140));
    p.fillRect(QRectF(0, 0, kWidth, kHeight), sky);

    QRadialGradient sun(QPointF(410, 190), 70);
    sun.setColorAt(0.0, QColor(255, 248, 220));
    sun.setColorAt(0.35, QColor(255, 226, 150));
    sun.setColorAt(1.0, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(410, 190), 70, 70);

    QPainterPath farHills;
    farHills.moveTo(0, 250);
    farHills.cubicTo(120, 170, 220, 230, 320, 200);
    farHills.cubicTo(420, 170, 520, 220, kWidth, 190);
    farHills.lineTo(kWidth, kHeight);
    farHills.lineTo(0, kHeight);
    farHills.closeSubpath();
    p.fillPath(farHills, QColor(92, 84, 120));

    QPainterPath nearHills;
    nearHills.moveTo(0, 290);
    nearHills.cubicTo(150, 230, 260, 300, 380, 260);
    nearHills.cubicTo(470, 232, 540, 262, kWidth, 250);
    nearHills.lineTo(kWidth, kHeight);
    nearHills.lineTo(0, kHeight);
    nearHills.closeSubpath();
    QLinearGradient grass(0, 240, 0, kHeight);
    grass.setColorAt(0.0, QColor(70, 112, 64));
    grass.setColorAt(1.0, QColor(28, 52, 30));
    p.fillPath(nearHills, grass);

    QLinearGradient water(0, 320, 0, kHeight);
    water.setColorAt(0.0, QColor(120, 150, 190));
    water.setColorAt(1.0, QColor(30, 56, 96));
    p.fillRect(QRectF(0, 330, kWidth, kHeight - 330), water);
    p.setBrush(QColor(255, 236, 190, 150));
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(380 + i * 6, 338 + i * 12, 60 - i * 10, 3), 1.5, 1.5);
}

const PictureGroup viewer{
    {"default_image_thumb.png", kWidth, kHeight, defaultImageThumb},
};

}  // namespace
}  // namespace pictures
