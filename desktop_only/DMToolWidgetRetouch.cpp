/*
 * Heals spots by changing the loaded photo's own pixels. A press is mapped to a photo pixel, the
 * block around it is copied out as 16-bit samples, healed there and written back, with an undo
 * step made just before the write. The mapping relies on startEditing having switched the viewer's
 * geometry off; finishEditing switches it on again and passes the collected steps to the tray's
 * history. The brush circle is only painted, at the pointer's current position, and its radius in
 * widget pixels sets the healed size through the zoom.
 */
#include "desktop_only/DMToolWidgetRetouch.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/HealSpot.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandChangeImage.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/ModParameter.h"

namespace {

// Photo values run from 0 to 255 here, so 100 becomes about 25700. The limits are tested before
// the cast because converting a float outside the target's range is undefined; a value that is not
// a number gives 0.
uint16_t toSample16(float v)
{
    const float s = 65535.0f * v * 0.003921569f;
    if (!(s > 0.0f))
        return 0;
    return s >= 65535.0f ? uint16_t(65535) : uint16_t(s);
}

} // namespace

DMToolWidgetRetouch::DMToolWidgetRetouch(QWidget* parent) : DMToolWidget(parent)
{
    doneParameter = new ModParameter(GrowString("Done"), true);
    doneParameter->value = new ImageModVariableDataButton(0);
    doneParameter->tooltip = GrowString("Click on spots to remove them. Change the radius by scrolling while holding "
                                        "Control. Hold Alt to enable panning.");
    parameterList.push(doneParameter);
    ownedParameters.push(doneParameter);
}

DMToolWidgetRetouch::~DMToolWidgetRetouch() = default;

DMMediaWidget* DMToolWidgetRetouch::viewer() const
{
    return qobject_cast<DMMediaWidget*>(parentWidget());
}

void DMToolWidgetRetouch::startEditing(ImageMod*)
{
    // Without tracking, moves arrive only while a button is down and the brush circle would not
    // follow the pointer.
    setMouseTracking(true);
    pressTaken = false;
    if (DMMediaWidget* v = viewer()) {
        v->setShowGeometry(false);
        v->setEffectsSuppressed(true);
    }
}

void DMToolWidgetRetouch::parameterAdjusted(ModParameter*)
{
    // Done is the only entry in the list, so the argument need not be looked at.
    emit requestToolExit(this);
}

void DMToolWidgetRetouch::finishEditing()
{
    // Without a tray or its stack the steps stay in ownUndo.
    if (tray && tray->undoStack())
        ownUndo.moveInto(*tray->undoStack());
    setMouseTracking(false);
    if (DMMediaWidget* v = viewer()) {
        v->setShowGeometry(true);
        v->setEffectsSuppressed(false);
    }
}

void DMToolWidgetRetouch::undo()
{
    ownUndo.undo();
}

void DMToolWidgetRetouch::redo()
{
    ownUndo.redo();
}

int DMToolWidgetRetouch::imageRadius() const
{
    DMMediaWidget* v = viewer();
    if (!v)
        return 1;
    const double shown = v->placement().width;
    // Scales by photo pixels per widget pixel: a radius of 14 on a photo 4000 wide shown 1000 wide
    // gives 56.
    const int e = shown > 0.0 ? int(double(v->mediaWidth()) * radius / shown) : 1;
    return std::max(e, 1);
}

bool DMToolWidgetRetouch::healAt(QPointF at)
{
    DMMediaWidget* v = viewer();
    if (!v || !v->hasMedia())
        return false;
    // The pixel under the point, as the viewer's sampler maps it with the geometry off.
    const DMMediaWidget::Placement p = v->placement();
    if (!(p.width > 0.0) || !(p.height > 0.0))
        return false;
    const double u = (at.x() - p.left) / p.width, w = (at.y() - p.top) / p.height;
    // The negated form also turns away values that are not numbers.
    if (!(u >= 0.0 && u < 1.0 && w >= 0.0 && w < 1.0))
        return false;
    const int W = v->mediaWidth(), H = v->mediaHeight();
    const int x = int(float(W) * float(u)), y = int(float(H) * float(w));
    // Still needed after the test above: a double just below 1 can round to 1.0f and give x == W.
    if (x < 0 || x >= W || y < 0 || y >= H)
        return false;
    const int e = imageRadius();

    // From here each return has to unlock first, except when the lock gave no photo.
    FloatImage* photo = v->lockMediaImage();
    if (!photo)
        return false;
    // The block reaches three radii out, to give the heal surroundings to draw on, and is cut at
    // the photo's borders: x = 10 with e = 56 gives columns 0 to 178.
    const int x0 = std::clamp(x - 3 * e, 0, photo->width - 1), x1 = std::clamp(x + 3 * e, 0, photo->width - 1);
    const int y0 = std::clamp(y - 3 * e, 0, photo->height - 1), y1 = std::clamp(y + 3 * e, 0, photo->height - 1);
    const int rw = x1 - x0 + 1, rh = y1 - y0 + 1;
    if (rw < 1 || rh < 1) {
        v->unlockMediaImage();
        return false;
    }
    // Channels the photo lacks are filled with 65535, so a three-channel photo gets an opaque
    // fourth; only the real ones are written back.
    const int channels = std::min(photo->fPixelWidth, 4);
    IntImage region(rw, rh, IntImage::RGBA, IntImage::Depth16);
    if (!region.hasBuffer()) {
        v->unlockMediaImage();
        return false;
    }
    uint16_t* samples = region.data16();
    for (int r = 0; r < rh; ++r) {
        const float* source = photo->pixelAt(x0, y0 + r);
        uint16_t* row = samples + size_t(r) * size_t(rw) * 4;
        for (int c = 0; c < rw; ++c)
            for (int k = 0; k < 4; ++k)
                row[c * 4 + k] = k < channels ? toSample16(source[c * photo->fPixelWidth + k]) : uint16_t(65535);
    }
    v->unlockMediaImage();

    // The centre is given relative to the block, whose corner moves when it is cut at a border.
    healSpot(region, x - x0, y - y0, float(e));

    // The step copies the block as it still is, under the viewer's media lock of its own.
    ownUndo.push(new UndoCommandChangeImage(photo, v, x0, y0, rw, rh));

    // The lock was let go in between, so the photo is fetched again and must still contain the
    // block.
    photo = v->lockMediaImage();
    if (photo && photo->width >= x0 + rw && photo->height >= y0 + rh) {
        for (int r = 0; r < rh; ++r) {
            float* target = photo->pixelAt(x0, y0 + r);
            const uint16_t* row = samples + size_t(r) * size_t(rw) * 4;
            for (int c = 0; c < rw; ++c)
                for (int k = 0; k < channels; ++k)
                    target[c * photo->fPixelWidth + k] = float(row[c * 4 + k]) * 255.0f / 65535.0f;
        }
    }
    if (photo)
        v->unlockMediaImage();
    v->startRender(false, false);
    return true;
}

void DMToolWidgetRetouch::mousePressEvent(QMouseEvent* event)
{
    // Alt pans the viewer beneath, as does a press beside the photo.
    if ((event->modifiers() & Qt::AltModifier) || !healAt(event->localPos())) {
        pressTaken = false;
        event->ignore();
        return;
    }
    pressTaken = true;
    event->accept();
}

void DMToolWidgetRetouch::mouseMoveEvent(QMouseEvent* event)
{
    event->setAccepted(pressTaken);
    update();
}

void DMToolWidgetRetouch::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // A usual wheel notch of 120 changes the radius by 6, from 14 to 20 or to 8; the next one down
    // would give 2 and stops at 3.
    const int a = event->angleDelta().y();
    if (a != 0) {
        radius += double(a) * 0.05;
        if (radius < 3.0)
            radius = 3.0;
        update();
    }
    event->accept();
}

// The brush goes with the pointer: it is not left behind where the pointer left.
void DMToolWidgetRetouch::leaveEvent(QEvent*)
{
    update();
}

void DMToolWidgetRetouch::paintEvent(QPaintEvent*)
{
    // Asked for at each paint and not stored, so after a leave the repaint finds the pointer
    // outside and draws no circle.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (!rect().contains(cursor))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(55, 133, 205), 1.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(cursor), radius, radius);
}
