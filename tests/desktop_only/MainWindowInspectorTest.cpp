// The main window's graphs, pixel inspector and timelines: the inspector window as built
// and its View command; presses on a photo recorded newest first, re-read after each
// pass and gone with their document (nothing while a tool is active or the inspector is
// hidden); the pointer's pixel; the graph commands; and each document's timeline control
// with its commands, the in and out times it sets and the frame a video would step to.

#include <memory>

#include <QAction>
#include <QCursor>
#include <QHoverEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMHistogramWindow.h"
#include "desktop_only/DMMediaWidget.h"
#include "desktop_only/DMPixelInfoWindow.h"
#include "desktop_only/DMShuttleControl.h"
#include "desktop_only/DMToolWidget.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "tests/support/ViewerSupport.h"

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

TEST_F(MainWindowInspectorTest, AFrameTheVideoSteppedToMovesTheDraggedPointAndThePosition)
{
    DocumentTab& document = window->documents[0];
    DMShuttleControl* control = timeline(0);
    auto* viewer = qobject_cast<DMMediaWidget*>(document.viewer);
    ASSERT_NE(viewer, nullptr);
    control->followPosition(0.5f);
    control->setOutPointToPosition();
    document.outPoint = VideoLoaderSaverTime{150000, 30000};  // 5 s

    // A photo has no length: nothing moves.
    emit viewer->frameNudgedSignal(VideoLoaderSaverTime{60000, 30000});
    EXPECT_FLOAT_EQ(control->position(), 0.5f);
    EXPECT_EQ(document.inPoint.count, 0u);

    // Ten seconds long; the in marker (at 0) is being dragged.
    document.length = VideoLoaderSaverTime{10000, 1000};
    const QPoint inAt = control->inMarker()->geometry().center();
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, inAt);
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, inAt);
    ASSERT_EQ(control->draggedHandle(), 1);

    emit viewer->frameNudgedSignal(VideoLoaderSaverTime{75000, 30000});  // 2.5 s
    EXPECT_FLOAT_EQ(control->position(), 0.25f);
    EXPECT_FLOAT_EQ(control->inPoint(), 0.25f);
    EXPECT_EQ(document.inPoint.count, 75000u);
    EXPECT_EQ(document.outPoint.count, 150000u);

    // Stepping past the out point: the two trade places, the dragged one is now the out.
    emit viewer->frameNudgedSignal(VideoLoaderSaverTime{180000, 30000});  // 6 s
    EXPECT_FLOAT_EQ(control->inPoint(), 0.5f);
    EXPECT_FLOAT_EQ(control->outPoint(), 0.6f);
    EXPECT_EQ(control->draggedHandle(), 2);
    EXPECT_EQ(document.inPoint.count, 150000u);
    EXPECT_EQ(document.outPoint.count, 180000u);
}

// ---- with the documents' viewers ----

namespace {

// A shown window whose current viewer holds a 200 x 200 photo of four flat quadrants.
class MainWindowPixelsTest : public MainWindowInspectorTest {
protected:
    void SetUp() override
    {
        MainWindowInspectorTest::SetUp();
        window->show();
        window->layoutInterface();
        viewer()->setMediaImage(testsupport::quadrantPhoto(200, 200, {200, 0, 0}, {0, 200, 0}, {0, 0, 200},
                                                           {12.05f, 127.5f, 255.0f}),
                                nullptr);
        testsupport::settleRender(*viewer());
    }
    void TearDown() override { window->stopBackgroundWork(); }

    DMMediaWidget* viewer(int index = -1) const
    {
        return qobject_cast<DMMediaWidget*>(window->documents[index < 0 ? window->currentDocument : index].viewer);
    }
    // The centre of a quadrant (0 top-left .. 3 bottom-right) in the viewer.
    QPoint quadrant(int q) const
    {
        const DMMediaWidget::Placement p = viewer()->placement();
        return QPoint(int(p.left + p.width * (q % 2 ? 0.75 : 0.25)), int(p.top + p.height * (q / 2 ? 0.75 : 0.25)));
    }
    // A press there, with the pointer where the press is (the window reads the cursor 2
    // pixels up and left of the pointer's tip).
    void clickAt(QPoint inViewer)
    {
        QCursor::setPos(viewer()->mapToGlobal(inViewer + QPoint(2, 2)));
        QTest::mousePress(viewer(), Qt::LeftButton, Qt::NoModifier, inViewer);
        QTest::mouseRelease(viewer(), Qt::LeftButton, Qt::NoModifier, inViewer);
    }
    const GrowArray<RecentPixelValue>& shownRecent() const
    {
        return window->pixelInspector->pixelInfoWidget->recentPixels();
    }
};

}  // namespace

TEST_F(MainWindowPixelsTest, FourClicksKeepTheLastThreeNewestFirst)
{
    run("Show/Hide Pixel Inspector");
    for (int q = 0; q < 4; ++q)
        clickAt(quadrant(q));
    ASSERT_EQ(window->recentPixels.count, 3);
    ASSERT_EQ(shownRecent().count, 3);
    EXPECT_FLOAT_EQ(shownRecent()[0].blue, 255.0f);  // the bottom-right quadrant, last
    EXPECT_FLOAT_EQ(shownRecent()[1].blue, 200.0f);
    EXPECT_FLOAT_EQ(shownRecent()[2].green, 200.0f);
    EXPECT_EQ(window->recentPixels[0].tabId, window->documents[0].tabId);
    EXPECT_GE(window->recentPixels[0].x, 100);
    EXPECT_EQ(window->pixelInspector->pixelInfoWidget->recentRowLabels[0]->text().toStdString(),
              "12.1, 127.5, 255.0, 255.0");
}

TEST_F(MainWindowPixelsTest, APressWhileTheInspectorIsHiddenRecordsNothing)
{
    clickAt(quadrant(0));
    EXPECT_EQ(window->recentPixels.count, 0);
}

TEST_F(MainWindowPixelsTest, RecentValuesFollowAnAdjustmentOnceThePassEnds)
{
    run("Show/Hide Pixel Inspector");
    clickAt(quadrant(0));
    ASSERT_EQ(shownRecent().count, 1);
    EXPECT_FLOAT_EQ(shownRecent()[0].red, 200.0f);

    testsupport::PaintMod paint({10, 20, 30});
    GrowArray<ImageMod*> mods;
    mods.push(&paint);
    viewer()->setModList(mods, false);
    EXPECT_FLOAT_EQ(shownRecent()[0].red, 200.0f);  // the pass has not ended yet
    testsupport::settleRender(*viewer());
    ASSERT_EQ(shownRecent().count, 1);
    EXPECT_FLOAT_EQ(shownRecent()[0].red, 10.0f);
    EXPECT_FLOAT_EQ(shownRecent()[0].blue, 30.0f);
}

// Through the document's tray, as the user adjusts: the mod reaches the viewer, and taking
// the step back brings the photo's own values back after the next pass.
TEST_F(MainWindowPixelsTest, RecentValuesFollowTheTrayAndItsUndo)
{
    run("Show/Hide Pixel Inspector");
    clickAt(quadrant(1));
    ASSERT_EQ(shownRecent().count, 1);
    EXPECT_FLOAT_EQ(shownRecent()[0].green, 200.0f);

    testsupport::PaintMod paint({40, 50, 60});
    window->applyModToTray(&paint, true, false, false);
    testsupport::settleRender(*viewer());
    ASSERT_EQ(shownRecent().count, 1);
    EXPECT_FLOAT_EQ(shownRecent()[0].red, 40.0f);
    EXPECT_FLOAT_EQ(shownRecent()[0].green, 50.0f);

    run("Undo");
    testsupport::settleRender(*viewer());
    ASSERT_EQ(shownRecent().count, 1);
    EXPECT_FLOAT_EQ(shownRecent()[0].red, 0.0f);
    EXPECT_FLOAT_EQ(shownRecent()[0].green, 200.0f);
}

// An active tool gets the list before the viewer takes its clones, and after.
TEST_F(MainWindowPixelsTest, AnActiveToolSeesTheModsOnTheirWayToTheViewer)
{
    struct ToolSpy : DMToolWidget {
        bool disable = true;
        int prepared = -1, restored = -1;
        void prepareDisplayMods(GrowArray<ImageMod*> mods) override
        {
            prepared = mods.count;
            for (int32_t i = 0; i < mods.count; ++i)
                mods[i]->enabled = !disable;
        }
        void restoreDisplayMods(GrowArray<ImageMod*> mods) override
        {
            restored = mods.count;
            for (int32_t i = 0; i < mods.count; ++i)
                mods[i]->enabled = true;
        }
    } tool;
    run("Show/Hide Pixel Inspector");
    clickAt(quadrant(1));
    testsupport::PaintMod paint({40, 50, 60});
    window->activeTool = &tool;
    window->applyModToTray(&paint, true, false, false);
    testsupport::settleRender(*viewer());
    window->activeTool = nullptr;
    EXPECT_GE(tool.prepared, 1);
    EXPECT_EQ(tool.restored, tool.prepared);
    // The viewer cloned the mods while the tool had them off; the tray's are on again.
    EXPECT_FLOAT_EQ(shownRecent()[0].green, 200.0f);
    EXPECT_TRUE(window->currentTray()->trayModAt(0)->enabled);
}

TEST_F(MainWindowPixelsTest, ARecordGoesWithItsDocument)
{
    run("Show/Hide Pixel Inspector");
    clickAt(quadrant(1));
    ASSERT_EQ(window->recentPixels.count, 1);
    // Another document becomes current: the first one's viewer is hidden.
    window->addDocumentTab();
    window->displayFinishedUpdating();
    EXPECT_EQ(window->recentPixels.count, 0);
    EXPECT_EQ(shownRecent().count, 0);
    EXPECT_TRUE(window->pixelInspector->pixelInfoWidget->recentRowLabels[0]->isHidden());
}

TEST_F(MainWindowPixelsTest, ThePointerFeedsTheLiveRow)
{
    run("Show/Hide Pixel Inspector");
    const QPoint at = quadrant(3);
    const QPoint inWindow = viewer()->mapTo(window.get(), at) + QPoint(2, 2);
    QHoverEvent hover(QEvent::HoverMove, inWindow, inWindow - QPoint(1, 1));
    QCoreApplication::sendEvent(window.get(), &hover);
    DMPixelInfoWidget* inspector = window->pixelInspector->pixelInfoWidget;
    ASSERT_TRUE(inspector->currentPixel().valid);
    EXPECT_EQ(inspector->captionLabels[0]->text().toStdString(), "Red: 12.");
    EXPECT_EQ(inspector->valueLabels[0]->text().toStdString(), "050");
    EXPECT_EQ(inspector->captionLabels[3]->text().toStdString(), "Alpha: 255.");

    // Off the picture the live row clears.
    const QPoint off = viewer()->mapTo(window.get(), QPoint(2, 2));
    QHoverEvent away(QEvent::HoverMove, off, inWindow);
    QCoreApplication::sendEvent(window.get(), &away);
    EXPECT_FALSE(inspector->currentPixel().valid);
    EXPECT_EQ(inspector->captionLabels[0]->text().toStdString(), "Red:");
}

TEST_F(MainWindowPixelsTest, GraphCommandsShowSwitchAndHideTheCurrentViewersWindow)
{
    DMHistogramWindow* graphs = viewer()->histogramWindow();
    const int threads = viewer()->renderThreadsStarted();
    run("RGB Waveform");
    EXPECT_FALSE(graphs->isHidden());
    EXPECT_EQ(graphs->histogramWidget->graph(), DMHistogramWidget::RGBWaveform);
    EXPECT_GT(viewer()->renderThreadsStarted(), threads);  // a pass fills it
    testsupport::settleRender(*viewer());
    EXPECT_TRUE(graphs->histogramWidget->hasData());

    run("RGB Histogram");
    EXPECT_FALSE(graphs->isHidden());
    EXPECT_EQ(graphs->histogramWidget->graph(), DMHistogramWidget::RGBHistogram);
    run("RGB Histogram");
    EXPECT_TRUE(graphs->isHidden());
    testsupport::settleRender(*viewer());
}

TEST_F(MainWindowPixelsTest, WithTheEffectsControlsShowingAPressDeselectsInstead)
{
    run("Show/Hide Pixel Inspector");
    QWidget control;
    window->controlBindings.push(ControlBinding{&control, nullptr, nullptr, 0});
    clickAt(quadrant(0));
    EXPECT_EQ(window->recentPixels.count, 0);
    // Slid out of the way, the controls no longer catch the press.
    window->stripOffset = 40;
    clickAt(quadrant(0));
    EXPECT_EQ(window->recentPixels.count, 1);
    window->controlBindings.clear();
}
