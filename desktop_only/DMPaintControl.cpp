// The Painted Mask's brush overlay. Dabs go straight into the selector's mask on the GUI
// thread, under the mask's painting lock, so a render reading the mask on the viewer's
// thread never sees half a dab; the viewer then re-renders as it does for a slider.

#include "desktop_only/DMPaintControl.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandPaintControl.h"
#include "desktop_only/UndoStack.h"
#include "mods/ImageModImageSelector.h"
#include "mods/PaintedMaskBrush.h"

int DMPaintControl::brushSize = 40;

namespace {

// A stamp never needs to reach further than the mask is wide: at a zoom far out, a
// brush of a few screen pixels would otherwise ask for a stamp of gigabytes.
int heldHalf(double half)
{
    if (!(half > 0.0))
        return 0;
    return half >= double(ImageModImageSelector::kMaskSize) ? ImageModImageSelector::kMaskSize : int(half);
}

}  // namespace

DMPaintControl::DMPaintControl(ImageModImageSelector* selector, ModParameter* parameter, DMMediaWidget* viewer,
                               TrayWidget* tray, QWidget* parent)
    : DMFullScreenControl(parent),
      stampHalfWidth(brushSize),
      stampHalfHeight(brushSize),
      stamp(0, 0, IntImage::Grey, IntImage::Depth16),
      selector(selector),
      parameter(parameter),
      viewer(viewer),
      tray(tray)
{
    setMouseTracking(true);
    // The brush circle stands in for the pointer.
    setCursor(Qt::BlankCursor);
}

DMPaintControl::~DMPaintControl()
{
    delete pending;
}

void DMPaintControl::updateStamp()
{
    const QSize media = viewer->mediaSize();
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    viewer->imageToWidget(0.0f, 0.0f, &x0, &y0, true);
    viewer->imageToWidget(float(media.width() - 1), float(media.height() - 1), &x1, &y1, true);
    int halfWidth = stampHalfWidth, halfHeight = stampHalfHeight;
    if (x0 != x1 && y0 != y1) {
        // Mask pixels per widget pixel, each way, so the stamp is round on screen.
        halfWidth = heldHalf(double(ImageModImageSelector::kMaskSize) / double(x1 - x0) * brushSize);
        halfHeight = heldHalf(double(ImageModImageSelector::kMaskSize) / double(y1 - y0) * brushSize);
    }
    const float sharpness = selector->brushSharpness();
    if (halfWidth != stampHalfWidth || halfHeight != stampHalfHeight || sharpness != stampSharpness ||
        !stamp.hasBuffer()) {
        stampHalfWidth = halfWidth;
        stampHalfHeight = halfHeight;
        stampSharpness = sharpness;
        buildBrushStamp(stamp, stampHalfWidth, stampHalfHeight, sharpness);
    }
}

void DMPaintControl::paintDab(QPointF at, Qt::KeyboardModifiers modifiers)
{
    if (!selector || !viewer)
        return;
    // The image pixel under the pointer (one pixel in, as the brush has always sat).
    const QPointF p = at + QPointF(1.0, 1.0);
    float fx = -1.0f, fy = -1.0f;
    const QSize media = viewer->mediaSize();
    if (viewer->hasMedia() && media.width() > 0 && media.height() > 0) {
        const DMMediaWidget::Placement placed = viewer->placement();
        const QSize cropped = viewer->outputSize(true, false, false);
        const PixelInsets crop = viewer->cropRectPixels();
        if (placed.width > 0.0 && placed.height > 0.0) {
            fx = float((p.x() - placed.left) / placed.width * cropped.width() + crop.left);
            fy = float((p.y() - placed.top) / placed.height * cropped.height() + crop.top);
        }
        updateStamp();
        // Flow squared; exactly Shift erases.
        float flow = selector->brushFlow();
        flow = std::isnan(flow) ? 0.0f : std::clamp(flow, 0.0f, 1.0f);
        float strength = flow * flow;
        if (modifiers == Qt::ShiftModifier)
            strength = -strength;
        paintMaskDab(*selector->maskStore(), stamp, fx / float(media.width()), fy / float(media.height()), strength);
    }
    emit didAdjust(this);
}

void DMPaintControl::mousePressEvent(QMouseEvent* event)
{
    pointer = event->localPos();
    const DMMediaWidget::Placement placed = viewer ? viewer->placement() : DMMediaWidget::Placement();
    const QRectF picture(placed.left, placed.top, placed.width, placed.height);
    if (!picture.contains(pointer) || event->modifiers() == Qt::AltModifier || event->button() != Qt::LeftButton) {
        painting = false;
        event->ignore();
        return;
    }
    event->accept();
    painting = true;
    delete pending;
    pending = selector ? new UndoCommandPaintControl(selector->maskStore()) : nullptr;
    paintDab(pointer, event->modifiers());
    update();
}

void DMPaintControl::mouseMoveEvent(QMouseEvent* event)
{
    pointer = event->localPos();
    cursorInside = true;
    if (painting) {
        paintDab(pointer, event->modifiers());
        event->accept();
    } else {
        event->ignore();
    }
    update();
}

void DMPaintControl::mouseReleaseEvent(QMouseEvent* event)
{
    painting = false;
    UndoCommandPaintControl* command = pending;
    pending = nullptr;
    if (command) {
        if (tray && tray->undoStack())
            tray->undoStack()->push(command);
        else
            delete command;
    }
    event->ignore();
}

void DMPaintControl::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const double delta = double(event->angleDelta().y()) * 0.05;
    const int step = delta > 0.0 ? int(std::ceil(delta)) : int(std::floor(delta));
    if (step != 0) {
        brushSize = std::max(kSmallestBrush, brushSize + step);
        update();
    }
    event->accept();
}

void DMPaintControl::leaveEvent(QEvent* event)
{
    cursorInside = false;
    update();
    DMFullScreenControl::leaveEvent(event);
}

void DMPaintControl::paintEvent(QPaintEvent*)
{
    if (!cursorInside && !painting)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accentBlue(), 1.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(pointer, double(brushSize), double(brushSize));
}
