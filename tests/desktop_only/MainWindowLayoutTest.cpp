// The main window's layout pass: the panel, tray and document areas at the fixed
// constants, split views with their dividers and kept shares, the control strip, the
// interface toggles, and the keys that step back out of a pick or a tool.

#include <memory>

#include <QHoverEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/qt/qtWidgetDivider.h"
#include "mods/ModParameter.h"

namespace {

class MainWindowLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        window->menuBar()->setFixedHeight(25);
        resize(1200, 800);
    }

    void resize(int w, int h)
    {
        window->resize(w, h);
        window->layoutInterface();
        window->layoutControlStrip(true);
    }

    QWidget* viewer(int i) { return window->documents[i].viewer; }

    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowLayoutTest, PanelTrayAndDocumentAreaSitAtTheirConstants)
{
    const struct {
        const char* name;
        bool tray, panel;
        QRect toolPanel, trayArea, documentArea;
    } rows[] = {
        {"both shown", true, true, QRect(976, 25, 224, 775), QRect(5, 704, 966, 96), QRect(6, 59, 964, 639)},
        {"tray hidden", false, true, QRect(976, 25, 224, 775), QRect(), QRect(6, 59, 964, 711)},
        {"panel hidden", true, false, QRect(), QRect(5, 704, 1190, 96), QRect(6, 59, 1188, 639)},
        {"both hidden", false, false, QRect(), QRect(), QRect(6, 59, 1188, 711)},
    };
    for (const auto& row : rows) {
        window->trayVisible = row.tray;
        window->panelVisible = row.panel;
        window->layoutInterface();
        EXPECT_EQ(window->toolPanel->isHidden(), row.toolPanel.isNull()) << row.name;
        if (!row.toolPanel.isNull())
            EXPECT_EQ(window->toolPanel->geometry(), row.toolPanel) << row.name;
        EXPECT_EQ(window->trayArea->isHidden(), row.trayArea.isNull()) << row.name;
        if (!row.trayArea.isNull())
            EXPECT_EQ(window->trayArea->geometry(), row.trayArea) << row.name;
        EXPECT_EQ(window->documentArea->geometry(), row.documentArea) << row.name;
        EXPECT_EQ(window->hideTrayButton->isChecked(), !row.tray) << row.name;
        EXPECT_EQ(window->hidePanelButton->isChecked(), !row.panel) << row.name;
    }
}

TEST_F(MainWindowLayoutTest, TrayRowButtonsAndTheTabBarFollowTheWindowEdges)
{
    // H - 32 + 6: the buttons' lower rims hang below the window's edge.
    const int Y = 800 - 32 + 6;
    EXPECT_EQ(window->hideTrayButton->pos(), QPoint(11, Y));
    EXPECT_EQ(window->previousPresetButton->pos(), QPoint(22 + 15, Y));
    EXPECT_EQ(window->nextPresetButton->pos(), QPoint(37 + 22 + 4, Y));
    EXPECT_EQ(window->bypassButton->pos(), QPoint(63 + 26, Y));
    EXPECT_EQ(window->quickSearchButton->pos(), QPoint(89 + 26, Y));
    EXPECT_EQ(window->deleteTilesButton->pos(), QPoint(115 + 26, Y));
    EXPECT_EQ(window->hidePanelButton->pos(), QPoint(1200 - 32 + 6, 25 + 11));
    // The tray area ends at 970 x 799: the cancel button 11 and 3 pixels inside it.
    EXPECT_EQ(window->cancelProcessingButton->pos(), QPoint(970 - 18 - 11, 799 - 18 - 3));
    // Width W - P - 44 less (width - 1) of the new-tab and the three viewport buttons.
    EXPECT_EQ(window->tabBar->geometry(), QRect(0, 25, 1200 - 224 - 44 - 27 - 3 * 23, 28));
    // One document: the new-tab button at the bar's start.
    EXPECT_EQ(window->newTabButton->pos(), QPoint(1, 24));
}

TEST_F(MainWindowLayoutTest, TwoDocumentsStackInVerticalSplitAndKeepDraggedShares)
{
    resize(1200, 25 + 64 + 72 + 600);  // a document area 600 high
    ASSERT_EQ(window->documentArea->height(), 600);
    window->addDocumentTab();
    window->setViewportMode(1);
    const int width = window->documentArea->width() - 4;
    EXPECT_EQ(viewer(0)->geometry(), QRect(2, 2, width, 296));
    EXPECT_EQ(viewer(1)->geometry(), QRect(2, 302, width, 296));
    qtWidgetDivider* divider = window->documents[1].divider;
    EXPECT_FALSE(divider->isHidden());
    EXPECT_TRUE(window->documents[0].divider->isHidden());
    EXPECT_EQ(divider->geometry(), QRect(2, 299, width, 6));
    // The second document is current: the frame around it moves with its viewer.
    ASSERT_EQ(divider->topWidgets.count, 1);
    EXPECT_EQ(divider->topWidgets[0], viewer(0));
    ASSERT_EQ(divider->bottomWidgets.count, 2);
    EXPECT_EQ(divider->bottomWidgets[0], viewer(1));
    EXPECT_EQ(divider->bottomWidgets[1], window->currentFrame);
    EXPECT_EQ(divider->leftWidgets.count, 0);
    EXPECT_EQ(window->currentFrame->geometry(), viewer(1)->geometry().adjusted(-2, -2, 2, 2));

    // A drag that leaves 300 and 100: those shares are kept by the next pass.
    viewer(0)->resize(width, 300);
    viewer(1)->resize(width, 100);
    window->tabDividerAdjusted(divider);
    ASSERT_EQ(window->splitFractions.count, 2);
    EXPECT_FLOAT_EQ(window->splitFractions[0], 0.75f);
    EXPECT_FLOAT_EQ(window->splitFractions[1], 0.25f);
    window->layoutInterface();
    EXPECT_EQ(viewer(0)->height(), 444);              // 592 x 0.75
    EXPECT_EQ(viewer(1)->geometry().top(), 450);
    EXPECT_EQ(viewer(1)->height(), 600 - 450 - 2);   // the last takes the rest

    window->addDocumentTab();
    EXPECT_EQ(window->splitFractions.count, 0);
}

TEST_F(MainWindowLayoutTest, HorizontalSplitSetsDocumentsSideBySide)
{
    window->addDocumentTab();
    window->addDocumentTab();
    window->setViewportMode(2);
    const int AW = window->documentArea->width(), AH = window->documentArea->height();
    const int pane = (AW - 12) / 3;
    EXPECT_EQ(viewer(0)->geometry(), QRect(2, 2, pane, AH - 4));
    EXPECT_EQ(viewer(1)->geometry(), QRect(2 + pane + 4, 2, pane, AH - 4));
    EXPECT_EQ(viewer(2)->geometry(), QRect(2 + 2 * (pane + 4), 2, AW - (2 + 2 * (pane + 4)) - 2, AH - 4));
    qtWidgetDivider* divider = window->documents[2].divider;
    EXPECT_EQ(divider->geometry(), QRect(viewer(2)->x() - 3, 2, 6, AH - 4));
    EXPECT_EQ(divider->leftWidgets.count, 1);
    EXPECT_EQ(divider->rightWidgets.count, 2);  // the third is current
    EXPECT_EQ(divider->topWidgets.count, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(viewer(i)->isHidden()) << i;
    for (DMPushButton* b : {window->singleViewButton, window->verticalSplitButton, window->horizontalSplitButton})
        EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(window->singleViewButton->pos(),
              QPoint(window->newTabButton->x() + window->newTabButton->width() - 1 + 21, 25 + 4));

    // Single view again: only the current viewer shows, filling the area.
    window->setViewportMode(0);
    EXPECT_TRUE(viewer(0)->isHidden());
    EXPECT_TRUE(viewer(1)->isHidden());
    EXPECT_EQ(viewer(2)->geometry(), QRect(2, 2, AW - 4, AH - 4));
    EXPECT_TRUE(divider->isHidden());
    // An empty document in single view has no frame.
    EXPECT_TRUE(window->currentFrame->isHidden());
}

TEST_F(MainWindowLayoutTest, CyclingAndTogglingTheInterface)
{
    const auto state = [&] { return std::pair(!window->trayArea->isHidden(), !window->toolPanel->isHidden()); };
    const std::pair<bool, bool> cycle[] = {{true, false}, {false, false}, {false, true}, {true, true}};
    for (const auto& expected : cycle) {
        window->cycleInterfaceVisibility();
        EXPECT_EQ(state(), expected);
    }
    window->panelVisible = false;
    window->layoutInterface();
    window->toggleInterfaceVisibility();
    EXPECT_EQ(state(), std::pair(false, false));
    window->toggleInterfaceVisibility();
    EXPECT_EQ(state(), std::pair(true, true));
}

TEST_F(MainWindowLayoutTest, ToolHidesTheTrayRowAndPanelAndEscapeStepsBackOneAtATime)
{
    auto* tool = new QWidget(viewer(0));
    window->activeTool = tool;
    window->layoutInterface();
    EXPECT_TRUE(window->toolPanel->isHidden());
    EXPECT_FALSE(window->trayArea->isHidden());
    EXPECT_TRUE(window->hideTrayButton->isHidden());
    EXPECT_EQ(tool->geometry(), QRect(QPoint(0, 0), viewer(0)->size()));

    ModParameter colour(GrowString("Color"));
    window->pickParameter = &colour;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_EQ(window->pickParameter, nullptr);
    EXPECT_EQ(window->activeTool, tool);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_EQ(window->activeTool, nullptr);
    EXPECT_FALSE(window->toolPanel->isHidden());
}

TEST_F(MainWindowLayoutTest, ControlStripIsCentredAboveTheAreaBottomAndSlidesAwayFromThePointer)
{
    auto* control = new QWidget(window.get());
    auto* caption = new QLabel(QStringLiteral("Amount"), window.get());
    window->controlBindings.push({control, nullptr, nullptr, 0});
    window->controlCaptions.push(caption);
    window->controlLists.buttons.push(control);
    window->layoutControlStrip(true);

    const QRect A = window->documentArea->geometry();
    const int baseline = A.bottom() - 20;
    EXPECT_EQ(control->size(), QSize(80, 48));
    EXPECT_EQ(control->pos(), QPoint(A.x() + (A.width() - 80) / 2, baseline - 48));
    EXPECT_EQ(caption->y(), baseline);
    EXPECT_EQ(caption->x(), int(control->x() + 40 - caption->width() * 0.5f));
    EXPECT_EQ(window->stripShowLine, A.bottom() - 2);
    EXPECT_EQ(window->stripHideLine, std::min(A.bottom() - 50, control->y() - 50));

    // The pointer heads up above the hide line: the strip starts sliding down.
    window->autohideControls = true;
    const int x = 300;
    const auto hover = [&](int fromY, int toY) {
        QHoverEvent event(QEvent::HoverMove, QPointF(x, toY), QPointF(x, fromY));
        QApplication::sendEvent(window.get(), &event);
    };
    hover(window->stripHideLine + 20, window->stripHideLine + 10);  // below the line: nothing
    EXPECT_FALSE(window->stripAnimationTimer->isActive());
    hover(window->stripHideLine + 10, window->stripHideLine - 10);
    EXPECT_TRUE(window->stripAnimationTimer->isActive());
    EXPECT_EQ(window->stripAnimationStep, int(float(800 - window->stripHideLine) * 0.06666667f));
    window->stripAnimationTimer->stop();
}

// A move made while the strip slides starts nothing at once; where the slide ends with the
// pointer on the other side (down at the tray after it slid away, up over the photo after
// it came back), the slide that move asks for follows, and a move that stays on the same
// side leaves the strip where it ended.
TEST_F(MainWindowLayoutTest, AMoveMadeWhileTheStripSlidesIsFollowedWhenTheSlideEnds)
{
    auto* control = new QWidget(window.get());
    window->controlBindings.push({control, nullptr, nullptr, 0});
    window->controlCaptions.push(new QLabel(QStringLiteral("Amount"), window.get()));
    window->controlLists.buttons.push(control);
    window->layoutControlStrip(true);
    window->autohideControls = true;
    const int hideLine = window->stripHideLine, showLine = window->stripShowLine;
    const int lowest = window->documentArea->geometry().bottom() - hideLine;
    const int step = int(float(800 - hideLine) * 0.06666667f);

    const auto hover = [&](int fromY, int toY) {
        QHoverEvent event(QEvent::HoverMove, QPointF(300, toY), QPointF(300, fromY));
        QApplication::sendEvent(window.get(), &event);
    };
    // The strip's ticks until the running slide ends (each one a timer step; a slide of
    // the whole way takes 16 at most).
    const auto runSlide = [&] {
        for (int tick = 0; tick < 40 && window->stripAnimationTimer->isActive(); ++tick)
            window->nodeControlAnimationTimerFired();
        return !window->stripAnimationTimer->isActive();
    };

    const struct {
        const char* name;
        int duringDown;  // where the pointer goes while the strip slides away
        bool back;       // the strip comes back when that slide ends
    } rows[] = {
        {"down to the tray", showLine + 10, true},
        {"down to the area's bottom", showLine + 1, true},
        {"down over the strip only", hideLine + 20, false},
        {"further up over the photo", hideLine - 60, false},
    };
    hover(hideLine + 20, hideLine + 10);
    for (const auto& row : rows) {
        window->stripOffset = 0;
        hover(hideLine + 10, hideLine - 10);
        ASSERT_TRUE(window->stripAnimationTimer->isActive()) << row.name;
        window->nodeControlAnimationTimerFired();
        hover(hideLine - 10, row.duringDown);
        EXPECT_GT(window->stripAnimationStep, 0) << row.name << ": the move starts nothing while it slides";
        window->stripAnimationStep = lowest;  // the rest of the way in one tick
        window->nodeControlAnimationTimerFired();
        EXPECT_EQ(window->stripOffset, float(lowest)) << row.name;
        EXPECT_EQ(window->stripAnimationTimer->isActive(), row.back) << row.name;
        if (row.back) {
            EXPECT_EQ(window->stripAnimationStep, -step) << row.name;
            ASSERT_TRUE(runSlide()) << row.name;
            EXPECT_EQ(window->stripOffset, 0.0f) << row.name << ": the controls are in place again";
        }
        window->stripAnimationTimer->stop();
    }

    // Coming back, the pointer heads up over the photo again: the strip slides away.
    window->stripOffset = float(lowest);
    hover(showLine - 5, showLine + 5);
    ASSERT_TRUE(window->stripAnimationTimer->isActive());
    EXPECT_EQ(window->stripAnimationStep, -step);
    hover(showLine + 5, hideLine - 40);
    ASSERT_TRUE(runSlide());
    EXPECT_EQ(window->stripOffset, float(lowest)) << "the slide away follows the slide back";

    // With autohide off, a move up during the slide back leaves the strip in place.
    window->autohideControls = false;
    window->stripOffset = float(lowest);
    hover(showLine - 5, showLine + 5);
    hover(showLine + 5, hideLine - 40);
    ASSERT_TRUE(runSlide());
    EXPECT_EQ(window->stripOffset, 0.0f);
}
