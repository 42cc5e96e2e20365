// The divider's drag step over its minimum sizes, for both orientations, and a divider
// with nothing to move.

#include <memory>
#include <ostream>
#include <vector>

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/qt/qtWidgetDivider.h"

namespace {

// The rows are brace-initialized by position, so the field order here must match kDragCases; the
// four neighbouring int sizes would swap without a compile error.
struct DragCase {
    const char* name;
    bool vertical;  // a bar between left and right widgets
    int firstSize;  // width (or height) of the left (top) widget
    int secondSize;
    int minimumFirst;
    int minimumSecond;
    int drag;
    // Signed, and it differs from drag whenever a minimum or zero stops the bar or pushes it.
    int movedBy;   // how far the bar and the second widget move
};

// GoogleTest prints the parameter through this when a case fails; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

class DividerDragTest : public testing::TestWithParam<DragCase> {};

TEST_P(DividerDragTest, DragStepRespectsTheMinimums)
{
    const DragCase& c = GetParam();
    QWidget host;
    host.resize(1000, 1000);
    auto* first = new QWidget(&host);
    auto* second = new QWidget(&host);
    // Declared after host, so it is destroyed first and leaves the host's child list. In the
    // opposite order the host would delete an object on the stack. The two heap widgets are left
    // for the host to delete.
    qtWidgetDivider divider(&host);
    QSignalSpy adjusted(&divider, &qtWidgetDivider::widgetsAdjusted);
    if (c.vertical) {
        first->setGeometry(0, 0, c.firstSize, 100);
        second->setGeometry(c.firstSize, 0, c.secondSize, 100);
        divider.leftWidgets.push(first);
        divider.rightWidgets.push(second);
        divider.minimumLeftWidth = c.minimumFirst;
        divider.minimumRightWidth = c.minimumSecond;
        divider.move(c.firstSize - 3, 0);
        // The 999 runs across the drag axis and must have no effect: the bar's y is expected to
        // stay 0.
        divider.dragBy(c.drag, 999);
        // With 100, 100, a left minimum of 250 and no drag, movedBy is 150: left becomes 250,
        // right would be -50 and is expected as 0, and its x is 250.
        EXPECT_EQ(first->width(), std::max(0, c.firstSize + c.movedBy));
        EXPECT_EQ(second->width(), std::max(0, c.secondSize - c.movedBy));
        EXPECT_EQ(second->x(), c.firstSize + c.movedBy);
        EXPECT_EQ(divider.pos(), QPoint(c.firstSize - 3 + c.movedBy, 0));
    } else {
        first->setGeometry(0, 0, 100, c.firstSize);
        second->setGeometry(0, c.firstSize, 100, c.secondSize);
        divider.topWidgets.push(first);
        divider.bottomWidgets.push(second);
        divider.minimumTopHeight = c.minimumFirst;
        divider.minimumBottomHeight = c.minimumSecond;
        divider.move(0, c.firstSize - 3);
        divider.dragBy(999, c.drag);
        EXPECT_EQ(first->height(), std::max(0, c.firstSize + c.movedBy));
        EXPECT_EQ(second->height(), std::max(0, c.secondSize - c.movedBy));
        EXPECT_EQ(second->y(), c.firstSize + c.movedBy);
        EXPECT_EQ(divider.pos(), QPoint(0, c.firstSize - 3 + c.movedBy));
    }
    // One drag step gives one signal, however far the minimums cut or extend the move.
    EXPECT_EQ(adjusted.count(), 1);
}

// For example, VerticalRightMinimum asks for 150, but the right widget may only shrink from 300 to
// 200, so the bar moves 100.
const DragCase kDragCases[] = {
    {"VerticalFree", true, 300, 300, 0, 0, 50, 50},
    {"VerticalStopsAtZero", true, 300, 300, 0, 0, 500, 300},
    {"VerticalRightMinimum", true, 300, 300, 0, 200, 150, 100},
    {"VerticalLeftMinimum", true, 300, 300, 250, 0, -100, -50},
    // Both minimums cannot hold: the left one wins, and the right widget stops at 0.
    {"VerticalLeftMinimumWins", true, 100, 100, 250, 50, 0, 150},
    {"HorizontalFree", false, 200, 400, 0, 0, -30, -30},
    {"HorizontalBottomMinimum", false, 200, 400, 0, 350, 100, 50},
    {"HorizontalTopMinimumWins", false, 100, 100, 300, 80, -10, 200},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Drags, DividerDragTest, testing::ValuesIn(kDragCases),
                         [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST(Divider, EmptyListsNeverMove)
{
    QWidget host;
    qtWidgetDivider divider(&host);
    divider.move(40, 40);
    QSignalSpy adjusted(&divider, &qtWidgetDivider::widgetsAdjusted);
    divider.dragBy(25, 25);
    EXPECT_EQ(divider.pos(), QPoint(40, 40));
    EXPECT_EQ(adjusted.count(), 0);
    EXPECT_EQ(divider.size(), QSize(6, 6));
}

TEST(Divider, MouseDragIsMeasuredFromTheGrabPoint)
{
    QWidget host;
    host.resize(800, 400);
    auto* left = new QWidget(&host);
    auto* right = new QWidget(&host);
    left->setGeometry(0, 0, 400, 400);
    right->setGeometry(406, 0, 394, 400);
    qtWidgetDivider divider(&host);
    divider.leftWidgets.push(left);
    divider.rightWidgets.push(right);
    // The bar fills the gap from 400 to 406 between the two widgets.
    divider.setGeometry(400, 0, 6, 400);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 100), QPointF(3, 100), QPointF(3, 100), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&divider, &press);
    // Grabbed at 3 and now at 23, the bar must move 20, from 400 to 420. A move event reports
    // NoButton as its cause; the held button is in the buttons argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(23, 100), QPointF(23, 100), QPointF(23, 100), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&divider, &move);
    EXPECT_EQ(left->width(), 420);
    EXPECT_EQ(divider.x(), 420);
    // The bar moved with the pointer: the same pointer spot is now no further drag.
    QMouseEvent still(QEvent::MouseMove, QPointF(3, 100), QPointF(3, 100), QPointF(3, 100), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Positions count in the bar's own coordinates, so 3 is the grab point again although the bar
    // now stands at 420.
    QCoreApplication::sendEvent(&divider, &still);
    EXPECT_EQ(left->width(), 420);
}

}  // namespace
