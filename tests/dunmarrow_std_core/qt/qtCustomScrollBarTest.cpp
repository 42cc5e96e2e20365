// The overlay scroll bar: the handle's size and place along its track, wheel batches,
// the momentum glide, handle drags, and a bar attached to a list view.

#include <ostream>

#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"

namespace {

// Sets a bar's size, range and position, then compares the handle's geometry, the position and the
// scrolled signal. Wheel input goes through addMomentum, which starts the activate timer; when
// that fires, the collected input moves the position, and the momentum timer can carry on with a
// glide. Most timer steps are called directly, so those tests do not depend on the clock. The last
// test ties a bar to a list view and checks that changes travel both ways.
struct HandleCase {
    const char* name;
    int length;  // of a 7-pixel vertical bar
    float maximum;
    float page;
    float position;
    bool visible;
    int handleLength;
    int handleY;
};

std::ostream& operator<<(std::ostream& os, const HandleCase& c)
{
    return os << c.name;
}

class ScrollBarHandleTest : public testing::TestWithParam<HandleCase> {};

TEST_P(ScrollBarHandleTest, HandleFollowsTheRange)
{
    const HandleCase& c = GetParam();
    qtCustomScrollBar bar;
    bar.resize(7, c.length);
    bar.setRange(0, c.maximum, c.page);
    bar.setPosition(c.position, false);
    // The bar itself is not shown, which would make isVisible false in every row; isHidden reports
    // the handle's own state.
    EXPECT_EQ(!bar.handle()->isHidden(), c.visible);
    EXPECT_EQ(bar.handle()->height(), c.handleLength);
    EXPECT_EQ(bar.handle()->width(), 7);
    // The handle starts at inset + free track x position / maximum, cut to whole pixels: halfway
    // gives 5 + 142.5 x 200 / 400 = 76.25, so 76. A position of 900 is first limited to 400 and
    // ends at 147, like the row at the end.
    EXPECT_EQ(bar.handle()->y(), c.handleY);
}

// Inset ceil(0.6 x 7) = 5, so a 200-pixel bar has a 190-pixel track.
const HandleCase kHandleCases[] = {
    // A quarter visible: 47.5 long (47), free track 142.5.
    {"QuarterVisibleAtTheTop", 200, 400, 100, 0, true, 47, 5},
    {"QuarterVisibleAtTheEnd", 200, 400, 100, 400, true, 47, 147},
    {"QuarterVisibleHalfway", 200, 400, 100, 200, true, 47, 76},
    {"ShortHandleIsThirty", 200, 4000, 100, 0, true, 30, 5},
    {"ContentThatFitsHidesIt", 200, 0, 0, 0, false, 30, 5},
    {"PositionIsClampedIntoTheRange", 200, 400, 100, 900, true, 47, 147},
};

// The lambda uses the row's name as the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ranges, ScrollBarHandleTest, testing::ValuesIn(kHandleCases),
                         [](const testing::TestParamInfo<HandleCase>& info) { return info.param.name; });

// A panel's horizontal bar (the tray's: 992 x 12, inset ceil(0.6 x 12) = 8): a third of
// 2976 visible gives a handle of a third of the 976-pixel track, running along x.
TEST(ScrollBar, HorizontalPanelBarLaysItsHandleAlongTheBar)
{
    qtCustomScrollBar bar;
    bar.setHorizontal(true);
    bar.resize(992, 12);
    // The maximum is the scrolling distance, 2976 - 992 = 1984, and the page is scaled to it. Page
    // / maximum is then a third, and the handle is 976 / 3 = 325.33 long, cut to 325.
    bar.setRange(0, 1984, 992.0f / 2976.0f * 1984.0f);
    bar.setPosition(0, false);
    EXPECT_EQ(bar.handle()->height(), 12);
    EXPECT_EQ(bar.handle()->width(), 325);
    EXPECT_EQ(bar.handle()->x(), 8);
    bar.setPosition(1984, false);
    EXPECT_EQ(bar.handle()->x(), 658);  // 8 + 976 - 325.33, truncated
    EXPECT_EQ(bar.handle()->y(), 0);
}

TEST(ScrollBar, EmptyRangeAndOverlongHandleNeverBreakTheLayout)
{
    qtCustomScrollBar bar;
    bar.resize(7, 20);  // track 10, shorter than the smallest handle
    // A range without extent gives no share to place the handle by, so it must rest at the inset.
    bar.setRange(5, 5, 0);
    bar.setPosition(5, false);
    EXPECT_EQ(bar.handle()->y(), 5);
    bar.setRange(0, 100, 0);
    bar.setPosition(100, false);
    // The smallest handle, 30, is longer than the track of 10, which leaves a free track of -20.
    EXPECT_LT(bar.freeTrack(), 0.0f);
    EXPECT_EQ(bar.handle()->y(), 5);
    // A drag cannot be scaled by a negative free track, so it must leave the position alone.
    bar.handleDragged(QPoint(0, 10));
    EXPECT_FLOAT_EQ(bar.position(), 100.0f);
}

TEST(ScrollBar, OneNotchMovesAbout57AfterFiveMilliseconds)
{
    qtCustomScrollBar bar;
    bar.resize(7, 200);
    bar.setRange(0, 400, 100);
    bar.setPosition(200, false);
    QSignalSpy scrolled(&bar, &qtCustomScrollBar::scrolled);
    bar.addMomentum(-120, false);
    EXPECT_FLOAT_EQ(bar.position(), 200.0f);  // nothing until the batch is applied
    EXPECT_TRUE(bar.activateTimer()->isActive());
    // The spy's wait runs an event loop, so here the real timer fires. The 5000 is just an upper
    // limit in milliseconds.
    ASSERT_TRUE(scrolled.wait(5000));
    // Qt reports one wheel notch as 120 units, and this bar turns it into a move of 57.6.
    EXPECT_FLOAT_EQ(bar.position(), 200.0f - 57.6f);
    EXPECT_EQ(scrolled.count(), 1);
}

TEST(ScrollBar, NotchesWithinOneBatchAreAppliedTogether)
{
    qtCustomScrollBar bar;
    bar.resize(7, 200);
    bar.setRange(0, 400, 100);
    bar.setPosition(300, false);
    QSignalSpy scrolled(&bar, &qtCustomScrollBar::scrolled);
    bar.addMomentum(-120, false);
    bar.addMomentum(-120, false);
    bar.activateTimerFired();  // the 5 ms are up
    EXPECT_EQ(scrolled.count(), 1);
    // Two notches add up to 2 x 57.6 = 115.2, reported by a single signal.
    EXPECT_NEAR(bar.position(), 300.0f - 115.2f, 1e-3);
    // No event loop ran, so the timer is inactive because the handler stopped it; otherwise the
    // batch could be applied a second time.
    EXPECT_FALSE(bar.activateTimer()->isActive());
}

TEST(ScrollBar, WheelInputIsDroppedWhenTheContentFits)
{
    qtCustomScrollBar bar;
    bar.resize(7, 200);
    bar.setRange(0, 0, 0);
    bar.addMomentum(-120, false);
    // With a maximum of 0 there is nowhere to scroll, so the input must not even start a batch.
    EXPECT_FALSE(bar.activateTimer()->isActive());
}

// One glide: the position it starts from, the wheel input given to it and the position where it
// must rest.
struct GlideCase {
    const char* name;
    float start;
    float delta;
    float end;
};

std::ostream& operator<<(std::ostream& os, const GlideCase& c)
{
    return os << c.name;
}

class ScrollBarGlideTest : public testing::TestWithParam<GlideCase> {};

TEST_P(ScrollBarGlideTest, MomentumStopsAtEitherEnd)
{
    qtCustomScrollBar bar;
    bar.resize(7, 400);
    bar.setRange(0, 1000, 100);
    bar.setPosition(GetParam().start, false);
    // Passing true lets the input carry on as a glide after the batch has been applied.
    bar.addMomentum(GetParam().delta, true);
    bar.activateTimerFired();
    // The step limit turns a glide that would not end into a failed check below instead of a
    // hanging test.
    for (int step = 0; step < 500 && bar.momentumTimer()->isActive(); ++step)
        bar.momentumTimerFired();
    EXPECT_FALSE(bar.momentumTimer()->isActive());
    EXPECT_FLOAT_EQ(bar.position(), GetParam().end);
    // The speed must be cleared at the end of the range, or what is left of it would carry into
    // the next input.
    EXPECT_EQ(bar.velocity(), 0.0f);
}

// A negative delta runs toward 0 and a positive one toward the maximum. Ten notches are more than
// enough for the 100 units left on either side.
const GlideCase kGlideCases[] = {
    {"TowardTheTop", 100, -1200, 0},
    {"TowardTheEnd", 900, 1200, 1000},
};

INSTANTIATE_TEST_SUITE_P(Ends, ScrollBarGlideTest, testing::ValuesIn(kGlideCases),
                         [](const testing::TestParamInfo<GlideCase>& info) { return info.param.name; });

TEST(ScrollBar, GlideStopsWhenTheHandleStopsMoving)
{
    qtCustomScrollBar bar;
    bar.resize(7, 400);
    // The range is so long that neither end is reached. The track is 390 and the smallest handle
    // 30, so one pixel of the free 360 stands for about 278 units, and a fading glide soon no
    // longer moves the handle.
    bar.setRange(0, 100000, 100);
    bar.setPosition(50000, false);
    bar.addMomentum(-120, true);
    bar.activateTimerFired();
    for (int step = 0; step < 1000 && bar.momentumTimer()->isActive(); ++step)
        bar.momentumTimerFired();
    EXPECT_FALSE(bar.momentumTimer()->isActive());
    EXPECT_GT(bar.position(), 0.0f);
    EXPECT_LT(bar.position(), 50000.0f);
}

TEST(ScrollBar, TenPixelDragOnAFreeTrackOfHundredMovesForty)
{
    qtCustomScrollBar bar;
    bar.resize(7, 140);  // track 130, a 30-pixel handle, free track 100
    // A page of 0 makes the handle as short as it can be. A pixel of the free track is then worth
    // 400 / 100 = 4 units, and the drag from 10 to 20 gives 40.
    bar.setRange(0, 400, 0);
    ASSERT_FLOAT_EQ(bar.freeTrack(), 100.0f);
    bar.show();
    QSignalSpy scrolled(&bar, &qtCustomScrollBar::scrolled);
    QWidget* handle = bar.handle();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 10), QPointF(3, 10), QPointF(3, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // A move is not caused by a button, so the first button argument is NoButton; the second says
    // that the left one is still held.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 20), QPointF(3, 20), QPointF(3, 20), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    EXPECT_FLOAT_EQ(bar.position(), 40.0f);
    EXPECT_EQ(scrolled.count(), 1);
    // A move without a button held is no drag.
    QMouseEvent hover(QEvent::MouseMove, QPointF(3, 60), QPointF(3, 60), QPointF(3, 60), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &hover);
    EXPECT_FLOAT_EQ(bar.position(), 40.0f);
}

TEST(ScrollBar, AttachedListIsMirroredWithoutScrolled)
{
    QWidget window;
    window.resize(300, 300);
    auto* list = new QListWidget(&window);
    list->setGeometry(10, 10, 200, 150);
    for (int i = 0; i < 100; ++i)
        list->addItem(QString("item %1").arg(i));
    auto* bar = new qtCustomScrollBar(&window);
    QSignalSpy scrolled(bar, &qtCustomScrollBar::scrolled);
    bar->attachToView(list, false);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QScrollBar* own = list->verticalScrollBar();
    // The bar's maximum is the view's scrolling distance plus one page, which is the whole
    // content, so page / maximum is the visible share.
    EXPECT_FLOAT_EQ(bar->maximum(), float(own->maximum() + own->pageStep()));
    EXPECT_FLOAT_EQ(bar->page(), float(own->pageStep()));
    // The bar lies over the list's right edge: it starts at 10 + 200 - 7 = 203 and is as tall as
    // the list.
    EXPECT_EQ(bar->geometry(), QRect(10 + 200 - 7, 10, 7, 150));
    // Showing the window may already have moved things, so the count starts afresh before the view
    // is scrolled.
    scrolled.clear();
    own->setValue(own->maximum() / 2);
    EXPECT_FLOAT_EQ(bar->position(), float(own->maximum() / 2));
    // A move that comes from the view must not be reported as scrolling by the bar.
    EXPECT_EQ(scrolled.count(), 0);
    // The bar's own moves reach the view.
    bar->setPosition(3, true);
    EXPECT_EQ(own->value(), 3);
}

}  // namespace
