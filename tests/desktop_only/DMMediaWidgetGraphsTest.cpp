// The viewer's graph window as the window's user resizes it: the render thread computes
// for the size the GUI thread recorded, and a resize re-renders 300 ms later.

#include <memory>

#include <gtest/gtest.h>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMMediaWidget.h"
#include "tests/support/ViewerSupport.h"

using testsupport::quadrantPhoto;
using testsupport::settleRender;

namespace {

using Graph = DMHistogramWidget::HistogramWidgetGraph;

// A shown 800 x 600 viewer with a 400 x 300 photo, black on the left, white on the right,
// shown whole at zoom 1.
struct Viewer {
    QWidget parent;
    DMMediaWidget* viewer;
    Viewer()
    {
        parent.resize(800, 600);
        viewer = new DMMediaWidget(&parent);
        viewer->resize(800, 600);
        parent.show();
        viewer->setMediaImage(quadrantPhoto(400, 300, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}), nullptr);
        settleRender(*viewer);
    }
    ~Viewer() { viewer->stopRendering(); }
    DMHistogramWindow* window() { return viewer->histogramWindow(); }
    DMHistogramWidget* graph() { return viewer->histogramWindow()->histogramWidget; }
    void pass()
    {
        viewer->startRender(false, false);
        settleRender(*viewer);
    }
};

}  // namespace

TEST(MediaWidgetGraphs, TheRenderThreadComputesForTheSizeTheGuiRecorded)
{
    Viewer v;
    toggleHistogramWindow(v.window(), Graph::LuminanceWaveform);
    v.window()->resize(420, 260);  // a 400 x 240 graph
    v.pass();
    EXPECT_EQ(v.graph()->graphImage().size(), QSize(400, 256));
    v.window()->resize(320, 200);
    v.pass();
    EXPECT_EQ(v.graph()->graphImage().size(), QSize(300, 256));
}

TEST(MediaWidgetGraphs, ResizingTheWindowRestartsTheUpdateTimer)
{
    Viewer v;
    toggleHistogramWindow(v.window(), Graph::ChrominanceChart);
    const int before = v.viewer->renderPassesRun();
    v.window()->resize(360, 240);
    testsupport::runEventsFor(450);  // the 300 ms update timer fires a pass
    settleRender(*v.viewer);
    EXPECT_GT(v.viewer->renderPassesRun(), before);
    EXPECT_EQ(v.graph()->graphImage().size(), QSize(340, 220));
}
