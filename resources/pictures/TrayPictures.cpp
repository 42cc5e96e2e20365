// The pictures of the effect tray: its strip, the bypass overlay, the frame around a
// nested tile being edited with its exit button, the tile faces and the tiles' buttons.
//
// A tile's sheet cuts its face at 20 40 20 40 without border widths, so only the middle
// slice is drawn, stretched over the whole tile: the face (a flat fill with a rim) fills
// that middle slice, and the slices around it stay clear. Each kind has a colour of its
// own so camera looks, masks and nested tiles differ at a glance; unselected faces are
// light (black captions), selected ones saturated (white captions).

#include "InterfacePictures.h"

#include <QPainterPath>
#include <QPen>

namespace pictures {
namespace {

constexpr int kTileW = 184;  // a plain tile, 92 x 65 at double resolution
constexpr int kTileH = 130;
constexpr double kCutX = 40;  // the sheet's slices
constexpr double kCutY = 20;

struct Face {
    QColor fill;
    QColor rim;
};

const Face kPlain{QColor(0xb4, 0xb4, 0xb4), QColor(0x6e, 0x6e, 0x6e)};
const Face kCamera{QColor(0xd2, 0xb4, 0x82), QColor(0x82, 0x64, 0x32)};
const Face kSelector{QColor(0x96, 0xc3, 0xb4), QColor(0x46, 0x78, 0x6a)};
const Face kNested{QColor(0xa5, 0xaf, 0xcd), QColor(0x55, 0x5f, 0x82)};
const Face kSelected{QColor(0x37, 0x85, 0xcd), QColor(0xa0, 0xcd, 0xf5)};
const Face kSelectedSelector{QColor(0x23, 0x8c, 0x78), QColor(0x91, 0xd7, 0xc8)};
const Face kSelectedNested{QColor(0x2d, 0x5f, 0xaa), QColor(0x9b, 0xb9, 0xeb)};

// A rounded face with a rim over the rectangle.
void faceIn(QPainter& p, const QRectF& r, const Face& f)
{
    QPainterPath outer;
    outer.addRoundedRect(r, 9, 9);
    p.fillPath(outer, f.rim);
    QPainterPath inner;
    inner.addRoundedRect(r.adjusted(3, 3, -3, -3), 6, 6);
    p.fillPath(inner, f.fill);
}

// The middle slice of a tile picture `width` wide, which the tile shows (width - 80
// pixels for the tile's width in widget pixels).
QRectF middleSlice(int width)
{
    return QRectF(kCutX, kCutY, width - 2 * kCutX, kTileH - 2 * kCutY);
}

// The face of a tile with `extra` widget pixels beside it: the face takes its share of
// the middle slice, the extra pixels the rest on the right.
QRectF faceRect(int width, int extra)
{
    const QRectF slice = middleSlice(width);
    const double perPixel = slice.width() / double(92 + extra);
    return QRectF(slice.x(), slice.y(), 92 * perPixel, slice.height()).adjusted(0.5, 0.5, -0.5, -0.5);
}

void plainTile(QPainter& p) { faceIn(p, faceRect(kTileW, 0), kPlain); }
void cameraTile(QPainter& p) { faceIn(p, faceRect(kTileW, 0), kCamera); }
void selectedTile(QPainter& p) { faceIn(p, faceRect(kTileW, 0), kSelected); }

// A mask (7 extra widget pixels): a tongue on the right that lies over the tile it limits.
void selectorTile(QPainter& p, const Face& f)
{
    const int width = kTileW + 14;
    const QRectF slice = middleSlice(width);
    const QRectF face = faceRect(width, 7);
    const QRectF tongue(face.right() - 12, slice.y() + slice.height() * 0.28, slice.right() - face.right() + 11.5,
                        slice.height() * 0.44);
    faceIn(p, tongue, f);
    faceIn(p, face, f);
}

void selectorTilePlain(QPainter& p) { selectorTile(p, kSelector); }
void selectorTileSelected(QPainter& p) { selectorTile(p, kSelectedSelector); }

// A nested tile (8 extra widget pixels): a second card behind the face, showing on the right.
void nestedTile(QPainter& p, const Face& f)
{
    const int width = kTileW + 16;
    const QRectF slice = middleSlice(width);
    const QRectF face = faceRect(width, 8);
    const QRectF back(slice.right() - face.width(), face.y() + 6, face.width() - 0.5, face.height() - 12);
    faceIn(p, back, Face{f.fill.darker(118), f.rim});
    faceIn(p, face, f);
}

void nestedTilePlain(QPainter& p) { nestedTile(p, kNested); }
void nestedTileSelected(QPainter& p) { nestedTile(p, kSelectedNested); }

// The strip behind the tiles, cut at 16, in the panel's fill.
void trayBackground(QPainter& p)
{
    drawFrame(p, 64, 64, 1, 8, 2, tone::panelFill, QColor(0x3c, 0x3c, 0x3c));
}

// Bypass: a dark veil with a bright rim over the ordinary effects, cut at 24.
void bypassOverlay(QPainter& p)
{
    QPainterPath outer;
    outer.addRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
    p.fillPath(outer, QColor(0xff, 0x88, 0x1a, 230));
    QPainterPath inner;
    inner.addRoundedRect(QRectF(6, 6, 84, 84), 10, 10);
    // The veil replaces the rim under it rather than blending over it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillPath(inner, QColor(0x10, 0x10, 0x10, 160));
}

// The frame around a nested tile being edited, cut at 40 100 40 40: a rim, and a wider
// right side that carries the exit button.
void nestedFrame(QPainter& p)
{
    drawFrame(p, 300, 154, 2, 18, 4, QColor(0x30, 0x36, 0x46), QColor(0x78, 0x87, 0xaf));
}

void exitButton(QPainter& p, const QColor& fill, const QColor& glyph)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 4, 64, 140), 14, 14);
    p.fillPath(body, fill);
    // An arrow back to the left: leaves the nested tile.
    QPainterPath arrow;
    arrow.moveTo(46, 50);
    arrow.lineTo(24, 74);
    arrow.lineTo(46, 98);
    p.setPen(QPen(glyph, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
}

void exitButtonPlain(QPainter& p) { exitButton(p, QColor(0x55, 0x5f, 0x82), tone::glyph); }
void exitButtonHigh(QPainter& p) { exitButton(p, QColor(0x78, 0x87, 0xaf), tone::glyphBright); }

// The 13 x 13 tile buttons: a dark disc with a glyph.
void disc(QPainter& p, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 24, 24));
}

void cross(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 8.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(17.5, 8.5), QPointF(8.5, 17.5));
}

void closeButton(QPainter& p)
{
    disc(p, QColor(0x46, 0x46, 0x46, 200));
    cross(p, tone::glyph);
}

void closeButtonDown(QPainter& p)
{
    disc(p, QColor(0xc8, 0x3c, 0x32));
    cross(p, tone::glyphBright);
}

// Enabled: a lit dot (press to disable); disabled: a hollow ring (press to enable).
void disableButton(QPainter& p, const QColor& dot)
{
    disc(p, QColor(0x46, 0x46, 0x46, 200));
    p.setBrush(dot);
    p.drawEllipse(QRectF(8, 8, 10, 10));
}

void disableButtonPlain(QPainter& p) { disableButton(p, QColor(0x8c, 0xdc, 0x64)); }
void disableButtonHigh(QPainter& p) { disableButton(p, QColor(0xc8, 0xc8, 0xc8)); }

void enableButton(QPainter& p)
{
    disc(p, QColor(0x46, 0x46, 0x46, 200));
    p.setPen(QPen(tone::glyph, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 8, 10, 10));
}

// A drawing pin: grey when free, orange when pinned.
void pinButton(QPainter& p, const QColor& discFill, const QColor& pin)
{
    disc(p, discFill);
    p.setPen(Qt::NoPen);
    p.setBrush(pin);
    p.drawEllipse(QRectF(8, 5, 10, 10));
    p.setPen(QPen(pin, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 14), QPointF(13, 21));
}

void pinButtonPlain(QPainter& p) { pinButton(p, QColor(0x46, 0x46, 0x46, 200), QColor(0x9a, 0x9a, 0x9a)); }
void pinButtonDown(QPainter& p) { pinButton(p, QColor(0x46, 0x46, 0x46, 230), QColor(0xff, 0x88, 0x1a)); }
void pinButtonHigh(QPainter& p) { pinButton(p, QColor(0x5a, 0x5a, 0x5a, 230), tone::glyphBright); }

const PictureGroup tray{
    {"node_tray_bg.png", 64, 64, trayBackground},
    {"tray_prev_overlay.png", 96, 96, bypassOverlay},
    {"traynode_encloser.png", 300, 154, nestedFrame},
    {"traynode_encloser_button.png", 72, 148, exitButtonPlain},
    {"traynode_encloser_button_high.png", 72, 148, exitButtonHigh},
    {"traynode.png", kTileW, kTileH, plainTile},
    {"traynodesel.png", kTileW, kTileH, selectedTile},
    {"traynode_camera.png", kTileW, kTileH, cameraTile},
    {"traynode_combo.png", kTileW + 16, kTileH, nestedTilePlain},
    {"traynodesel_combo.png", kTileW + 16, kTileH, nestedTileSelected},
    {"traynode_selector.png", kTileW + 14, kTileH, selectorTilePlain},
    {"traynode_selector_sel.png", kTileW + 14, kTileH, selectorTileSelected},
    {"traynodeclosebutton.png", 26, 26, closeButton},
    {"traynodeclosebuttondown.png", 26, 26, closeButtonDown},
    {"traynodedisablebutton.png", 26, 26, disableButtonPlain},
    {"traynodedisablebuttonhigh.png", 26, 26, disableButtonHigh},
    {"traynodeenablebutton.png", 26, 26, enableButton},
    {"traynodepinbutton.png", 26, 26, pinButtonPlain},
    {"traynodepinbuttondown.png", 26, 26, pinButtonDown},
    {"traynodepinbuttonhigh.png", 26, 26, pinButtonHigh},
};

}  // namespace
}  // namespace pictures
