// The start-up card's pictures: five backgrounds it rotates through, the logo with the
// product's name, the large load button over an empty document, and the small pieces
// the card, the shortcut editor and the preferences window share (the scroll handle
// and the drop-down arrow).

#include "InterfacePictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

namespace pictures {
namespace {

constexpr int kCardWidth = 1280;  // the card shows at half: 640 x 440
constexpr int kCardHeight = 880;

struct CardColours {
    QColor top, bottom, glow;
};

// A dark card with rounded corners: a gradient of the variant's two colours, a few soft
// out-of-focus lights, and a darker band at the bottom under the button and the credits.
void card(QPainter& p, const CardColours& c, int seed)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, kCardWidth, kCardHeight), 28, 28);
    p.setClipPath(shape);
    QLinearGradient sky(0, 0, kCardWidth * 0.3, kCardHeight);
    sky.setColorAt(0, c.top);
    sky.setColorAt(1, c.bottom);
    p.fillRect(QRect(0, 0, kCardWidth, kCardHeight), sky);

    // The lights sit where a simple sequence of the seed puts them; no randomness, so
    // every build draws the same picture.
    unsigned state = 2654435761u * unsigned(seed + 1);
    const auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(range));
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        const QPointF centre(next(kCardWidth), next(kCardHeight));
        const double radius = 60 + next(180);
        QColor inner = c.glow;
        inner.setAlpha(40 + next(60));
        QColor outer = c.glow;
        outer.setAlpha(0);
        QRadialGradient light(centre, radius);
        light.setColorAt(0, inner);
        light.setColorAt(0.7, QColor(inner.red(), inner.green(), inner.blue(), inner.alpha() / 3));
        light.setColorAt(1, outer);
        p.setBrush(light);
        p.drawEllipse(centre, radius, radius);
    }
    QLinearGradient shade(0, kCardHeight * 0.45, 0, kCardHeight);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(QRect(0, 0, kCardWidth, kCardHeight), shade);
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.drawRoundedRect(QRectF(1, 1, kCardWidth - 2, kCardHeight - 2), 27, 27);
}

void background1(QPainter& p) { card(p, {QColor(0x1d, 0x2b, 0x4a), QColor(0x0b, 0x0f, 0x1a), QColor(90, 150, 230)}, 1); }
void background2(QPainter& p) { card(p, {QColor(0x4a, 0x24, 0x1c), QColor(0x14, 0x0a, 0x0c), QColor(255, 150, 60)}, 2); }
void background3(QPainter& p) { card(p, {QColor(0x1c, 0x3d, 0x35), QColor(0x08, 0x14, 0x12), QColor(120, 220, 170)}, 3); }
void background4(QPainter& p) { card(p, {QColor(0x3a, 0x22, 0x4a), QColor(0x10, 0x0a, 0x18), QColor(210, 120, 240)}, 4); }
void background5(QPainter& p) { card(p, {QColor(0x3c, 0x3c, 0x3c), QColor(0x10, 0x10, 0x10), QColor(240, 220, 180)}, 5); }

// The logo: the program's three discs beside the product's name.
void logo(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const QColor discs[] = {QColor(255, 136, 26, 210), QColor(55, 133, 205, 210), QColor(235, 235, 235, 180)};
    const QPointF centres[] = {QPointF(70, 80), QPointF(118, 80), QPointF(94, 122)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(discs[i]);
        p.drawEllipse(centres[i], 48, 48);
    }
    QFont font(QStringLiteral("Bitstream Vera Sans"));
    font.setBold(true);
    font.setPixelSize(118);
    // The name starts right of the discs and is centred in the room left of the edge.
    QPainterPath name;
    name.addText(QPointF(0, 0), font, QStringLiteral("Lumiyo"));
    const QRectF bounds = name.boundingRect();
    const double left = 170 + (720 - 170 - 10 - bounds.width()) / 2;
    name.translate(left - bounds.left(), 100 - bounds.center().y());
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(name);
}

// The load button: a framed drop area with a photo glyph and a "+" in its corner.
void loadPhoto(QPainter& p, bool high)
{
    const QColor rim = high ? QColor(55, 133, 205) : QColor(0x80, 0x80, 0x80);
    const QColor fill = high ? QColor(55, 133, 205, 50) : QColor(0, 0, 0, 60);
    QPen dashed(rim, 4, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4, 4, 312, 232), 24, 24);
    p.setPen(QPen(rim, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(95, 70, 130, 96), 10, 10);
    QPainterPath hills;
    hills.moveTo(104, 156);
    hills.lineTo(140, 112);
    hills.lineTo(164, 138);
    hills.lineTo(184, 120);
    hills.lineTo(216, 156);
    p.drawPath(hills);
    p.drawEllipse(QPointF(190, 96), 9, 9);
    drawPlus(p, 230, 176, 18, 7, high ? QColor(255, 255, 255) : QColor(0xc8, 0xc8, 0xc8));
}

void loadPhotoNormal(QPainter& p) { loadPhoto(p, false); }
void loadPhotoHigh(QPainter& p) { loadPhoto(p, true); }

// The scroll bar handle, cut at 6 on every side.
void scrollerHandle(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x90, 0x90, 0x90, 200));
    p.drawRoundedRect(QRectF(1, 1, 16, 16), 5, 5);
}

// The drop-down arrow of a choice list.
void downArrow(QPainter& p)
{
    QPainterPath arrow;
    arrow.moveTo(4, 8);
    arrow.lineTo(20, 8);
    arrow.lineTo(12, 17);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(tone::glyph);
    p.drawPath(arrow);
}

const PictureGroup startup{
    {"startup_bg_1.png", kCardWidth, kCardHeight, background1},
    {"startup_bg_2.png", kCardWidth, kCardHeight, background2},
    {"startup_bg_3.png", kCardWidth, kCardHeight, background3},
    {"startup_bg_4.png", kCardWidth, kCardHeight, background4},
    {"startup_bg_5.png", kCardWidth, kCardHeight, background5},
    {"startup_logo.png", 720, 200, logo},
    {"startup_loadphoto.png", 320, 240, loadPhotoNormal},
    {"startup_loadphoto_high.png", 320, 240, loadPhotoHigh},
    {"scroller_handle.png", 18, 18, scrollerHandle},
    {"down_arrow.png", 24, 24, downArrow},
};

}  // namespace
}  // namespace pictures
