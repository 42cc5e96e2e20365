/*
 * Builds the floating window around a single graph widget and switches it between hidden and
 * showing a chosen graph.
 */
#include "desktop_only/DMHistogramWindow.h"

#include "desktop_only/DMPushButton.h"

DMHistogramWindow::DMHistogramWindow(QWidget* parent) : DMSubWindow(parent, GrowString())
{
    histogramWidget = new DMHistogramWidget(this);
    contentWidget = histogramWidget;
    // The content overlaps the close button's corner; the button stays on top.
    closeButton->raise();
    layoutContents();
}

void toggleHistogramWindow(DMHistogramWindow* window, DMHistogramWidget::HistogramWidgetGraph graph)
{
    if (!window)
        return;
    DMHistogramWidget* widget = window->histogramWidget;
    if (!window->isHidden() && widget->graph() == graph) {
        window->hide();
        return;
    }
    // Set before show, so a hidden window never appears with the old graph's data.
    widget->setGraph(graph);
    window->show();
    window->raise();
}
