// qtWidgetDivider: a thin draggable bar between two groups of widgets; dragging it
// grows the widgets on one side and shrinks those on the other, each kept at or above
// its minimum.
#pragma once

#include <QMetaType>
#include <QPoint>
#include <QWidget>

#include "dunmarrow_std_core/data/GrowArray.h"

class qtWidgetDivider : public QWidget {
    Q_OBJECT
public:
    explicit qtWidgetDivider(QWidget* parent = nullptr);

    // A vertical bar moves by dx between the left and right widgets; a horizontal one by
    // dy between the top and bottom widgets; with no widgets it stays put.
    void dragBy(int dx, int dy);

    int thickness = 6;
    GrowArray<QWidget*> leftWidgets;    // not owned
    GrowArray<QWidget*> rightWidgets;
    GrowArray<QWidget*> topWidgets;
    GrowArray<QWidget*> bottomWidgets;
    int minimumLeftWidth = 0;
    int minimumRightWidth = 0;
    int minimumTopHeight = 0;
    int minimumBottomHeight = 0;

signals:
    void widgetsAdjusted(qtWidgetDivider* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressPosition_;
};

Q_DECLARE_METATYPE(qtWidgetDivider*)
