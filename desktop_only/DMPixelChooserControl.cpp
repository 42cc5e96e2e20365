// The overlay of a Pixel parameter. Points are read from the value at every paint and
// event, so a change made elsewhere (undo, a loaded filter file) shows at once; a value
// from a damaged file (NaN, far outside the image, fewer points than the overlay was
// built for) is drawn clamped and no index outside the value's list is ever used.

#include "desktop_only/DMPixelChooserControl.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "desktop_only/DMMediaWidget.h"
#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"

namespace {

constexpr int kFractionStyle = 14;
constexpr float kCrossHalfLength = 10.0f;

// A coordinate as a fraction of the image's side, held to what can be drawn: within the
// image, or within one image size around it when points may lie outside. NaN is the centre.
float shownFraction(float fraction, bool outside)
{
    if (std::isnan(fraction))
        return 0.5f;
    return outside ? std::clamp(fraction, -1.0f, 2.0f) : std::clamp(fraction, 0.0f, 1.0f);
}

int rounded(double v)
{
    return int(v + 0.5);
}

}  // namespace

DMPixelChooserControl::DMPixelChooserControl(ModParameter* parameter, DMMediaWidget* viewer, QWidget* parent)
    : DMFullScreenControl(parent), parameter(parameter), viewer(viewer)
{
    if (const ImageModVariableDataPixel* value = pixelValue()) {
        pointCount = value->points.count;
        handleMode = value->trackHover;
        outsideAllowed = value->allowOutside;
    }
    setMouseTracking(handleMode);
}

ImageModVariableDataPixel* DMPixelChooserControl::pixelValue() const
{
    return parameter ? parameter->asPixel() : nullptr;
}

bool DMPixelChooserControl::hasHint(const char* hint) const
{
    return parameter && parameter->hasHint(hint);
}

bool DMPixelChooserControl::fractions() const
{
    return parameter && parameter->controlStyle == kFractionStyle;
}

void DMPixelChooserControl::syncFromParameter()
{
    update();
}

QPoint DMPixelChooserControl::screenPosition(int index)
{
    const ImageModVariableDataPixel* value = pixelValue();
    if (!value || index < 0 || index >= value->points.count || !viewer)
        return QPoint(0, 0);
    const ImageModVariableDataPixel::Point point = value->points.items[index];
    const QSize media = viewer->mediaSize();
    const float width = float(media.width()), height = float(media.height());
    float x = 0.0f, y = 0.0f;
    if (fractions()) {
        x = shownFraction(point.x, outsideAllowed) * width;
        y = shownFraction(point.y, outsideAllowed) * height;
    } else if (point.x == -1.0f && point.y == -1.0f) {
        // Not placed yet: shown at the centre of the picture.
        const DMMediaWidget::Placement p = viewer->placement();
        return QPoint(rounded(p.left + p.width / 2.0), rounded(p.top + p.height / 2.0));
    } else if (width > 0.0f && height > 0.0f) {
        x = shownFraction(point.x / width, outsideAllowed) * width;
        y = shownFraction(point.y / height, outsideAllowed) * height;
    }
    float wx = 0.0f, wy = 0.0f;
    viewer->imageToWidget(x, y, &wx, &wy, true);
    return QPoint(rounded(wx), rounded(wy));
}

bool DMPixelChooserControl::placePoint(int index, QPointF widgetPoint)
{
    ImageModVariableDataPixel* value = pixelValue();
    if (!value || index < 0 || index >= value->points.count || !viewer || !viewer->hasMedia())
        return false;
    float x = 0.0f, y = 0.0f;
    const bool inside = viewer->widgetToImage(float(widgetPoint.x()), float(widgetPoint.y()), &x, &y, true, false);
    if (!inside && !outsideAllowed)
        return false;
    if (fractions()) {
        const QSize media = viewer->mediaSize();
        if (media.width() <= 0 || media.height() <= 0)
            return false;
        x /= float(media.width());
        y /= float(media.height());
    }
    value->points.items[index] = {x, y};
    update();
    emit didAdjust(this);
    return true;
}

GrowArray<int> DMPixelChooserControl::pointsUnder(QPointF cursor)
{
    GrowArray<int> found;
    const ImageModVariableDataPixel* value = pixelValue();
    if (!value || !handleMode)
        return found;
    const int n = value->points.count;
    GrowArray<QPointF> at;
    for (int i = 0; i < n; ++i)
        at.push(QPointF(screenPosition(i)));
    // The last point within reach wins.
    for (int i = 0; i < n; ++i)
        if (std::hypot(at[i].x() - cursor.x(), at[i].y() - cursor.y()) <= double(handleRadius)) {
            found.clear();
            found.push(i);
        }
    if (found.count == 0 && n >= 2 && hasHint("allowlineselection"))
        for (int j = 0; j < n; ++j)
            if (distanceToSegment(cursor, at[j], at[(j + 1) % n]) <= double(handleRadius)) {
                found.push(j);
                found.push((j + 1) % n);
                break;
            }
    if (found.count == 0 && n > 2) {
        QPolygonF polygon;
        for (int i = 0; i < n; ++i)
            polygon << at[i];
        if (polygon.containsPoint(cursor, Qt::OddEvenFill))
            for (int i = 0; i < n; ++i)
                found.push(i);
    }
    return found;
}

void DMPixelChooserControl::showEvent(QShowEvent* event)
{
    DMFullScreenControl::showEvent(event);
    update();
}

void DMPixelChooserControl::mousePressEvent(QMouseEvent* event)
{
    moved = false;
    pressPosition = event->pos();
    announced = handleMode && active.count > 0;
    if (announced)
        emit aboutToAdjust(this);
    if (active.count >= 2)
        lastDrag = QPointF(pressPosition);
    // The viewer still gets the press, so a drag away from every handle pans it.
    event->ignore();
}

void DMPixelChooserControl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton) {
        if (event->pos() != pressPosition)
            moved = true;
        if (active.count == 0) {
            event->ignore();
            return;
        }
        if (active.count == 1) {
            placePoint(active[0], event->localPos());
        } else {
            const QPoint delta = event->pos() - lastDrag.toPoint();
            // Every target first: placing a point changes what later positions read.
            GrowArray<QPoint> targets;
            for (int32_t i = 0; i < active.count; ++i)
                targets.push(screenPosition(active[i]) + delta);
            for (int32_t i = 0; i < active.count; ++i)
                placePoint(active[i], QPointF(targets[i]));
            lastDrag = event->localPos();
        }
        // A dragged handle moves the point, not the picture under it.
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        const GrowArray<int> before = active;
        active = pointsUnder(event->localPos());
        if (!std::equal(before.items, before.items + before.count, active.items, active.items + active.count))
            update();
    }
    event->ignore();
}

void DMPixelChooserControl::mouseReleaseEvent(QMouseEvent* event)
{
    const ImageModVariableDataPixel* value = pixelValue();
    if (event->button() == Qt::LeftButton && !moved && value && value->points.count == 1 && viewer) {
        const bool inside = viewer->widgetToImage(float(event->localPos().x()), float(event->localPos().y()),
                                                  nullptr, nullptr, true, false);
        if (inside || outsideAllowed) {
            // A click on the handle itself already announced the change at its press:
            // announcing it again would leave an undo step that changes nothing.
            if (!announced)
                emit aboutToAdjust(this);
            placePoint(0, event->localPos());
        }
    }
    announced = false;
    if (active.count > 0) {
        active.clear();
        update();
    }
    event->ignore();
}

void DMPixelChooserControl::paintEvent(QPaintEvent*)
{
    const ImageModVariableDataPixel* value = pixelValue();
    if (!viewer || !viewer->hasMedia() || !value)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int n = value->points.count;
    GrowArray<QPointF> at;
    for (int i = 0; i < n; ++i)
        at.push(QPointF(screenPosition(i)));

    if (hasHint("drawpointswithline") && n >= 2) {
        const int sides = n == 2 ? 1 : n;
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % n;
            const bool lit = active.indexOf(i) >= 0 && active.indexOf(j) >= 0;
            painter.setPen(QPen(lit ? accentOrange() : accentBlue(), 1.0, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(at[i], at[j]);
        }
    }
    if (hasHint("drawpointsradiusTool") && n == 2) {
        painter.setPen(QPen(accentBlue(), 1.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at[0], at[1]);
    }
    const bool allActive = n > 0 && active.count == n;
    for (int i = 0; i < n; ++i) {
        if (handleMode) {
            const bool lit = (active.count == 1 && active[0] == i) || allActive;
            painter.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
            painter.setBrush(lit ? accentOrange() : accentBlue());
            const double r = double(handleRadius - 1);
            painter.drawEllipse(at[i], r, r);
        } else {
            const QPointF h(kCrossHalfLength, 0.0), v(0.0, kCrossHalfLength);
            painter.setPen(QPen(QColor(255, 255, 255, 200), 2.0));
            painter.drawLine(at[i] - h, at[i] + h);
            painter.drawLine(at[i] - v, at[i] + v);
            painter.setPen(QPen(accentBlue(), 1.0));
            painter.drawLine(at[i] - h, at[i] + h);
            painter.drawLine(at[i] - v, at[i] + v);
        }
    }
}
