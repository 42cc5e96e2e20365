/*
 * Sets up the see-through widget that overlays build on and gives them the distance test for
 * hitting a line.
 */
#include "desktop_only/DMFullScreenControl.h"

#include <algorithm>
#include <cmath>

DMFullScreenControl::DMFullScreenControl(QWidget* parent) : QWidget(parent)
{
    // The viewer shows through everywhere the overlay draws nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

DMFullScreenControl::~DMFullScreenControl() = default;

void DMFullScreenControl::syncFromParameter() {}

double DMFullScreenControl::distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    // A segment of no length would divide by 0, so a stands for it. Limiting t to 0..1 measures
    // points beyond an end from that end.
    double t = length2 > 0.0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = a + ab * t;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}
