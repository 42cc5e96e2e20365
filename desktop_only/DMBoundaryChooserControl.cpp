// The overlay of a Boundary parameter. The value's four margins (left, top, right,
// bottom) are in units of half the picture's width plus height, so a rectangle keeps its
// place on the photo at every zoom. A margin may go below 0 by dragging beyond the
// picture; one read from a damaged file (NaN, far beyond any drag) is drawn clamped.

#include "desktop_only/DMBoundaryChooserControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QMouseEvent>
#include <QPainter>

#include "desktop_only/DMMediaWidget.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"

namespace {

constexpr int kGuideMilliseconds = 3000;
// In the unit of the margins: on a picture of 600 by 400 pixels the unit is 500, so a margin is
// shown at no more than 500 pixels either way.
constexpr float kLargestMargin = 1.0f;

// These numbers index Margins::operator[] as well as the screen, indicator and marked arrays in
// snap, so the order must stay the same in all of them.
enum Side { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// NaN is caught first because std::clamp compares with less-than, which is false for NaN, and
// would hand it back. A margin of 3.5 becomes 1, and minus infinity becomes -1.
float shownMargin(float v)
{
    if (std::isnan(v))
        return 0.0f;
    return std::clamp(v, -kLargestMargin, kLargestMargin);
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The sides a handle moves, in the order left, right, top, bottom.
bool handleMoves(int handle, int side)
{
    using H = DMBoundaryChooserControl;
    switch (side) {
    case Left:
        return handle == H::LeftSide || handle == H::TopLeft || handle == H::BottomLeft;
    case Right:
        return handle == H::RightSide || handle == H::TopRight || handle == H::BottomRight;
    case Top:
        return handle == H::TopSide || handle == H::TopLeft || handle == H::TopRight;
    default:
        return handle == H::BottomSide || handle == H::BottomRight || handle == H::BottomLeft;
    }
}

}  // namespace

DMBoundaryChooserControl::DMBoundaryChooserControl(ModParameter* parameter, DMMediaWidget* viewer, QWidget* parent)
    : DMFullScreenControl(parent), parameter(parameter), viewer(viewer)
{
    // Without tracking, Qt sends moves only while a button is down, hovered would stay None and a
    // press would find no handle.
    setMouseTracking(true);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] { guideTimerFired(); }, Qt::DirectConnection);
}

ImageModVariableDataBoundary* DMBoundaryChooserControl::boundaryValue() const
{
    return parameter ? parameter->asBoundary() : nullptr;
}

// The value stores its edges as left, top, right, bottom, while Margins counts left, right, top,
// bottom; copying by field name keeps the two orders apart.
DMBoundaryChooserControl::Margins DMBoundaryChooserControl::valueMargins() const
{
    Margins m;
    if (const ImageModVariableDataBoundary* b = boundaryValue()) {
        m.left = shownMargin(b->edge1);
        m.top = shownMargin(b->edge2);
        m.right = shownMargin(b->edge3);
        m.bottom = shownMargin(b->edge4);
    }
    return m;
}

void DMBoundaryChooserControl::writeMargins(const Margins& m)
{
    if (ImageModVariableDataBoundary* b = boundaryValue()) {
        b->edge1 = m.left;
        b->edge2 = m.top;
        b->edge3 = m.right;
        b->edge4 = m.bottom;
    }
}

void DMBoundaryChooserControl::syncFromParameter()
{
    update();
}

// Turns margins into pixels with the current placement. With a 600 by 400 picture at (10, 20), u
// is 500; margins of left 0.1, top 0.04, right 0.2 and bottom 0 give x 60, y 40, right edge 510
// and bottom edge 420. Opposite margins that add up to more than the picture give a negative width
// or height.
QRectF DMBoundaryChooserControl::screenRect()
{
    if (!viewer)
        return QRectF();
    const DMMediaWidget::Placement p = viewer->placement();
    const double u = (p.width + p.height) / 2.0;
    const Margins m = valueMargins();
    const double x = p.left + u * m.left, y = p.top + u * m.top;
    const double right = p.left + p.width - u * m.right, bottom = p.top + p.height - u * m.bottom;
    return QRectF(x, y, right - x, bottom - y);
}

// The first match wins, so the order matters: a corner also lies on two sides, and the band around
// a side also lies in the grown rectangle. Testing Inside or the sides earlier would make the
// corners unreachable.
int DMBoundaryChooserControl::handleAt(QPointF c)
{
    const QRectF r = screenRect();
    const double reach = double(handleRadius);
    const QPointF tl = r.topLeft(), tr(r.left() + r.width(), r.top());
    const QPointF bl(r.left(), r.top() + r.height()), br(r.left() + r.width(), r.top() + r.height());
    if (distance(c, tl) <= reach)
        return TopLeft;
    if (distance(c, tr) <= reach)
        return TopRight;
    if (distance(c, bl) <= reach)
        return BottomLeft;
    if (distance(c, br) <= reach)
        return BottomRight;
    if (distanceToSegment(c, tl, bl) <= reach)
        return LeftSide;
    if (distanceToSegment(c, tl, tr) <= reach)
        return TopSide;
    if (distanceToSegment(c, tr, br) <= reach)
        return RightSide;
    if (distanceToSegment(c, bl, br) <= reach)
        return BottomSide;
    // A side dragged past its opposite leaves a negative width or height, and normalized() keeps
    // the comparisons below meaningful. The added reach also takes in points just off a corner: 6
    // pixels out both ways is 8.5 from it, beyond a reach of 7, and counts as Inside.
    const QRectF grown = r.normalized().adjusted(-reach, -reach, reach, reach);
    if (c.x() > grown.left() && c.x() < grown.right() && c.y() > grown.top() && c.y() < grown.bottom())
        return Inside;
    return None;
}

void DMBoundaryChooserControl::mousePressEvent(QMouseEvent* event)
{
    // A drag starts from the value as shown and then builds on working, not on the snapped result.
    working = valueMargins();
    lastPosition = event->localPos();
    // hovered comes from the last move without a button; the press does not test the position
    // again. The signal goes out before drag writes anything, so a receiver can still read the old
    // value.
    if (hovered != None) {
        emit aboutToAdjust(this);
        event->accept();
        return;
    }
    event->ignore();
}

void DMBoundaryChooserControl::mouseMoveEvent(QMouseEvent* event)
{
    // The handle is looked up while no button is down, so it stays the same during a drag even
    // when the pointer leaves it.
    if (event->buttons() == Qt::NoButton) {
        const int code = handleAt(event->localPos());
        if (code != hovered) {
            hovered = code;
            update();
        }
        event->ignore();
        return;
    }
    if (event->buttons() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    drag(event->localPos());
    if (hovered != None)
        event->accept();
    else
        event->ignore();
}

void DMBoundaryChooserControl::drag(QPointF c)
{
    if (!viewer)
        return;
    const DMMediaWidget::Placement p = viewer->placement();
    const double u = (p.width + p.height) / 2.0;
    if (!(u > 0.0))
        return;
    const double X = p.left, Y = p.top, W = p.width, H = p.height;
    // Read before writeMargins replaces it: snap compares with the last stored value to tell which
    // sides this move changed.
    const Margins before = valueMargins();

    // The working margins follow the pointer, unlimited.
    if (hovered == TopLeft || hovered == TopRight || hovered == TopSide)
        working.top = float((c.y() - Y) / u);
    // With the picture at x 10 and a unit of 500, a pointer at x 110 gives 0.2. The edge goes to
    // the pointer itself, wherever within the handle it was grabbed.
    if (hovered == TopLeft || hovered == BottomLeft || hovered == LeftSide)
        working.left = float((c.x() - X) / u);
    if (hovered == TopRight || hovered == BottomRight || hovered == RightSide)
        working.right = float((X + W - c.x()) / u);
    if (hovered == BottomRight || hovered == BottomLeft || hovered == BottomSide)
        working.bottom = float((Y + H - c.y()) / u);
    if (hovered == Inside) {
        // Opposite margins change by the same amount with opposite signs, so the rectangle moves
        // without changing size.
        const float d = float((c.x() - lastPosition.x()) / u);
        const float e = float((c.y() - lastPosition.y()) / u);
        working.left += d;
        working.right -= d;
        working.top += e;
        working.bottom -= e;
    }
    writeMargins(working);
    guides.clear();

    if (hovered != None) {
        // Snapping works on the value, so the working margins stay where the pointer is.
        Margins m = working;
        snap(m, before);
        writeMargins(m);
        // Every side lying on the picture's edge.
        const QPointF a(X, Y), b(X + W, Y), cc(X + W, Y + H), d(X, Y + H);
        // Comparing with exactly 0 works because snap assigns the literal 0 rather than a rounded
        // result.
        if (m.left == 0.0f)
            guides.push(QLineF(a, d));
        if (m.right == 0.0f)
            guides.push(QLineF(b, cc));
        if (m.top == 0.0f)
            guides.push(QLineF(a, b));
        if (m.bottom == 0.0f)
            guides.push(QLineF(d, cc));
    }

    const bool wasShown = guidesShown;
    if (guides.count > 0) {
        guidesShown = true;
        // Starting a running timer begins its interval again, so the guides stay as long as moves
        // keep producing them.
        timer.start(kGuideMilliseconds);
    } else {
        guidesShown = false;
        timer.stop();
    }
    if (wasShown != guidesShown || hovered != None)
        update();
    if (hovered != None)
        emit didAdjust(this);
    lastPosition = c;
}

// Needs a viewer and a positive unit, both checked by drag. It changes m and adds guides for what
// it caught, while before stays the value from ahead of this move.
void DMBoundaryChooserControl::snap(Margins& m, const Margins& before)
{
    const DMMediaWidget::Placement p = viewer->placement();
    const double u = (p.width + p.height) / 2.0;
    const double X = p.left, Y = p.top, W = p.width, H = p.height;
    const double s = double(snapDistance);
    const auto rectOf = [&](const Margins& g) {
        const double x = X + u * g.left, y = Y + u * g.top;
        return QRectF(x, y, X + W - u * g.right - x, Y + H - u * g.bottom - y);
    };

    if (hovered == Inside) {
        const QRectF r = rectOf(m);
        const double w = r.width(), h = r.height();
        // Horizontally the centre is tried first, then the left edge, then the right one. Both
        // margins are rewritten so the width stays: a width of 300 on a 600 picture with unit 500
        // gives 0.3 on both sides when centred, or 0 and 0.6 at the left edge.
        if (std::fabs((r.left() + w / 2.0) - (X + W / 2.0)) <= s) {
            m.left = m.right = float((W - w) / 2.0 / u);
            guides.push(QLineF(X + W / 2.0, Y, X + W / 2.0, Y + H));
        } else if (std::fabs(r.left() - X) <= s) {
            m.left = 0.0f;
            m.right = float((W - w) / u);
        } else if (std::fabs((r.left() + w) - (X + W)) <= s) {
            m.right = 0.0f;
            m.left = float((W - w) / u);
        }
        if (std::fabs((r.top() + h / 2.0) - (Y + H / 2.0)) <= s) {
            m.top = m.bottom = float((H - h) / 2.0 / u);
            guides.push(QLineF(X, Y + H / 2.0, X + W, Y + H / 2.0));
        } else if (std::fabs(r.top() - Y) <= s) {
            m.top = 0.0f;
            m.bottom = float((H - h) / u);
        } else if (std::fabs((r.top() + h) - (Y + H)) <= s) {
            m.bottom = 0.0f;
            m.top = float((H - h) / u);
        }
        return;
    }

    // Codes 1 to 8: a moved side takes the value of the nearest other margin within reach,
    // else 0 when its edge lies within reach of the picture's edge.
    const QRectF r = rectOf(m);
    // Pixels from each picture edge to the rectangle's side, counted inwards and indexed by Side.
    double screen[4] = {r.left() - X, X + W - (r.left() + r.width()), r.top() - Y, Y + H - (r.top() + r.height())};
    GrowArray<float> snapped;
    for (int side = 0; side < 4; ++side) {
        if (!handleMoves(hovered, side) || m[side] == before[side])
            continue;
        int partner = -1;
        double best = s;
        for (int other = 0; other < 4; ++other) {
            if (other == side)
                continue;
            const double gap = std::fabs(screen[other] - screen[side]);
            // A gap of exactly the snap distance still counts, and of two equal gaps the later
            // side wins.
            if (gap <= best) {
                best = gap;
                partner = other;
            }
        }
        if (partner != -1) {
            m[side] = m[partner];
            // The second side of a corner must compare with the snapped place of the first. With
            // TopLeft at left 100 and top 104, both changed and the other sides far off, left
            // takes 104, then top finds a gap of 0 and stays.
            screen[side] = screen[partner];
            snapped.push(m[side]);
        } else if (std::fabs(screen[side]) <= s) {
            m[side] = 0.0f;
            screen[side] = 0.0;
            snapped.push(0.0f);
        }
    }
    const QRectF f = rectOf(m);
    const double midX = f.left() + f.width() / 2.0, midY = f.top() + f.height() / 2.0;
    const QLineF indicator[4] = {QLineF(X, midY, f.left(), midY), QLineF(X + W, midY, f.left() + f.width(), midY),
                                 QLineF(midX, Y, midX, f.top()), QLineF(midX, Y + H, midX, f.top() + f.height())};
    bool marked[4] = {false, false, false, false};
    // Comparing by value marks the partner as well as the side that took its margin; marked keeps
    // a side from being added twice when two snapped values are equal.
    for (int32_t i = 0; i < snapped.count; ++i)
        for (int side = 0; side < 4; ++side)
            // A margin of 0 has no length to mark; the guide along the picture's edge shows it.
            if (!marked[side] && m[side] == snapped[i] && indicator[side].length() >= 0.5) {
                marked[side] = true;
                guides.push(indicator[side]);
            }
}

void DMBoundaryChooserControl::mouseReleaseEvent(QMouseEvent* event)
{
    timer.stop();
    setGuidesShown(false);
    event->ignore();
}

void DMBoundaryChooserControl::setGuidesShown(bool shown)
{
    if (guidesShown == shown)
        return;
    guidesShown = shown;
    update();
}

void DMBoundaryChooserControl::guideTimerFired()
{
    std::printf("timeout %i\n", std::rand() % 1000);
    std::fflush(stdout);
    guidesShown = false;
    update();
}

void DMBoundaryChooserControl::paintEvent(QPaintEvent*)
{
    if (!viewer || !viewer->hasMedia() || !boundaryValue())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = screenRect();
    const QPointF tl = r.topLeft(), tr(r.left() + r.width(), r.top());
    const QPointF bl(r.left(), r.top() + r.height()), br(r.left() + r.width(), r.top() + r.height());
    // Inside lights up the whole frame, since dragging there moves all four sides.
    const auto colourOf = [this](int code) {
        return hovered == code || hovered == Inside ? accentOrange() : accentBlue();
    };
    const struct {
        QPointF a, b;
        int code;
    } sides[4] = {{tl, tr, TopSide}, {tr, br, RightSide}, {br, bl, BottomSide}, {bl, tl, LeftSide}};
    for (const auto& side : sides) {
        painter.setPen(QPen(colourOf(side.code), 1.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(side.a, side.b);
    }
    const struct {
        QPointF at;
        int code;
    } corners[4] = {{tl, TopLeft}, {tr, TopRight}, {br, BottomRight}, {bl, BottomLeft}};
    const double radius = double(handleRadius - 1);
    for (const auto& corner : corners) {
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
        painter.setBrush(colourOf(corner.code));
        painter.drawEllipse(corner.at, radius, radius);
    }
    if (guidesShown) {
        painter.setPen(QPen(QColor(255, 0, 0), 1.0, Qt::SolidLine, Qt::RoundCap));
        for (int32_t i = 0; i < guides.count; ++i)
            painter.drawLine(guides[i]);
    }
}
