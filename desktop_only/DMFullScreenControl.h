// DMFullScreenControl: base of the transparent overlays laid over a viewer to edit a
// parameter on the photo itself (points, a rectangle, a painted mask).
#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

class DMFullScreenControl : public QWidget {
    Q_OBJECT
public:
    explicit DMFullScreenControl(QWidget* parent = nullptr);
    ~DMFullScreenControl() override;

    // Called after the parameter changed elsewhere; the base does nothing.
    virtual void syncFromParameter();

    int handleRadius = 7;   // widget pixels within which a handle is hit
    int snapDistance = 7;   // widget pixels within which an edge snaps

    // What is hovered or active, and everything else.
    static QColor accentOrange() { return QColor(255, 136, 26); }
    static QColor accentBlue() { return QColor(55, 133, 205); }

protected:
    // How far the point lies from the segment from a to b.
    static double distanceToSegment(QPointF p, QPointF a, QPointF b);
};
