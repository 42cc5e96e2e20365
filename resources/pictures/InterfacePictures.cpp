/*
 * Gathers picture recipes from static groups into one shared list, and paints the shapes that
 * several recipes reuse straight onto the caller's painter.
 */
#include "InterfacePictures.h"

#include <QPainterPath>
#include <QPen>

namespace pictures {

std::vector<PictureRecipe>& pictureRecipes()
{
    // Built on the first call, so groups in other files can register during static initialisation,
    // whichever file is initialised first.
    static std::vector<PictureRecipe> recipes;
    return recipes;
}

PictureGroup::PictureGroup(std::initializer_list<PictureRecipe> recipes)
{
    for (const PictureRecipe& r : recipes)
        pictureRecipes().push_back(r);
}

void drawFrame(QPainter& p, int width, int height, double inset, double radius,
               double rimWidth, const QColor& fill, const QColor& rim)
{
    const QRectF outer(inset, inset, width - 2 * inset, height - 2 * inset);
    QPainterPath outerPath;
    outerPath.addRoundedRect(outer, radius, radius);
    p.fillPath(outerPath, rim);
    const QRectF inner = outer.adjusted(rimWidth, rimWidth, -rimWidth, -rimWidth);
    // Less the rim's width, so both corner arcs share a centre and the rim stays even: radius 12
    // with rim 2 gives 10.
    const double innerRadius = radius > rimWidth ? radius - rimWidth : 0.0;
    QPainterPath innerPath;
    innerPath.addRoundedRect(inner, innerRadius, innerRadius);
    p.fillPath(innerPath, fill);
}

void drawPlus(QPainter& p, double cx, double cy, double arm, double strokeWidth, const QColor& color)
{
    // Round caps reach half the stroke beyond each end: arm 10 with stroke 4 extends 12 pixels.
    // The pen stays set afterwards.
    QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(cx - arm, cy), QPointF(cx + arm, cy));
    p.drawLine(QPointF(cx, cy - arm), QPointF(cx, cy + arm));
}

void drawChevron(QPainter& p, bool down, double side, const QColor& color)
{
    // Drawn in a 20-unit square, scaled to the side.
    const double k = side / 20.0;
    QPainterPath arrow;
    if (down) {
        // With side 32, k is 1.6 and the tip lands at (16, 24).
        arrow.moveTo(3 * k, 6 * k);
        arrow.lineTo(17 * k, 6 * k);
        arrow.lineTo(10 * k, 15 * k);
    } else {
        arrow.moveTo(6 * k, 3 * k);
        arrow.lineTo(15 * k, 10 * k);
        arrow.lineTo(6 * k, 17 * k);
    }
    arrow.closeSubpath();
    p.fillPath(arrow, color);
}

}  // namespace pictures
