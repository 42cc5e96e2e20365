// The viewer's default picture: a small photo-like landscape (sky, sun, hills, water) that
// the hover previews render when no photo is open. Opaque, so it reads as a photo.

#include "InterfacePictures.h"

#include <array>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace pictures {
namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// A ridge from the left edge at height y through two curves (control, control, end
// points as x, y pairs), closed along the bottom.
QPainterPath hills(double y, std::array<double, 6> first, std::array<double, 6> second)
{
    QPainterPath path;
    path.moveTo(0, y);
    path.cubicTo(first[0], first[1], first[2], first[3], first[4], first[5]);
    path.cubicTo(second[0], second[1], second[2], second[3], second[4], second[5]);
    path.lineTo(kWidth, kHeight);
    path.lineTo(0, kHeight);
    path.closeSubpath();
    return path;
}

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

    p.fillPath(hills(250, {120, 170, 220, 230, 320, 200}, {420, 170, 520, 220, kWidth, 190}), QColor(92, 84, 120));

    const QPainterPath nearHills = hills(290, {150, 230, 260, 300, 380, 260}, {470, 232, 540, 262, kWidth, 250});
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
