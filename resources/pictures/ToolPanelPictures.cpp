// The side panel's pictures: its frame, the faces of its rows, headers and big buttons,
// the plus and star of a row, the arrows of a header, the section-menu button and the
// eight category icons.
//
// The row and header faces are cut at 8 and drawn into 8-pixel borders, so they show at
// their pixel size; the panel frame (16 into 8) and the big buttons (20 into 10) show at
// half size like the other pictures.

#include "InterfacePictures.h"

#include <cmath>

#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

const QColor kRowFill(0x2a, 0x2a, 0x2a);
const QColor kRowRim(0x3a, 0x3a, 0x3a);
const QColor kHeaderFill(0x1e, 0x1e, 0x1e);
const QColor kHeaderRim(0x30, 0x30, 0x30);

void panelFrame(QPainter& p) { drawFrame(p, 64, 64, 2, 12, 2, tone::panelFill, tone::rim); }
void rowFace(QPainter& p) { drawFrame(p, 32, 32, 1, 5, 1, kRowFill, kRowRim); }
void headerFace(QPainter& p) { drawFrame(p, 32, 32, 1, 5, 1, kHeaderFill, kHeaderRim); }
void bigButtonFace(QPainter& p) { drawFrame(p, 80, 80, 2, 14, 2, tone::raisedFill, tone::rim); }

void plusLow(QPainter& p) { drawPlus(p, 18, 18, 8, 3, QColor(0x80, 0x80, 0x80)); }
void plusHigh(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x50, 0x50));
    p.drawEllipse(QPointF(18, 18), 16, 16);
    drawPlus(p, 18, 18, 8, 3, tone::glyphBright);
}

// A five-pointed star in a square of the given side, filled or outlined.
QPainterPath starPath(double cx, double cy, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    return star;
}

// The star area of a row; only its size is used, the row draws nothing there.
void starLow(QPainter& p)
{
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(starPath(20, 21, 15, 6.5));
}

// A header's arrow: down while the rows show, right while they are folded away.
void collapseArrow(QPainter& p) { drawChevron(p, true, 20, Qt::white); }
void uncollapseArrow(QPainter& p) { drawChevron(p, false, 20, Qt::white); }

// Three bars: the list of the tab's sections.
void drawMenuIcon(QPainter& p, const QColor& colour)
{
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(8, 9 + i * 8, 20, 3), colour);
}

void menuIcon(QPainter& p) { drawMenuIcon(p, tone::glyphBright); }
void menuIconDim(QPainter& p) { drawMenuIcon(p, QColor(0x80, 0x80, 0x80)); }

// The category icons, white line drawings in a 40 x 40 square.
QPen iconPen(double width = 3)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void favoritesIcon(QPainter& p) { p.fillPath(starPath(20, 21, 17, 7.5), Qt::white); }

// Basics: a half-filled disc, the exposure of a photo.
void basicsIcon(QPainter& p)
{
    p.setPen(iconPen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(20, 20), 14, 14);
    QPainterPath half;
    half.moveTo(20, 6);
    half.arcTo(QRectF(6, 6, 28, 28), 90, 180);
    half.closeSubpath();
    p.fillPath(half, Qt::white);
}

// Advanced Light: a sun with rays.
void lightIcon(QPainter& p)
{
    p.setPen(iconPen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(20, 20), 7, 7);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(20 + 11 * std::cos(a), 20 + 11 * std::sin(a)),
                   QPointF(20 + 16 * std::cos(a), 20 + 16 * std::sin(a)));
    }
}

// Advanced Color: three overlapping discs.
void colorIcon(QPainter& p)
{
    p.setPen(iconPen(2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(15, 15), 9, 9);
    p.drawEllipse(QPointF(25, 15), 9, 9);
    p.drawEllipse(QPointF(20, 24), 9, 9);
}

// Photographic: a camera body with its lens.
void photographicIcon(QPainter& p)
{
    p.setPen(iconPen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 12, 30, 21), 4, 4);
    p.drawRect(QRectF(14, 7, 12, 5));
    p.drawEllipse(QPointF(20, 22), 6, 6);
}

// Masks: a disc half covered by a soft edge.
void selectorsIcon(QPainter& p)
{
    p.setPen(iconPen());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, 20), 8, 8);
}

// Borders: a picture inside a frame.
void bordersIcon(QPainter& p)
{
    p.setPen(iconPen());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5, 8, 30, 24));
    p.drawRect(QRectF(11, 14, 18, 12));
}

// Utility: three sliders.
void utilityIcon(QPainter& p)
{
    p.setPen(iconPen(2.5));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 10 + i * 10), QPointF(33, 10 + i * 10));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double knobs[] = {14, 26, 19};
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(knobs[i], 10 + i * 10), 4, 4);
}

const PictureGroup toolPanel{
    {"toolpanelbg.png", 64, 64, panelFrame},
    {"panel_button_bg.png", 32, 32, rowFace},
    {"panel_header_bg.png", 32, 32, headerFace},
    {"quicklook_bg.png", 80, 80, bigButtonFace},
    {"panel_button_plus_low.png", 36, 36, plusLow},
    {"panel_button_plus_high.png", 36, 36, plusHigh},
    {"panel_button_star_low.png", 40, 40, starLow},
    {"panel_button_collapse_w.png", 20, 20, collapseArrow},
    {"panel_button_uncollapse_w.png", 20, 20, uncollapseArrow},
    {"mini_icon_menu.png", 36, 36, menuIcon},
    {"mini_icon_menu_dim.png", 36, 36, menuIconDim},
    {"tools_icon_favorites.png", 40, 40, favoritesIcon},
    {"tools_icon_basics.png", 40, 40, basicsIcon},
    {"tools_icon_light.png", 40, 40, lightIcon},
    {"tools_icon_color.png", 40, 40, colorIcon},
    {"tools_icon_photographic.png", 40, 40, photographicIcon},
    {"tools_icon_selectors.png", 40, 40, selectorsIcon},
    {"tools_icon_borders.png", 40, 40, bordersIcon},
    {"tools_icon_utility.png", 40, 40, utilityIcon},
};

}  // namespace
}  // namespace pictures
