/*
 * Edits a curve in place and draws it. Mouse moves set hoveredPoint_, and presses, wheel steps and
 * the delete keys act on that index. Handlers that change points call curve.update() and then
 * announceChange, which emits the signals and asks for a repaint. The plot size, strip and handle
 * position are derived from the widget size and hueScroll_, so the handlers call computeGeometry
 * before using them. hueScroll_ and curve.hueOffset hold the same setting in two scales and must
 * change together.
 */
#include "desktop_only/ToneCurveWidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "desktop_only/DMWheelGesture.h"
#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/data/Globals.h"

std::vector<Curve> ToneCurveWidget::copiedCurves;

namespace {

float clampTo(float v, float lo, float hi)
{
    // Only NaN differs from itself. Without this test the min and max below would turn NaN into hi
    // instead of lo.
    if (v != v)
        return lo;
    return std::max(lo, std::min(hi, v));
}

int component(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}

// A pixel coordinate from a float without an undefined conversion.
int pixelFrom(float v)
{
    // The negated comparison is also true for NaN, which goes to 0. Other values are held within a
    // million either way, because converting a float outside the int range is undefined.
    if (!(v > -1e6f))
        return v != v ? 0 : -1000000;
    return v > 1e6f ? 1000000 : int(v);
}

}  // namespace

ToneCurveWidget::ToneCurveWidget(QWidget* parent, int kind)
    : QWidget(parent),
      kind_(kind),
      wheel_(new DMWheelGesture(this, [this](bool starts, QPoint delta) { return wheelStep(starts, delta); }))
{
    const float scale = uiScale();
    // Pen widths are truncated to whole pixels: at scale 1.5 the curve gets 1, its shadow 4 (from
    // 4.5) and the guide 2 (from 2.25).
    curvePen_ = QPen(QColor(255, 255, 255, 255), int(scale));
    curvePen_.setCosmetic(true);
    shadowPen_ = QPen(QColor(0, 0, 0, 50), int(3 * scale));
    shadowPen_.setCosmetic(true);
    pointPen_ = QPen(QColor(86, 158, 230, 255), int(scale));
    hoveredPointPen_ = QPen(QColor(255, 0, 0, 255), int(scale));
    gridPen_ = QPen(QColor(127, 127, 127, 130), int(scale));
    guidePen_ = QPen(QColor(200, 200, 200, 255), int(1.5f * scale));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    handlePicture_ = QPixmap(QStringLiteral(":/img/hue_handle.png"));
    // At scale 1 the picture is really shrunk to half; at other scales it keeps its pixels and
    // carries the scale as its pixel ratio. The division below then gives the size in widget
    // units: a 40-pixel picture is 20 wide at scale 1 and also at scale 2.
    if (scale != 1.0f)
        handlePicture_.setDevicePixelRatio(scale);
    else
        handlePicture_ = handlePicture_.scaled(handlePicture_.width() / 2, handlePicture_.height() / 2,
                                               Qt::KeepAspectRatio, Qt::SmoothTransformation);
    handleArea_ = QRect(0, 0, std::lround(handlePicture_.width() / scale), std::lround(handlePicture_.height() / scale));

    // For these kinds the neutral curve is flat at half height and 12 pixels are reserved for the
    // strip; otherwise it is the diagonal, where y equals x.
    if (kind_ >= 1 && kind_ <= 3) {
        guidePoints.push(CurvePoint(0.0f, 0.5f));
        guidePoints.push(CurvePoint(1.0f, 0.5f));
        stripHeight_ = 12.0f;
    } else {
        guidePoints.push(CurvePoint(0.0f, 0.0f));
        guidePoints.push(CurvePoint(1.0f, 1.0f));
    }
    computeGeometry();
}

ToneCurveWidget::~ToneCurveWidget() = default;

void ToneCurveWidget::setCurve(const Curve& c)
{
    curve = c;
    // A curve from a file may hold NaN or unordered points: edit (and hand back) the
    // ordered curve they were meant to be.
    bool repaired = false;
    for (int i = 0; i < curve.pointCount(); ++i) {
        CurvePoint* p = curve.pointAt(i);
        if (p->x != p->x || p->y != p->y) {
            p->x = p->x != p->x ? 0.0f : p->x;
            p->y = p->y != p->y ? 0.0f : p->y;
            repaired = true;
        }
    }
    // Sorting has to come after the NaN replacement, since NaN breaks the ordering that the sort
    // relies on. The stable sort keeps points of equal x in their given order, and a null first
    // means an empty curve.
    CurvePoint* first = curve.pointAt(0);
    if (first && !std::is_sorted(first, first + curve.pointCount(),
                                 [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; })) {
        std::stable_sort(first, first + curve.pointCount(),
                         [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
        repaired = true;
    }
    if (repaired)
        curve.update();
    resetCurve_ = curve;
    // Offsets 0, 180 and 360 become scroll 1, 0 and -1; 270 becomes -0.5. An offset outside 0 to
    // 360 limits the scroll only, and the curve keeps its own value.
    hueScroll_ = clampTo((180.0f - curve.hueOffset) / 180.0f, -1.0f, 1.0f);
    hoveredPoint_ = -1;
    draggedPoint_ = -1;
}

void ToneCurveWidget::setPresetCurves(const std::vector<Curve>& curves, const std::vector<DMString>& names)
{
    presetCurves_ = curves;
    presetNames_ = names;
}

void ToneCurveWidget::computeGeometry()
{
    // A 220 x 220 widget with 10-pixel margins has a 200 x 200 plot, or 200 x 188 with the strip.
    // The strip then starts at y 199 and is 201 wide, one column for each end of the plot and all
    // between.
    plotWidth_ = float(width()) - 2.0f * margin_;
    plotHeight_ = float(height()) - 2.0f * margin_ - stripHeight_;
    if (stripHeight_ > 0.0f) {
        const int plotBottom = int(margin_) + int(plotHeight_) - 1;
        stripArea_ = QRect(int(margin_), plotBottom + 2, std::max(0, int(plotWidth_ + 1.0f)), int(stripHeight_));
    }
    if (kind_ == 3) {
        // Scroll -1 to 1 moves the handle half a plot width to either side of the strip's centre:
        // with a 200-wide plot, 0.5 puts it at x 110 + 50 = 160.
        const QPoint centre(int(stripArea_.center().x() + plotWidth_ / 2.0f * hueScroll_), stripArea_.center().y());
        handleArea_.moveCenter(centre);
    }
}

void ToneCurveWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    computeGeometry();
}

QPointF ToneCurveWidget::curvePointAt(QPointF at) const
{
    // A plot of zero size divides by 1 instead. The y axis is flipped, so v grows upwards: in a
    // 200 x 200 plot the position (60, 60) gives u = 50 / 200 = 0.25 and v = 150 / 200 = 0.75.
    const float pw = plotWidth_ != 0.0f ? plotWidth_ : 1.0f;
    const float ph = plotHeight_ != 0.0f ? plotHeight_ : 1.0f;
    return QPointF((float(at.x()) - margin_) / pw, (plotHeight_ - float(at.y()) + margin_) / ph);
}

QPoint ToneCurveWidget::widgetPointOf(float u, float v) const
{
    return QPoint(pixelFrom(u * plotWidth_ + margin_ + 0.5f), pixelFrom(plotHeight_ - v * plotHeight_ + margin_ + 0.5f));
}

void ToneCurveWidget::announceChange(bool& stepOpen)
{
    // stepOpen belongs to the caller. A drag passes dragStepOpen_, so all its changes form one
    // step, while single actions pass a fresh false. The curve has already changed when
    // editingStarted goes out, so a listener cannot read the earlier state from it.
    if (!stepOpen) {
        emit editingStarted(this);
        stepOpen = true;
    }
    update();
    emit curveChanged(this);
}

void ToneCurveWidget::keepOrdered(int index)
{
    CurvePoint* p = curve.pointAt(index);
    if (!p)
        return;
    // Points may meet but not pass each other: between neighbours at 0.2 and 0.6, a point moved to
    // 0.7 stops at 0.6. An end point has just one neighbour to respect.
    if (const CurvePoint* previous = curve.pointAt(index - 1))
        p->x = std::max(p->x, previous->x);
    if (const CurvePoint* next = curve.pointAt(index + 1))
        p->x = std::min(p->x, next->x);
}

void ToneCurveWidget::mouseMoveEvent(QMouseEvent* event)
{
    computeGeometry();
    lastMousePosition_ = event->pos();
    const QPointF uv = curvePointAt(event->pos());
    const int last = curve.pointCount() - 1;
    if (draggedPoint_ >= 0 && draggedPoint_ <= last) {
        float x = float(uv.x()) + grabOffsetX_;
        float y = float(uv.y()) + grabOffsetY_;
        const bool inner = draggedPoint_ != 0 && draggedPoint_ != last;
        // Pulling an inner point more than 0.3 outside the square deletes it, which is 60 pixels
        // on a 200-pixel plot. The negated tests also catch NaN. The drag ends here, and further
        // moves only update the hover.
        if (inner && (!(x >= -0.3f && x <= 1.3f) || !(y >= -0.3f && y <= 1.3f))) {
            curve.removePoint(draggedPoint_);
            curve.update();
            draggedPoint_ = -1;
            hoveredPoint_ = -1;
            announceChange(dragStepOpen_);
            return;
        }
        if (!inner)
            x = clampTo(x, 0.0f, 1.0f);
        y = clampTo(y, 0.0f, 1.0f);
        x = clampTo(x, -1e6f, 1e6f);
        CurvePoint* p = curve.pointAt(draggedPoint_);
        p->x = x;
        p->y = y;
        keepOrdered(draggedPoint_);
        // The hue axis is a circle, so its two ends are the same hue and must have the same y.
        // Their x is pinned after keepOrdered so that the curve keeps spanning 0 to 1.
        if (kind_ == 3 && last > 0) {
            if (draggedPoint_ == 0) {
                curve.pointAt(0)->x = 0.0f;
                curve.pointAt(last)->y = p->y;
            } else if (draggedPoint_ == last) {
                curve.pointAt(last)->x = 1.0f;
                curve.pointAt(0)->y = p->y;
            }
        }
        curve.update();
        announceChange(dragStepOpen_);
        return;
    }
    if (draggingHandle_) {
        const float half = plotWidth_ / 2.0f;
        // The inverse of the handle placement in computeGeometry: x 160 on a 200-wide plot gives
        // (160 - 10 - 100) / 100 = 0.5, hence an offset of 90.
        hueScroll_ = half > 0.0f ? clampTo((float(event->pos().x()) - margin_ - half) / half, -1.0f, 1.0f) : 0.0f;
        curve.hueOffset = 180.0f - 180.0f * hueScroll_;
        computeGeometry();
        announceChange(dragStepOpen_);
        return;
    }
    int nearest = -1;
    float best = 0.0f;
    for (int i = 0; i <= last; ++i) {
        const CurvePoint q = curve.point(i);
        const float dx = q.x - float(uv.x()), dy = q.y - float(uv.y());
        const float d = std::sqrt(dx * dx + dy * dy);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    // Distance is measured in curve units, so the 0.05 reach is 10 pixels on a 200-pixel plot.
    // With points at equal distance the first one wins.
    if (nearest >= 0 && !(best <= 0.05f))
        nearest = -1;
    if (nearest != hoveredPoint_) {
        hoveredPoint_ = nearest;
        update();
    }
}

void ToneCurveWidget::mousePressEvent(QMouseEvent* event)
{
    computeGeometry();
    if (event->button() == Qt::RightButton) {
        // popup() returns at once, so the menu must outlive this call and is freed only at the
        // next right press. A pointer from contextMenu() is invalid after that.
        delete menu_;
        menu_ = new QMenu(this);
        QAction* copy = menu_->addAction(QStringLiteral("Copy Curve"));
        QAction* paste = menu_->addAction(QStringLiteral("Paste Curve"));
        QAction* reset = menu_->addAction(QStringLiteral("Reset"));
        paste->setEnabled(!copiedCurves.empty());
        connect(copy, &QAction::triggered, this, &ToneCurveWidget::copyCurve);
        connect(paste, &QAction::triggered, this, &ToneCurveWidget::pasteCurve);
        connect(reset, &QAction::triggered, this, &ToneCurveWidget::resetCurve);
        // Curves and names are paired by index, so lists of different length show no presets. The
        // action keeps the index, not the curve, and choosePreset checks it against the list as it
        // is when chosen.
        if (!presetCurves_.empty() && presetCurves_.size() == presetNames_.size()) {
            menu_->addSeparator();
            for (size_t i = 0; i < presetCurves_.size(); ++i) {
                QAction* preset = menu_->addAction(QString::fromUtf8(presetNames_[i].c_str()));
                connect(preset, &QAction::triggered, this, [this, i] { choosePreset(int(i)); });
            }
        }
        menu_->popup(QCursor::pos());
        draggingHandle_ = false;
        event->accept();
        return;
    }
    lastMousePosition_ = event->pos();
    // A press on a point or the handle emits nothing; the step opens with the first real change.
    dragStepOpen_ = false;
    draggedPoint_ = hoveredPoint_;
    const QPointF uv = curvePointAt(event->pos());
    if (draggedPoint_ >= 0 && draggedPoint_ < curve.pointCount()) {
        const CurvePoint p = curve.point(draggedPoint_);
        // The gap between pointer and point is added back on each move, so the point does not jump
        // to the pointer when grabbed.
        grabOffsetX_ = p.x - float(uv.x());
        grabOffsetY_ = p.y - float(uv.y());
        return;
    }
    draggedPoint_ = -1;
    if (kind_ == 3 && handleArea_.contains(event->pos())) {
        draggingHandle_ = true;
        return;
    }
    if (hoveredPoint_ < 0 && curve.pointCount() >= 2) {
        // The new point goes before the first point right of the pointer: with points at x 0, 0.5
        // and 1 and the pointer at 0.7, index is 2.
        int index = 1;
        for (int i = 1; i < curve.pointCount(); ++i)
            if (curve.point(i).x > float(uv.x())) {
                index = i;
                break;
            }
        curve.insertMidpoint(index);
        curve.update();
        draggedPoint_ = index;
        hoveredPoint_ = index;
        // The point's place is read back from the curve, and the grab offset covers its gap to the
        // pointer. As announceChange opens the drag step here, inserting and then dragging count
        // as one step.
        const CurvePoint p = curve.point(index);
        grabOffsetX_ = p.x - float(uv.x());
        grabOffsetY_ = p.y - float(uv.y());
        announceChange(dragStepOpen_);
    }
}

void ToneCurveWidget::mouseReleaseEvent(QMouseEvent* event)
{
    lastMousePosition_ = event->pos();
    draggingHandle_ = false;
    draggedPoint_ = -1;
    dragStepOpen_ = false;
}

void ToneCurveWidget::enterEvent(QEvent*)
{
    // The grid and the hue handle are drawn only while the pointer is inside, hence the repaint on
    // entering and leaving.
    mouseInside_ = true;
    update();
}

void ToneCurveWidget::leaveEvent(QEvent*)
{
    mouseInside_ = false;
    update();
}

void ToneCurveWidget::keyPressEvent(QKeyEvent* event)
{
    const bool deleting = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (!deleting || hoveredPoint_ < 0 || hoveredPoint_ >= curve.pointCount()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The end points cannot be deleted, but the key is still accepted below so that it does not
    // travel on to the parent.
    if (hoveredPoint_ != 0 && hoveredPoint_ != curve.pointCount() - 1) {
        curve.removePoint(hoveredPoint_);
        curve.update();
        draggedPoint_ = -1;
        hoveredPoint_ = -1;
        bool stepOpen = false;
        announceChange(stepOpen);
    }
    event->accept();
}

void ToneCurveWidget::wheelEvent(QWheelEvent* event)
{
    wheel_->addWheelEvent(event);
    event->accept();
}

bool ToneCurveWidget::wheelStep(bool startsGesture, QPoint delta)
{
    computeGeometry();
    // Movement grows with the smaller side of the widget: at 220 pixels a delta of 120 moves a
    // point by 120 x 0.00022 = 0.0264.
    const float k = float(std::min(width(), height())) * 0.000001f;
    const float horizontal = float(delta.x());
    const float vertical = float(delta.y());
    // The first step of a gesture emits editingStarted; later ones count as already open and emit
    // only curveChanged.
    bool stepOpen = !startsGesture;
    const int last = curve.pointCount() - 1;
    if (hoveredPoint_ >= 0 && hoveredPoint_ <= last) {
        CurvePoint* p = curve.pointAt(hoveredPoint_);
        const CurvePoint before = *p;
        p->x = clampTo(p->x - horizontal * k, 0.0f, 1.0f);
        p->y = clampTo(p->y + vertical * k, 0.0f, 1.0f);
        // Between its neighbours only, so the points stay ordered and the table right.
        keepOrdered(hoveredPoint_);
        if (kind_ == 3 && last > 0) {
            if (hoveredPoint_ == 0)
                curve.pointAt(last)->y = p->y;
            else if (hoveredPoint_ == last)
                curve.pointAt(0)->y = p->y;
        }
        // At a limit or against a neighbour nothing moves, so no signal goes out and the caller
        // gets false.
        if (p->x == before.x && p->y == before.y)
            return false;
        curve.update();
        announceChange(stepOpen);
        return true;
    }
    if (kind_ == 3 && stripArea_.contains(lastMousePosition_)) {
        // The scroll range of -1 to 1 is twice as long as a point's 0 to 1, so the factor 2 gives
        // the same travel across the plot.
        const float next = clampTo(hueScroll_ - 2.0f * horizontal * k, -1.0f, 1.0f);
        if (next == hueScroll_)
            return false;
        hueScroll_ = next;
        curve.hueOffset = 180.0f - 180.0f * hueScroll_;
        computeGeometry();
        announceChange(stepOpen);
        return true;
    }
    return false;
}

void ToneCurveWidget::replaceCurve(const Curve& next)
{
    // cyclic is compared on its own, so a curve that differs only there is still taken over. An
    // identical curve emits nothing.
    const bool cyclicChanged = next.cyclic != curve.cyclic;
    if (next == curve && !cyclicChanged)
        return;
    curve = next;
    hueScroll_ = clampTo((180.0f - curve.hueOffset) / 180.0f, -1.0f, 1.0f);
    // The old indices may not exist in the new curve, so hover and drag are dropped.
    hoveredPoint_ = -1;
    draggedPoint_ = -1;
    computeGeometry();
    bool stepOpen = false;
    announceChange(stepOpen);
}

void ToneCurveWidget::copyCurve()
{
    copiedCurves.clear();
    copiedCurves.push_back(curve);
}

void ToneCurveWidget::pasteCurve()
{
    if (!copiedCurves.empty())
        replaceCurve(copiedCurves.back());
}

void ToneCurveWidget::resetCurve()
{
    replaceCurve(resetCurve_);
}

void ToneCurveWidget::choosePreset(int index)
{
    if (index >= 0 && size_t(index) < presetCurves_.size())
        replaceCurve(presetCurves_[size_t(index)]);
}

void ToneCurveWidget::paintEvent(QPaintEvent*)
{
    computeGeometry();
    const float scale = uiScale();
    // The scale is read again at each paint, so these two pens follow a change made after
    // construction.
    curvePen_.setWidth(int(scale));
    shadowPen_.setWidth(int(3 * scale));
    const float pw = plotWidth_, ph = plotHeight_;
    const int m = int(margin_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);

    if (kind_ >= 1 && kind_ <= 3 && stripArea_.width() > 0 && stripArea_.height() > 0) {
        const int n = stripArea_.width();
        QImage strip(n, stripArea_.height(), QImage::Format_RGB32);
        ColorRGBA c;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / n;
            if (kind_ == 1)
                c.setHSV(0.0f, 0.0f, t);
            else if (kind_ == 2)
                c.setHSV(0.0f, t, 0.7f * t + 0.3f);
            else
                c.setHSV(std::fmod(t * 360.0f + curve.hueOffset, 360.0f), 1.0f, 1.0f);
            const QRgb px = qRgb(component(c.r), component(c.g), component(c.b));
            for (int j = 0; j < strip.height(); ++j)
                reinterpret_cast<QRgb*>(strip.scanLine(j))[i] = px;
        }
        p.drawImage(stripArea_.topLeft(), strip);
    }
    if (mouseInside_) {
        p.setPen(gridPen_);
        p.drawRect(QRect(m, m, std::max(0, int(pw) - 1), std::max(0, int(ph) - 1)));
        for (float f : {0.25f, 0.5f, 0.75f}) {
            const int x = pixelFrom(margin_ + pw * f + 0.5f);
            p.drawLine(x, pixelFrom(margin_ + ph + 0.5f), x, pixelFrom(margin_ + 0.5f));
            const int y = widgetPointOf(0.0f, f).y();
            p.drawLine(pixelFrom(margin_ + 0.5f), y, pixelFrom(margin_ + pw + 0.5f), y);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(guidePen_);
    for (int32_t i = 0; i + 1 < guidePoints.count; ++i)
        p.drawLine(widgetPointOf(guidePoints.items[i].x, guidePoints.items[i].y),
                   widgetPointOf(guidePoints.items[i + 1].x, guidePoints.items[i + 1].y));
    if (kind_ == 3 && mouseInside_)
        p.drawPixmap(handleArea_, handlePicture_);

    // The curve, sampled once per pixel column.
    const GrowArray<float>& table = curve.table;
    // Interpolates linearly between the two nearest table entries. A table that is too short
    // counts as 0 everywhere, and i stops at the last entry but one so that i + 1 stays inside.
    const auto height = [&](float u) {
        if (table.count < Curve::kTableSize)
            return 0.0f;
        if (!(u > 0.0f))
            return table.items[0];
        if (u >= 1.0f)
            return table.items[Curve::kTableSize - 1];
        const float at = u * (Curve::kTableSize - 1);
        const int i = std::min(int(at), Curve::kTableSize - 2);
        const float f = at - float(i);
        return table.items[i] + (table.items[i + 1] - table.items[i]) * f;
    };
    QPolygon line;
    // Both ends are included, so a 200-wide plot gives 201 samples from u 0 to 1. A plot without
    // width gives an empty line.
    for (int n = 0; pw > 0.0f && float(n) <= pw; ++n) {
        const float u = float(n) / pw;
        line << widgetPointOf(u, height(u));
    }
    p.setPen(shadowPen_);
    p.drawPolyline(line);
    p.setPen(curvePen_);
    p.drawPolyline(line);

    for (int i = 0; i < curve.pointCount(); ++i) {
        const CurvePoint q = curve.point(i);
        const QPoint c = widgetPointOf(q.x, q.y);
        // The shadow ring goes first so that the coloured rings lie on top of it; the hovered
        // point is drawn in red.
        p.setPen(shadowPen_);
        p.drawEllipse(QRect(c.x() - 2, c.y() - 2, 4, 4));
        p.setPen(i == hoveredPoint_ ? hoveredPointPen_ : pointPen_);
        p.drawEllipse(QRect(c.x() - 1, c.y() - 1, 2, 2));
        p.drawEllipse(QRect(c.x() - 2, c.y() - 2, 4, 4));
    }
}
