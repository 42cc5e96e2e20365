// The main window's pixel inspector and timelines: the inspector window as built and its
// View command, what a press records (nothing while a tool is active), and each
// document's timeline control with its commands and the in and out times it sets.

#include <memory>

#include <QAction>

#include <gtest/gtest.h>

#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/DMShuttleControl.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"

namespace {

class MainWindowInspectorTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    void run(const char* command)
    {
        const auto found = window->actionsByText.find(command);
        if (found != window->actionsByText.end()) {
            found->second->trigger();
            return;
        }
        QAction bare(QString::fromUtf8(command));
        window->menuTriggered(&bare);
    }

    DMShuttleControl* timeline(int document) const
    {
        return qobject_cast<DMShuttleControl*>(window->documents[document].timeline);
    }

    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowInspectorTest, InspectorStartsHiddenOnTheDocumentArea)
{
    DMPixelInfoWindow* inspector = window->pixelInspector;
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->parentWidget(), window->documentArea);
    EXPECT_TRUE(inspector->isHidden());
    EXPECT_EQ(inspector->height(), 222);
    EXPECT_EQ(inspector->y(), 30);
}

TEST_F(MainWindowInspectorTest, ViewCommandShowsAndHidesTheInspector)
{
    run("Show/Hide Pixel Inspector");
    EXPECT_FALSE(window->pixelInspector->isHidden());
    // Raised over the viewers it floats on.
    const QObjectList& siblings = window->documentArea->children();
    EXPECT_EQ(siblings.last(), window->pixelInspector);
    run("Show/Hide Pixel Inspector");
    EXPECT_TRUE(window->pixelInspector->isHidden());
}

TEST_F(MainWindowInspectorTest, APressWhileAToolIsActiveRecordsNothing)
{
    run("Show/Hide Pixel Inspector");
    window->recentPixels.push({1, 2, window->documents[0].tabId});
    QWidget tool;
    window->activeTool = &tool;
    window->onEmptyClick();
    EXPECT_EQ(window->recentPixels.count, 1);
    window->activeTool = nullptr;
}

TEST_F(MainWindowInspectorTest, RecentPixelsAreNotReReadWhileTheInspectorIsHidden)
{
    window->recentPixels.push({1, 2, 99});  // no such document
    window->displayFinishedUpdating();
    EXPECT_EQ(window->recentPixels.count, 1);
    run("Show/Hide Pixel Inspector");
    window->displayFinishedUpdating();
    EXPECT_EQ(window->recentPixels.count, 0);
}

TEST_F(MainWindowInspectorTest, EachDocumentHasAHiddenTimelineOverTheUnitRange)
{
    window->addDocumentTab();
    for (int i = 0; i < window->documents.count; ++i) {
        DMShuttleControl* control = timeline(i);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), window.get());
        EXPECT_EQ(control->pos(), QPoint(-5000, -5000));
        EXPECT_FLOAT_EQ(control->minimum(), 0.0f);
        EXPECT_FLOAT_EQ(control->maximum(), 1.0f);
        control->setPosition(3.0f, false);
        EXPECT_FLOAT_EQ(control->position(), 1.0f);  // the upper limit holds
    }
    EXPECT_NE(timeline(0), timeline(1));
}

TEST_F(MainWindowInspectorTest, StartAndEndPointCommandsTakeThePosition)
{
    DMShuttleControl* control = timeline(0);
    control->followPosition(0.25f);
    run("Set Video Start Point");
    EXPECT_FLOAT_EQ(control->inPoint(), 0.25f);
    control->followPosition(0.75f);
    run("Set Video End Point");
    EXPECT_FLOAT_EQ(control->outPoint(), 0.75f);
}

TEST_F(MainWindowInspectorTest, MovingTheTimelineSetsTheDocumentsTimes)
{
    DocumentTab& document = window->documents[0];
    DMShuttleControl* control = timeline(0);

    // A photo's length has no count: the times stay 0.
    control->followPosition(0.5f);
    control->setInPointToPosition();
    window->shuttleControlAdjusted(control);
    EXPECT_EQ(document.inPoint.count, 0u);

    // Ten seconds at 1000 per second; the times keep their own scale of 30000.
    document.length.count = 10000;
    document.length.scale = 1000;
    control->setPosition(0.8f, false);
    control->setOutPointToPosition();
    window->shuttleControlAdjusted(control);
    EXPECT_EQ(document.inPoint.count, 150000u);   // 5 s
    EXPECT_EQ(document.outPoint.count, 240000u);  // 8 s
    EXPECT_EQ(document.inPoint.scale, 30000);

    // Points at the ends leave their times alone.
    control->resetPoints();
    window->shuttleControlAdjusted(control);
    EXPECT_EQ(document.inPoint.count, 150000u);
    EXPECT_EQ(document.outPoint.count, 240000u);
}
