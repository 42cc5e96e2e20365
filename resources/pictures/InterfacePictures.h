// InterfacePictures: the recipes of the ":/img/" interface pictures that the build draws,
// and the drawing helpers they share.
//
// Every picture is stored at double resolution (a control shows it at half its pixel
// size). A group of pictures lives in a file of its own and registers itself with one
// static `PictureGroup`, so a new control adds its pictures by adding a file.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <QColor>
#include <QPainter>

namespace pictures {

struct PictureRecipe {
    const char* fileName;  // under ":/img/", e.g. "text_entry_bg.png"
    int width;             // pixels at double resolution
    int height;
    // Paints on a transparent image of width x height with antialiasing on.
    std::function<void(QPainter&)> draw;
};

// Every recipe registered so far, in registration order.
std::vector<PictureRecipe>& pictureRecipes();

// Registers a group of recipes; define one static instance per group file.
struct PictureGroup {
    PictureGroup(std::initializer_list<PictureRecipe> recipes);
};

// The look shared by the frames: dark fills in #1e1e1e..#2a2a2a and a lighter rim.
namespace tone {
inline const QColor panelFill(0x26, 0x26, 0x26);
inline const QColor entryFill(0x1e, 0x1e, 0x1e);
inline const QColor raisedFill(0x2a, 0x2a, 0x2a);
inline const QColor rim(0x55, 0x55, 0x55);
inline const QColor glyph(0xc8, 0xc8, 0xc8);
inline const QColor glyphBright(0xff, 0xff, 0xff);
}  // namespace tone

// A nine-slice frame: a rounded rectangle `inset` pixels inside the picture with a rim
// of `rimWidth` pixels around the fill. The corner pixels stay transparent; keep
// inset + radius within the smallest slice width that any user cuts the picture at, so
// the rounding stays inside the corner slices and the edges stretch cleanly.
void drawFrame(QPainter& p, int width, int height, double inset, double radius,
               double rimWidth, const QColor& fill, const QColor& rim);

// A "+" of two strokes centred at (cx, cy), `arm` pixels from the centre to each end.
void drawPlus(QPainter& p, double cx, double cy, double arm, double strokeWidth, const QColor& color);

// A filled triangle in a square of that side: pointing down (a section shows its rows)
// or right (folded away).
void drawChevron(QPainter& p, bool down, double side, const QColor& color);

}  // namespace pictures
