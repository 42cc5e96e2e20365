/*
 * Turns mouse drags on a bar into a resize of the widgets at its sides. A press stores the grab
 * point; each move hands the cursor's distance from it to dragBy, which trims it to the minimum
 * sizes, applies it to widgets and bar alike and emits widgetsAdjusted. The top and bottom groups
 * count only when left and right are both empty.
 */
#include "dunmarrow_std_core/qt/qtWidgetDivider.h"

#include <algorithm>

#include <QMouseEvent>

qtWidgetDivider::qtWidgetDivider(QWidget* parent) : QWidget(parent)
{
    // Lets widgetsAdjusted carry its pointer argument through queued connections.
    qRegisterMetaType<qtWidgetDivider*>("qtWidgetDivider*");
    setCursor(Qt::SplitHCursor);
    resize(thickness, thickness);
}

void qtWidgetDivider::dragBy(int dx, int dy)
{
    if (leftWidgets.count > 0 || rightWidgets.count > 0) {
        // The limits trim dx in turn, so the later one overrides: a right width of 60 with minimum
        // 80 turns dx 0 into -20, then a left width of 50 with minimum 40 raises it to -10.
        for (int32_t i = 0; i < rightWidgets.count; ++i) {
            const int w = rightWidgets.items[i]->width();
            if (w - dx < minimumRightWidth)
                dx = w - minimumRightWidth;
        }
        for (int32_t i = 0; i < leftWidgets.count; ++i) {
            const int w = leftWidgets.items[i]->width();
            if (w + dx < minimumLeftWidth)
                dx = minimumLeftWidth - w;
        }
        // The left minimum wins; no widget is ever sized below nothing.
        for (int32_t i = 0; i < leftWidgets.count; ++i) {
            QWidget* w = leftWidgets.items[i];
            w->resize(std::max(0, w->width() + dx), w->height());
        }
        for (int32_t i = 0; i < rightWidgets.count; ++i) {
            QWidget* w = rightWidgets.items[i];
            w->resize(std::max(0, w->width() - dx), w->height());
            w->move(w->x() + dx, w->y());
        }
        move(x() + dx, y());
        emit widgetsAdjusted(this);
    } else if (topWidgets.count > 0 || bottomWidgets.count > 0) {
        for (int32_t i = 0; i < bottomWidgets.count; ++i) {
            const int h = bottomWidgets.items[i]->height();
            if (h - dy < minimumBottomHeight)
                dy = h - minimumBottomHeight;
        }
        for (int32_t i = 0; i < topWidgets.count; ++i) {
            const int h = topWidgets.items[i]->height();
            if (h + dy < minimumTopHeight)
                dy = minimumTopHeight - h;
        }
        for (int32_t i = 0; i < topWidgets.count; ++i) {
            QWidget* w = topWidgets.items[i];
            w->resize(w->width(), std::max(0, w->height() + dy));
        }
        for (int32_t i = 0; i < bottomWidgets.count; ++i) {
            QWidget* w = bottomWidgets.items[i];
            w->resize(w->width(), std::max(0, w->height() - dy));
            w->move(w->x(), w->y() + dy);
        }
        move(x(), y() + dy);
        emit widgetsAdjusted(this);
    }
    update();
}

void qtWidgetDivider::mousePressEvent(QMouseEvent* event)
{
    pressPosition_ = event->pos();
}

void qtWidgetDivider::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // Positions are relative to the bar, which dragBy moves, so this is only the distance still to
    // go; pressPosition_ must stay unchanged during a drag.
    const QPoint d = event->pos() - pressPosition_;
    dragBy(d.x(), d.y());
}
