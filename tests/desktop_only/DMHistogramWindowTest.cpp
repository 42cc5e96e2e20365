// The graph window: its widget fills it, and the View menu's graph commands show, switch
// and hide it.

#include <initializer_list>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMPushButton.h"

namespace {

using Graph = DMHistogramWidget::HistogramWidgetGraph;

// Runs lists of graph commands against a newly built, hidden window, then checks two results
// apart: whether the window shows, and which graph its widget holds. Hiding must leave the graph
// as it was, so both are compared. The tests after it work on single windows: resizes, the child
// found under a point, and a close followed by a new command. Each test builds its own viewer and
// window, so no state passes between them.
struct ToggleCase {
    const char* name;
    std::vector<Graph> commands;
    bool shown;
    Graph graph;  // the widget's graph afterwards
};

std::ostream& operator<<(std::ostream& os, const ToggleCase& c)
{
    return os << c.name;
}

class HistogramToggleTest : public testing::TestWithParam<ToggleCase> {};

TEST_P(HistogramToggleTest, CommandsShowSwitchAndHide)
{
    QWidget viewer;
    viewer.resize(800, 600);
    DMHistogramWindow window(&viewer);
    // Starts from hidden whatever the constructor left, so the first command has to do the
    // showing.
    window.hide();
    for (Graph g : GetParam().commands)
        toggleHistogramWindow(&window, g);
    // The viewer is not shown here, so isVisible() would be false in both outcomes; isHidden()
    // reports the window's own flag.
    EXPECT_EQ(!window.isHidden(), GetParam().shown);
    EXPECT_EQ(window.histogramWidget->graph(), GetParam().graph);
}

const ToggleCase kToggleCases[] = {
    {"FirstCommandShows", {Graph::RGBWaveform}, true, Graph::RGBWaveform},
    {"SameGraphTwiceHides", {Graph::RGBWaveform, Graph::RGBWaveform}, false, Graph::RGBWaveform},
    {"AnotherGraphSwitchesAndKeepsItShown", {Graph::RGBWaveform, Graph::RGBHistogram}, true, Graph::RGBHistogram},
    {"HiddenThenAnotherGraphShowsIt",
     {Graph::RGBWaveform, Graph::RGBWaveform, Graph::ChrominanceChart},
     true,
     Graph::ChrominanceChart},
    {"HiddenThenTheSameGraphShowsItAgain",
     {Graph::LuminanceHistogram, Graph::LuminanceHistogram, Graph::LuminanceHistogram},
     true,
     Graph::LuminanceHistogram},
};

INSTANTIATE_TEST_SUITE_P(Commands, HistogramToggleTest, testing::ValuesIn(kToggleCases),
                         testing::PrintToStringParamName());

}  // namespace

TEST(HistogramWindow, WidgetFillsTheUntitledWindow)
{
    QWidget viewer;
    viewer.resize(800, 600);
    DMHistogramWindow window(&viewer);
    EXPECT_EQ(window.titleLabel, nullptr);
    viewer.show();  // a hidden window gets its resize when shown
    window.resize(300, 200);
    // A margin of 10 on each side: 300 - 20 = 280 wide, 200 - 20 = 180 high.
    EXPECT_EQ(window.histogramWidget->geometry(), QRect(10, 10, 280, 180));
    window.resize(420, 260);
    EXPECT_EQ(window.histogramWidget->geometry(), QRect(10, 10, 400, 240));
}

TEST(HistogramWindow, CloseButtonStaysAboveTheGraph)
{
    QWidget viewer;
    DMHistogramWindow window(&viewer);
    // The button (5..22) overlaps the graph's corner (from 10): a press there closes.
    EXPECT_EQ(window.childAt(QPoint(15, 15)), static_cast<QWidget*>(window.closeButton));
}

TEST(HistogramWindow, ClosedWindowIsShownAgainByAnyGraph)
{
    QWidget viewer;
    DMHistogramWindow window(&viewer);
    toggleHistogramWindow(&window, Graph::LuminanceWaveform);
    window.closeButtonPressed();
    ASSERT_TRUE(window.isHidden());
    // The same graph again would hide a window that is still shown; after a close it has to show
    // it.
    toggleHistogramWindow(&window, Graph::LuminanceWaveform);
    EXPECT_FALSE(window.isHidden());
}
