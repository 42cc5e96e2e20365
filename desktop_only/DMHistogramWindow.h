// DMHistogramWindow: the viewer's floating graph window, an untitled sub-window whose
// only content is one DMHistogramWidget.
#pragma once

#include "desktop_only/DMHistogramWidget.h"
#include "desktop_only/DMSubWindow.h"

class DMHistogramWindow : public DMSubWindow {
    Q_OBJECT
public:
    explicit DMHistogramWindow(QWidget* parent);

    DMHistogramWidget* histogramWidget;  // child, fills the window
};

// What one of the View menu's five graph commands does to a window: a hidden window, or
// one showing another graph, shows the chosen graph; choosing the shown graph again
// hides the window.
void toggleHistogramWindow(DMHistogramWindow* window, DMHistogramWidget::HistogramWidgetGraph graph);
