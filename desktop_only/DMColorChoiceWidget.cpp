/*
 * Draws colours as a row of swatches and turns clicks on them into a selection of indices.
 * setChoices fills the colours and a valid selection, while layoutSwatches computes the rectangles
 * that both painting and hit testing use. Those rectangles are rebuilt on a resize, so one has to
 * follow new choices before they can be seen or clicked. A click builds the next selection aside
 * and stores it between the two signals.
 */
#include "desktop_only/DMColorChoiceWidget.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "desktop_only/StyleSheets.h"

namespace {

int indexIn(const GrowArray<int>& list, int value)
{
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] == value)
            return i;
    return -1;
}

// A colour component as the painter takes it: truncated, kept within 0..255.
int component(float v)
{
    // NaN fails this test and gives 0, so the conversion to int below sees finite values under
    // 255.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(v);
}

}  // namespace

DMColorChoiceWidget::DMColorChoiceWidget(QWidget* parent) : QLabel(parent)
{
    const GrowString sheet = toolFrameStyleSheet("background: none;");
    applyStyleSheet(this, sheet);
    layoutSwatches();
}

void DMColorChoiceWidget::setChoices(const GrowStringArray& texts, const GrowArray<int>& selected)
{
    colors_.clear();
    for (int32_t i = 0; i < texts.count; ++i) {
        // takeToken consumes the text, so it works on a copy and the caller's list stays whole.
        GrowString rest = texts.items[i];
        const float r = float(rest.takeToken().toFloat());
        const float g = float(rest.takeToken().toFloat());
        const float b = float(rest.takeToken().toFloat());
        colors_.push(ColorRGBA(r, g, b, 255.0f));
    }
    selection.clear();
    for (int32_t i = 0; i < selected.count; ++i)
        if (selected.items[i] >= 0 && selected.items[i] < colors_.count)
            selection.push(selected.items[i]);
    if (selection.count == 0 && colors_.count > 0)
        selection.push(0);
}

int DMColorChoiceWidget::preferredWidth() const
{
    const int n = colors_.count;
    if (n == 0)
        return 50;
    // Three swatches need 3 * 22 + 2 * 5 + 2 * 12 = 100 pixels.
    return std::max(50, n * swatchSize_ + (n - 1) * spacing_ + 2 * margin_);
}

void DMColorChoiceWidget::layoutSwatches()
{
    swatchRects_.clear();
    const int n = colors_.count;
    if (n == 0)
        return;
    const int w = width();
    const int h = height();
    int sh = swatchSize_;
    // At a height of 40 the space above would be 9, less than the margin of 12, so the swatch
    // height drops to 40 - 24 = 16.
    if ((h - swatchSize_) / 2 < margin_)
        sh = h - 2 * margin_;
    float sw = float(swatchSize_);
    if (w < preferredWidth())
        sw = float(w - 2 * margin_ - (n - 1) * spacing_) / float(n);
    // Too narrow or too low a row shows empty swatches rather than inverted ones.
    sw = std::max(0.0f, sw);
    const float side = std::max(0.0f, std::min(sw, float(sh)));
    const int top = int((h - side) / 2);
    // Kept as float so that truncating the pixel positions does not add up along the row.
    float x = float(margin_);
    for (int i = 0; i < n; ++i) {
        swatchRects_.push(QRect(int(x), top, int(sw), int(side)));
        x = x + sw + float(spacing_);
    }
}

void DMColorChoiceWidget::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    int hit = -1;
    for (int32_t i = 0; i < swatchRects_.count && hit < 0; ++i)
        if (swatchRects_.items[i].contains(event->pos()))
            hit = i;
    if (hit < 0)
        return;

    GrowArray<int> next;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // With Shift or Control a click toggles its swatch, but the last selected one stays, so
        // the selection does not become empty.
        next = selection;
        const int at = indexIn(next, hit);
        if (at < 0)
            next.push(hit);
        else if (next.count > 1)
            next.removeAt(at);
    } else {
        next.push(hit);
    }
    // A click that leaves the selection as it was is no change and no undo step.
    if (std::equal(next.items, next.items + next.count, selection.items, selection.items + selection.count))
        return;
    // Sent while selection still holds the old indices, so a receiver can record them first.
    emit editingStarted(this);
    selection = next;
    update();
    emit selectionChanged(this);
}

void DMColorChoiceWidget::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter p(this);
    for (int32_t i = 0; i < swatchRects_.count; ++i) {
        const ColorRGBA& c = colors_.items[i];
        const QRect& r = swatchRects_.items[i];
        p.fillRect(r, QColor(component(c.r), component(c.g), component(c.b), 255));
        if (indexIn(selection, i) >= 0) {
            QPen pen(QColor(255, 255, 255, 255), 2);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
}

void DMColorChoiceWidget::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    layoutSwatches();
}
