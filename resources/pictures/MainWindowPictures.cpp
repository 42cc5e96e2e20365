// The main window's pictures: the program icon, the window background, the viewport
// buttons beside the tab bar, and the face and glyphs of the tray row's mini buttons.

#include "InterfacePictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

// The program icon: a dark rounded square with three overlapping light discs, the
// filters a photo passes through.
void programIcon(QPainter& p)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
    QLinearGradient shade(0, 8, 0, 248);
    shade.setColorAt(0, QColor(0x4a, 0x4a, 0x4a));
    shade.setColorAt(1, QColor(0x22, 0x22, 0x22));
    p.fillPath(square, shade);
    p.setPen(QPen(QColor(0x6a, 0x6a, 0x6a), 4));
    p.drawPath(square);
    p.setPen(Qt::NoPen);
    const QColor discs[] = {QColor(255, 136, 26, 200), QColor(55, 133, 205, 200), QColor(230, 230, 230, 170)};
    const QPointF centres[] = {QPointF(100, 104), QPointF(156, 104), QPointF(128, 152)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(discs[i]);
        p.drawEllipse(centres[i], 56, 56);
    }
}

// Tiled behind everything: a quiet surface a shade lighter than the frames, with a
// faint grain so a large window does not look flat.
void windowBackground(QPainter& p)
{
    p.fillRect(QRect(0, 0, 64, 64), QColor(0x3a, 0x3a, 0x3a));
    for (int y = 0; y < 64; y += 4)
        for (int x = (y / 4) % 2 * 2; x < 64; x += 4)
            p.fillRect(QRect(x, y, 1, 1), QColor(0x3d, 0x3d, 0x3d));
}

// The viewport buttons: a small frame holding one pane, two stacked or two side by
// side, light when the mode is chosen.
void drawPanes(QPainter& p, int splits, bool active)
{
    drawFrame(p, 48, 40, 2, 6, 2, active ? QColor(0x50, 0x50, 0x50) : tone::raisedFill, tone::rim);
    const QColor pane = active ? tone::glyphBright : QColor(0x90, 0x90, 0x90);
    const QRectF area(12, 10, 24, 20);
    if (splits == 0)
        p.fillRect(area, pane);
    else if (splits == 1) {
        p.fillRect(QRectF(area.x(), area.y(), area.width(), 9), pane);
        p.fillRect(QRectF(area.x(), area.y() + 11, area.width(), 9), pane);
    } else {
        p.fillRect(QRectF(area.x(), area.y(), 11, area.height()), pane);
        p.fillRect(QRectF(area.x() + 13, area.y(), 11, area.height()), pane);
    }
}

void panelsSingleInactive(QPainter& p) { drawPanes(p, 0, false); }
void panelsSingleActive(QPainter& p) { drawPanes(p, 0, true); }
void panelsVerticalInactive(QPainter& p) { drawPanes(p, 1, false); }
void panelsVerticalActive(QPainter& p) { drawPanes(p, 1, true); }
void panelsHorizontalInactive(QPainter& p) { drawPanes(p, 2, false); }
void panelsHorizontalActive(QPainter& p) { drawPanes(p, 2, true); }

// The mini buttons' face, cut at 8/8 and drawn into 4-pixel borders.
void miniButtonBackground(QPainter& p)
{
    drawFrame(p, 32, 32, 1, 6, 2, tone::raisedFill, tone::rim);
}

// A filled triangle pointing along (dx, dy) in an 18 x 18 glyph.
void drawArrow(QPainter& p, double dx, double dy)
{
    const QPointF c(18, 18);
    const QPointF tip = c + QPointF(dx, dy) * 8;
    const QPointF side(-dy * 8, dx * 8);
    const QPointF back = c - QPointF(dx, dy) * 5;
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(back + side);
    arrow.lineTo(back - side);
    arrow.closeSubpath();
    p.fillPath(arrow, tone::glyph);
}

// Hiding the panel pushes it off to the right, showing it brings it back; the tray
// goes down and comes up.
void hidePanelIcon(QPainter& p) { drawArrow(p, 1, 0); }
void showPanelIcon(QPainter& p) { drawArrow(p, -1, 0); }
void hideTrayIcon(QPainter& p) { drawArrow(p, 0, 1); }
void showTrayIcon(QPainter& p) { drawArrow(p, 0, -1); }

// An eye: the tiles' effect shown or bypassed.
void visibleIcon(QPainter& p)
{
    QPainterPath eye;
    eye.moveTo(5, 18);
    eye.quadTo(18, 5, 31, 18);
    eye.quadTo(18, 31, 5, 18);
    p.setPen(QPen(tone::glyph, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(tone::glyph);
    p.drawEllipse(QPointF(18, 18), 4.5, 4.5);
}

void searchIcon(QPainter& p)
{
    p.setPen(QPen(tone::glyph, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(15, 15), 8, 8);
    p.setPen(QPen(tone::glyph, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 21), QPointF(29, 29));
}

// A step to the previous or the next preset: a triangle against a bar.
void drawStep(QPainter& p, bool forward)
{
    const double s = forward ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(18 + s * 6, 18);
    arrow.lineTo(18 - s * 6, 10);
    arrow.lineTo(18 - s * 6, 26);
    arrow.closeSubpath();
    p.fillPath(arrow, tone::glyph);
    p.fillRect(QRectF(forward ? 25 : 8, 10, 3, 16), tone::glyph);
}

void previousPresetIcon(QPainter& p) { drawStep(p, false); }
void nextPresetIcon(QPainter& p) { drawStep(p, true); }

const PictureGroup mainWindow{
    {"ly_icon.png", 256, 256, programIcon},
    {"main_bg.png", 64, 64, windowBackground},
    {"panels_single_inactive.png", 48, 40, panelsSingleInactive},
    {"panels_single_active.png", 48, 40, panelsSingleActive},
    {"panels_vertical_inactive.png", 48, 40, panelsVerticalInactive},
    {"panels_vertical_active.png", 48, 40, panelsVerticalActive},
    {"panels_horizontal_inactive.png", 48, 40, panelsHorizontalInactive},
    {"panels_horizontal_active.png", 48, 40, panelsHorizontalActive},
    {"mini_button_bg.png", 32, 32, miniButtonBackground},
    {"minib_icon_hide_p.png", 36, 36, hidePanelIcon},
    {"minib_icon_show_p.png", 36, 36, showPanelIcon},
    {"minib_icon_hide_t.png", 36, 36, hideTrayIcon},
    {"minib_icon_show_t.png", 36, 36, showTrayIcon},
    {"minib_icon_visible.png", 36, 36, visibleIcon},
    {"minib_icon_search.png", 36, 36, searchIcon},
    {"minib_icon_previous_preset.png", 36, 36, previousPresetIcon},
    {"minib_icon_next_preset.png", 36, 36, nextPresetIcon},
};

}  // namespace
}  // namespace pictures
