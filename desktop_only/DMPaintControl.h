// DMPaintControl: the overlay of a Painted Mask: a soft round brush that paints into the
// selector's mask where the pointer goes (Shift alone erases, Alt pans the viewer,
// Control with the wheel sizes the brush), each stroke one step of the tray's undo.
#pragma once

#include <QPointF>

#include "desktop_only/DMFullScreenControl.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

class DMMediaWidget;
class ImageModImageSelector;
class ModParameter;
class TrayWidget;
class UndoCommandPaintControl;

class DMPaintControl : public DMFullScreenControl {
    Q_OBJECT
public:
    // None of them is owned.
    DMPaintControl(ImageModImageSelector* selector, ModParameter* parameter, DMMediaWidget* viewer, TrayWidget* tray,
                   QWidget* parent);
    // Deletes a stroke's command that was never pushed.
    ~DMPaintControl() override;

    // The brush's radius in widget pixels, one for every painted mask of the program.
    static int brushSize;
    static constexpr int kSmallestBrush = 3;

    // One dab under the widget point, erasing when the modifiers are exactly Shift.
    void paintDab(QPointF at, Qt::KeyboardModifiers modifiers);
    bool isPainting() const { return painting; }

    int stampHalfWidth;   // mask pixels
    int stampHalfHeight;
    IntImage stamp;       // grey 16-bit, (2 half-width + 1) x (2 half-height + 1)
    float stampSharpness = -1.0f;  // the "Brush Sharpness" the stamp was built with

signals:
    // Never emitted: a stroke records its own undo step.
    void aboutToAdjust(QWidget* control);
    void didAdjust(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateStamp();

    ImageModImageSelector* selector;
    ModParameter* parameter;
    DMMediaWidget* viewer;
    TrayWidget* tray;
    bool painting = false;
    UndoCommandPaintControl* pending = nullptr;  // owned until pushed
    QPointF pointer;  // where the brush circle is drawn
    bool cursorInside = false;
};
