// DMPixelChooserControl: the overlay of a Pixel parameter: its points drawn on the photo,
// as handles to drag or as crosses, and a click that places a single point.
#pragma once

#include <QPoint>
#include <QPointF>

#include "desktop_only/DMFullScreenControl.h"
#include "dunmarrow_std_core/data/GrowArray.h"

class DMMediaWidget;
class ModParameter;
class ImageModVariableDataPixel;

class DMPixelChooserControl : public DMFullScreenControl {
    Q_OBJECT
public:
    // Neither the parameter nor the viewer is owned.
    DMPixelChooserControl(ModParameter* parameter, DMMediaWidget* viewer, QWidget* parent);

    void syncFromParameter() override;

    // Point i where the overlay draws it, in whole widget pixels; (0, 0) when the value
    // is not a Pixel value or holds no such point.
    QPoint screenPosition(int index);
    // Moves point i to the image position under the widget point; false (nothing
    // changed) when that lies outside the image and outside is not allowed.
    bool placePoint(int index, QPointF widgetPoint);

    const GrowArray<int>& activePoints() const { return active; }
    int pointCount = 0;       // points the value held when the overlay was built
    bool handleMode = false;  // points are handles to hover and drag
    bool outsideAllowed = false;

signals:
    void aboutToAdjust(QWidget* control);
    void didAdjust(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ImageModVariableDataPixel* pixelValue() const;
    bool hasHint(const char* hint) const;
    bool fractions() const;
    // The points under the cursor, as the hover rules pick them.
    GrowArray<int> pointsUnder(QPointF cursor);

    ModParameter* parameter;
    DMMediaWidget* viewer;
    GrowArray<int> active;   // indices of the points under the cursor, in order
    QPoint pressPosition;
    bool moved = false;
    bool announced = false;  // aboutToAdjust went out at the press
    QPointF lastDrag;
};
