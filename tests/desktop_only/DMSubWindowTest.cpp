// The sub-window: move or resize by where the press lands, the minimum size, staying
// inside the parent, the content's place with and without a title, and the close button.

#include <ostream>

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMSubWindow.h"

namespace {

// The mouse helpers send events straight to the window, so they work while it is hidden and the
// handler has finished when they return. The global point is taken from the window's place at that
// moment, so it stays right after the window has moved.
void press(QWidget& w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// A move changes no button, so the first button argument is NoButton, while the second says that
// the left one is still held.
void moveTo(QWidget& w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void release(QWidget& w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// The window starts at (100, 100) and, as the tests below rely on, at its default size of 300 x
// 200.
struct Parent {
    QWidget parent;
    DMSubWindow* window;
    explicit Parent(const char* title = "Histogram")
    {
        parent.resize(800, 600);
        window = new DMSubWindow(&parent, title);
        window->move(100, 100);
    }
};

TEST(SubWindow, CornerSquareResizesTheRestMoves)
{
    Parent p;
    // dragMode is 1 for a move, 0 for a resize and 2 when no drag is on. A press at (270, 170), 30
    // pixels in from the corner, still moves; one pixel nearer, at (271, 171), it resizes.
    press(*p.window, QPoint(300 - 30, 200 - 30));
    EXPECT_EQ(p.window->dragMode, 1);
    release(*p.window, QPoint(300 - 30, 200 - 30));
    EXPECT_EQ(p.window->dragMode, 2);
    press(*p.window, QPoint(300 - 29, 200 - 29));
    EXPECT_EQ(p.window->dragMode, 0);
    // The size grows by the distance from the press: 300 + 50 and 200 + 20.
    moveTo(*p.window, QPoint(300 - 29 + 50, 200 - 29 + 20));
    EXPECT_EQ(p.window->size(), QSize(350, 220));
    release(*p.window, QPoint(0, 0));
    // This event still claims a held left button, so the unchanged size shows that the release
    // ended the drag.
    moveTo(*p.window, QPoint(500, 500));
    EXPECT_EQ(p.window->size(), QSize(350, 220));
}

TEST(SubWindow, NeverSmallerThanTheMinimumEvenPastTheParentsEdge)
{
    Parent p;
    press(*p.window, QPoint(290, 190));
    // The drag of (-790, -690) would give a negative size, so both sides stop at 100.
    moveTo(*p.window, QPoint(-500, -500));
    EXPECT_EQ(p.window->size(), QSize(100, 100));
    // Against the parent's right and bottom edges.
    p.window->move(700, 480);
    // The window is now 100 x 100, so (95, 95) lies in its resize corner. The limit on the right
    // is 799 - 700 = 99, below the minimum, so the minimum wins; at the bottom it is 599 - 480 =
    // 119.
    press(*p.window, QPoint(95, 95));
    moveTo(*p.window, QPoint(400, 400));
    EXPECT_EQ(p.window->size(), QSize(100, 119));  // width at its minimum, height to 599
}

struct MoveCase {
    const char* name;
    QPoint start;
    QSize size;
    QPoint drag;
    QPoint end;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c)
{
    return os << c.name;
}

class SubWindowMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(SubWindowMoveTest, MovesStayInsideTheParent)
{
    const MoveCase& c = GetParam();
    Parent p;
    p.window->resize(c.size);
    p.window->move(c.start);
    // The point (40, 40) is clear of the resize corner in the sizes used here, so the press starts
    // a move.
    press(*p.window, QPoint(40, 40));
    moveTo(*p.window, QPoint(40, 40) + c.drag);
    EXPECT_EQ(p.window->pos(), c.end);
}

// The far limits are the parent's 800 x 600 less one. In the third case x would be 900 and y 800,
// and they stop at 499 and 399.
const MoveCase kMoveCases[] = {
    {"Plain", {100, 100}, {300, 200}, {30, -20}, {130, 80}},
    {"StopsAtTheTopLeft", {10, 10}, {300, 200}, {-50, -50}, {0, 0}},
    {"StopsAtTheBottomRight", {400, 300}, {300, 200}, {500, 500}, {799 - 300, 599 - 200}},
    // Wider than its parent: the right edge at PW - 1 wins over x >= 0.
    {"LargerThanTheParent", {0, 0}, {900, 200}, {5, 0}, {799 - 900, 0}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Drags, SubWindowMoveTest, testing::ValuesIn(kMoveCases),
                         [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(SubWindow, ContentSitsBelowTheTitle)
{
    Parent titled;
    titled.window->contentWidget = new QWidget(titled.window);
    titled.window->resize(300, 200);
    // A hidden window gets no resize event yet, and contentWidget is assigned directly, so the
    // layout is asked for by hand.
    titled.window->layoutContents();
    // The top is the margin of 10 plus the title's 18. The width is 300 - 20 and the height 200 -
    // 28 - 10.
    EXPECT_EQ(titled.window->contentWidget->geometry(), QRect(10, 28, 280, 162));
    ASSERT_NE(titled.window->titleLabel, nullptr);
    EXPECT_EQ(titled.window->titleLabel->geometry(), QRect(10, 10, 280, 18));

    Parent bare("");
    EXPECT_EQ(bare.window->titleLabel, nullptr);
    bare.window->contentWidget = new QWidget(bare.window);
    bare.window->layoutContents();
    // An empty title makes no label, so the content moves up to the margin and gains 18 pixels of
    // height.
    EXPECT_EQ(bare.window->contentWidget->geometry(), QRect(10, 10, 280, 180));
    EXPECT_EQ(bare.window->closeButton->geometry(), QRect(5, 5, 18, 18));
}

TEST(SubWindow, ResizingAnnouncesItself)
{
    Parent p;
    p.parent.show();  // a hidden window gets its resize when shown
    QSignalSpy resized(p.window, &DMSubWindow::windowResized);
    p.window->resize(320, 240);
    // The spy is made after the parent is shown, so the resize event that comes with showing is
    // not counted.
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).value<DMSubWindow*>(), p.window);
}

TEST(SubWindow, CloseButtonHidesBeforeTheOwnerHears)
{
    Parent p;
    p.parent.show();
    p.window->show();
    bool hiddenWhenHeard = false;
    // The lambda runs inside the click, so it sees the window as it is at the moment of the
    // signal.
    QObject::connect(p.window, &DMSubWindow::closeButtonWasPressed,
                     [&](DMSubWindow* w) { hiddenWhenHeard = w->isHidden(); });
    QTest::mouseClick(p.window->closeButton, Qt::LeftButton);
    EXPECT_TRUE(hiddenWhenHeard);
    // Closing only hides the window: the same object can be shown again.
    p.window->show();
    EXPECT_TRUE(p.window->isVisible());
}

}  // namespace
