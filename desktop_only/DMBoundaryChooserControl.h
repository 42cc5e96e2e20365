// DMBoundaryChooserControl: the overlay of a Boundary parameter: its rectangle drawn on
// the photo with side and corner handles, dragged with snapping to the image's edges,
// its centre and the other margins, and red guides that show what snapped.
#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include "desktop_only/DMFullScreenControl.h"
#include "dunmarrow_std_core/data/GrowArray.h"

class DMMediaWidget;
class ModParameter;
class ImageModVariableDataBoundary;

class DMBoundaryChooserControl : public DMFullScreenControl {
    Q_OBJECT
public:
    // What the pointer is over.
    enum Handle {
        None = 0,
        LeftSide = 1,
        TopSide = 2,
        RightSide = 3,
        BottomSide = 4,
        TopLeft = 5,
        TopRight = 6,
        BottomRight = 7,
        BottomLeft = 8,
        Inside = 9,
    };

    // Neither the parameter nor the viewer is owned.
    DMBoundaryChooserControl(ModParameter* parameter, DMMediaWidget* viewer, QWidget* parent);

    void syncFromParameter() override;

    // The value's rectangle in widget pixels.
    QRectF screenRect();
    int hoveredHandle() const { return hovered; }
    bool guidesVisible() const { return guidesShown; }
    const GrowArray<QLineF>& guideLines() const { return guides; }
    QTimer& guideTimer() { return timer; }

signals:
    void aboutToAdjust(QWidget* control);
    void didAdjust(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Margins as left, right, top, bottom.
    struct Margins {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
        float& operator[](int side) { return side == 0 ? left : side == 1 ? right : side == 2 ? top : bottom; }
        float operator[](int side) const { return side == 0 ? left : side == 1 ? right : side == 2 ? top : bottom; }
    };

    ImageModVariableDataBoundary* boundaryValue() const;
    Margins valueMargins() const;
    void writeMargins(const Margins& m);
    int handleAt(QPointF cursor);
    void drag(QPointF cursor);
    void snap(Margins& m, const Margins& before);
    void setGuidesShown(bool shown);
    void guideTimerFired();

    ModParameter* parameter;
    DMMediaWidget* viewer;
    int hovered = None;
    Margins working;            // taken at each press, tracked without snapping
    QPointF lastPosition;
    GrowArray<QLineF> guides;
    bool guidesShown = false;
    QTimer timer;               // single shot: hides the guides 3 s after the last snap
};
