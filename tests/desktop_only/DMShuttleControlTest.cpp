// The timeline control: presses against the track's ends, wheel steps summed over 30 ms
// with one undo step per gesture, dragging one marker past the other, the time bubble's
// text and life, where the handle and markers are laid out, the range shown as another
// range, the scroll that keeps the handle centred, and the typed value.

#include <memory>
#include <ostream>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "desktop_only/DMShuttleControl.h"
#include "desktop_only/DMShuttleInfoWidget.h"
#include "desktop_only/DMWheelGesture.h"

namespace {

// A document's control: range 0..1 with both limits on, inside a parent that also holds
// the bubble.
struct Timeline {
    QWidget parent;
    DMShuttleControl* control;

    Timeline()
    {
        parent.resize(400, 200);
        control = new DMShuttleControl(&parent);
        control->move(100, 120);
        control->setRange(0, 1);
        control->setLowerLimit(true, 0);
        control->setUpperLimit(true, 1);
    }
};

void moveTo(QWidget* w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

void wheel(QWidget* w, int delta)
{
    const QPoint at(100, 18);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

struct PressCase {
    int x;
    float position;
    int handle;  // 1 and 2 where the press lands on the in or out marker
};

std::ostream& operator<<(std::ostream& os, const PressCase& c)
{
    return os << "x " << c.x;
}

class ShuttlePressTest : public testing::TestWithParam<PressCase> {};

TEST_P(ShuttlePressTest, PressSetsThePositionAlongTheTrack)
{
    Timeline t;
    t.control->followPosition(0.3f);
    QSignalSpy started(t.control, &DMShuttleControl::editingStarted);
    QSignalSpy changed(t.control, &DMShuttleControl::sliderChanged);
    QTest::mousePress(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(GetParam().x, 18));
    EXPECT_FLOAT_EQ(t.control->position(), GetParam().position);
    EXPECT_EQ(t.control->draggedHandle(), GetParam().handle);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    QTest::mouseRelease(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(GetParam().x, 18));
}

const PressCase kPressCases[] = {
    {5, 0.0f, 0},  // left of the track: the minimum
    {10, 0.0f, 1},  // on the in marker at 0
    {55, 0.25f, 0},
    {100, 0.5f, 0},
    {190, 1.0f, 2},  // on the out marker at 1
    {195, 1.0f, 0},  // right of it: the maximum
};

INSTANTIATE_TEST_SUITE_P(Track, ShuttlePressTest, testing::ValuesIn(kPressCases));

TEST(ShuttleControl, TwoNotchesWithinOneStepMoveOnceAndStartOneEdit)
{
    Timeline t;
    QSignalSpy started(t.control, &DMShuttleControl::editingStarted);
    QSignalSpy changed(t.control, &DMShuttleControl::sliderChanged);
    DMWheelGesture* gesture = t.control->wheelGesture();
    wheel(t.control, 120);
    wheel(t.control, 120);
    EXPECT_TRUE(gesture->stepTimer()->isActive());
    EXPECT_EQ(gesture->stepTimer()->interval(), 30);
    gesture->scrollTimerFired();  // 30 ms later
    EXPECT_NEAR(t.control->position(), 0.12f, 1e-6f);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Inside the gesture another notch only moves.
    wheel(t.control, 120);
    gesture->scrollTimerFired();
    EXPECT_NEAR(t.control->position(), 0.18f, 1e-6f);
    EXPECT_EQ(started.count(), 1);

    // More than 1000 ms after the last step the next notch starts a new edit.
    EXPECT_EQ(gesture->gestureTimer()->interval(), 1000);
    gesture->scrollFinishTimerFired();
    wheel(t.control, -120);
    gesture->scrollTimerFired();
    EXPECT_NEAR(t.control->position(), 0.12f, 1e-6f);
    EXPECT_EQ(started.count(), 2);
}

TEST(ShuttleControl, OneNotchOnTheRealClockMovesBySixHundredths)
{
    Timeline t;
    QSignalSpy changed(t.control, &DMShuttleControl::sliderChanged);
    wheel(t.control, 120);
    EXPECT_TRUE(changed.wait(1000));
    EXPECT_NEAR(t.control->position(), 0.06f, 1e-6f);
}

TEST(ShuttleControl, DraggingInPastOutSwapsThemAndDragsOn)
{
    Timeline t;
    t.control->followPosition(0.2f);
    t.control->setInPointToPosition();
    t.control->followPosition(0.6f);
    t.control->setOutPointToPosition();
    t.control->followPosition(0.9f);  // the handle out of the way

    const QPoint inAt = t.control->inMarker()->geometry().center();
    QTest::mousePress(t.control, Qt::LeftButton, Qt::NoModifier, inAt);
    EXPECT_EQ(t.control->draggedHandle(), 1);
    EXPECT_FLOAT_EQ(t.control->position(), 0.2f);

    moveTo(t.control, QPoint(10 + 180 * 4 / 10, 18));  // 0.4: still before out
    EXPECT_FLOAT_EQ(t.control->inPoint(), 0.4f);
    EXPECT_FLOAT_EQ(t.control->outPoint(), 0.6f);

    moveTo(t.control, QPoint(10 + 180 * 8 / 10, 18));  // 0.8: past out
    EXPECT_FLOAT_EQ(t.control->inPoint(), 0.6f);
    EXPECT_FLOAT_EQ(t.control->outPoint(), 0.8f);
    EXPECT_EQ(t.control->draggedHandle(), 2);

    moveTo(t.control, QPoint(190, 18));
    EXPECT_FLOAT_EQ(t.control->inPoint(), 0.6f);
    EXPECT_FLOAT_EQ(t.control->outPoint(), 1.0f);
    QTest::mouseRelease(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(190, 18));

    // After the release a move drags nothing.
    moveTo(t.control, QPoint(10, 18));
    EXPECT_FLOAT_EQ(t.control->position(), 1.0f);
}

TEST(ShuttleControl, PressOnTheOutMarkerDragsIt)
{
    Timeline t;
    t.control->followPosition(0.5f);
    const QPoint outAt = t.control->outMarker()->geometry().center();
    QTest::mousePress(t.control, Qt::LeftButton, Qt::NoModifier, outAt);
    EXPECT_EQ(t.control->draggedHandle(), 2);
    EXPECT_FLOAT_EQ(t.control->position(), 1.0f);
    moveTo(t.control, QPoint(100, 18));
    EXPECT_FLOAT_EQ(t.control->outPoint(), 0.5f);
    EXPECT_FLOAT_EQ(t.control->inPoint(), 0.0f);
}

struct BubbleCase {
    float maximum;
    float position;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const BubbleCase& c)
{
    return os << c.position;
}

class ShuttleBubbleTextTest : public testing::TestWithParam<BubbleCase> {};

TEST_P(ShuttleBubbleTextTest, PositionReadsAsMinutesSecondsAndThousandths)
{
    Timeline t;
    t.control->setRange(0, GetParam().maximum);
    t.control->followPosition(GetParam().position);
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), GetParam().text);
}

const BubbleCase kBubbleCases[] = {
    {1, 0.5f, "00:00:500"},
    {1, 0.0f, "00:00:000"},
    {1, 1.0f, "00:01:000"},
    {100, 75.25f, "01:15:250"},
    {1000, 600.0f, "10:00:000"},
};

INSTANTIATE_TEST_SUITE_P(Times, ShuttleBubbleTextTest, testing::ValuesIn(kBubbleCases));

TEST(ShuttleControl, BubbleFloatsAboveTheHandleUntilTwoSecondsAfterTheChange)
{
    Timeline t;
    DMShuttleInfoWidget* bubble = t.control->timeBubble();
    EXPECT_EQ(bubble->parentWidget(), &t.parent);
    EXPECT_EQ(bubble->size(), QSize(100, 40));
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_EQ(bubble->text().toStdString(), "00:00:000");

    t.control->followPosition(0.5f);
    EXPECT_FALSE(bubble->isHidden());
    EXPECT_TRUE(t.control->hideInfoTimer()->isActive());
    EXPECT_EQ(t.control->hideInfoTimer()->interval(), 2000);
    // Centred over the handle, its lower edge 4 pixels into the handle's top.
    const QRect handle = t.control->positionHandle()->geometry().translated(t.control->pos());
    EXPECT_EQ(bubble->x(), handle.x() + handle.width() / 2 - 50);
    EXPECT_EQ(bubble->y(), handle.y() - 36);

    t.control->hideInfoTimerFired();
    EXPECT_TRUE(bubble->isHidden());
    // The same position again changes nothing and shows nothing.
    t.control->followPosition(0.5f);
    EXPECT_TRUE(bubble->isHidden());
}

TEST(ShuttleControl, PressShowsTheBubbleAndReleaseRestartsItsTimer)
{
    Timeline t;
    QTest::mousePress(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(10, 18));  // no change of position
    EXPECT_FALSE(t.control->timeBubble()->isHidden());
    EXPECT_FALSE(t.control->hideInfoTimer()->isActive());
    QTest::mouseRelease(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(10, 18));
    EXPECT_TRUE(t.control->hideInfoTimer()->isActive());
}

TEST(ShuttleControl, BubbleGoesWithTheControl)
{
    QWidget parent;
    QPointer<DMShuttleInfoWidget> bubble;
    {
        auto control = std::make_unique<DMShuttleControl>(&parent);
        bubble = control->timeBubble();
        ASSERT_FALSE(bubble.isNull());
    }
    EXPECT_TRUE(bubble.isNull());
}

TEST(ShuttleControl, LimitsRangeAndReset)
{
    Timeline t;
    QSignalSpy changed(t.control, &DMShuttleControl::sliderChanged);
    t.control->setPosition(1.5f, true);
    EXPECT_FLOAT_EQ(t.control->position(), 1.0f);
    t.control->setPosition(-2.0f, false);
    EXPECT_FLOAT_EQ(t.control->position(), 0.0f);
    EXPECT_EQ(changed.count(), 1);

    t.control->followPosition(0.7f);
    t.control->setInPointToPosition();
    t.control->resetPoints();
    EXPECT_FLOAT_EQ(t.control->position(), 0.0f);
    EXPECT_FLOAT_EQ(t.control->inPoint(), 0.0f);
    EXPECT_FLOAT_EQ(t.control->outPoint(), 1.0f);
    EXPECT_EQ(t.control->draggedHandle(), 0);
}

TEST(ShuttleControl, HandleAndMarkersSitOnTheTrack)
{
    Timeline t;
    EXPECT_EQ(t.control->size(), QSize(200, 36));
    QLabel* handle = t.control->positionHandle();
    EXPECT_EQ(handle->size(), QSize(12, 28));  // half the picture
    EXPECT_EQ(t.control->inMarker()->size(), QSize(8, 28));

    t.control->followPosition(0.5f);
    EXPECT_EQ(handle->pos(), QPoint(94, 4));  // 180 x 0.5 + 10 - 6, rounded
    EXPECT_EQ(t.control->inMarker()->pos(), QPoint(6, 4));
    EXPECT_EQ(t.control->outMarker()->pos(), QPoint(186, 4));

    t.control->followPosition(0.1f);
    t.control->updateLayout(true);
    EXPECT_EQ(handle->pos(), QPoint(94, 4));  // centred whatever the position
}

TEST(ShuttleControl, AnEmptyRangeKeepsEverythingAtTheStart)
{
    Timeline t;
    t.control->setRange(2, 2);
    t.control->setPosition(5, false);
    EXPECT_FLOAT_EQ(t.control->position(), 2.0f);
    EXPECT_EQ(t.control->positionHandle()->x(), 4);
    QTest::mousePress(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(150, 18));
    EXPECT_FLOAT_EQ(t.control->position(), 2.0f);
}

TEST(ShuttleControl, DisplayRangeShowsTheRangeAsSecondsUntilTheNextSetRange)
{
    Timeline t;
    // The field and the labels exist but nothing shows them.
    EXPECT_TRUE(t.control->valueField()->isHidden());
    EXPECT_TRUE(t.control->minimumLabel()->isHidden());
    EXPECT_TRUE(t.control->maximumLabel()->isHidden());

    t.control->setDisplayRange(0, 90);  // 0..1 as a minute and a half
    t.control->followPosition(0.5f);
    EXPECT_FLOAT_EQ(t.control->position(), 0.5f);  // the position itself stays in the range
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), "00:45:000");
    EXPECT_EQ(t.control->valueField()->text().toStdString(), "45.00");
    EXPECT_EQ(t.control->minimumLabel()->text().toStdString(), "0.00");
    EXPECT_EQ(t.control->maximumLabel()->text().toStdString(), "90.00");
    t.control->followPosition(0.75f);
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), "01:07:500");

    t.control->setRange(0, 1);
    EXPECT_FALSE(t.control->displayMapping());
    EXPECT_EQ(t.control->maximumLabel()->text().toStdString(), "1.00");
    t.control->followPosition(0.25f);
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), "00:00:250");
}

struct TypedCase {
    const char* text;
    float position;  // the range 0..1 shown as 0..90, limits 0 and 1
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c)
{
    return os << c.text;
}

class ShuttleTypedValueTest : public testing::TestWithParam<TypedCase> {};

TEST_P(ShuttleTypedValueTest, ATypedSecondIsAUserChangeOfThePosition)
{
    Timeline t;
    t.control->setDisplayRange(0, 90);
    QSignalSpy started(t.control, &DMShuttleControl::editingStarted);
    QSignalSpy changed(t.control, &DMShuttleControl::sliderChanged);
    QLineEdit* field = t.control->valueField();
    field->setText(QString::fromUtf8(GetParam().text));
    field->setModified(true);
    t.control->textEdited();
    EXPECT_NEAR(t.control->position(), GetParam().position, 1e-6f);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(field->isModified());

    // Leaving the field again without typing changes nothing.
    t.control->textEdited();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

const TypedCase kTypedCases[] = {
    {"30", 0.333333f},   // 30 of 90 seconds
    {"67.5", 0.75f},
    {"200", 1.0f},       // past the end: the upper limit
    {"-5", 0.0f},
    {"soon", 0.0f},      // not a number reads as 0
};

INSTANTIATE_TEST_SUITE_P(Field, ShuttleTypedValueTest, testing::ValuesIn(kTypedCases));

TEST(ShuttleControl, ScrollingKeepsTheHandleCentredAndMovesTheTrackUnderIt)
{
    Timeline t;
    t.control->setDisplayRange(0, 8);  // 0..1 as eight seconds

    t.control->scrollToPosition(0.25f);
    EXPECT_FLOAT_EQ(t.control->position(), 0.25f);
    EXPECT_FLOAT_EQ(t.control->minimum(), -0.25f);
    EXPECT_FLOAT_EQ(t.control->maximum(), 0.75f);
    EXPECT_FLOAT_EQ(t.control->displayMinimum(), -2.0f);
    EXPECT_FLOAT_EQ(t.control->displayMaximum(), 6.0f);
    EXPECT_EQ(t.control->positionHandle()->pos(), QPoint(94, 4));
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), "00:02:000");
    // The in point 0 now lies a quarter along the track: 180 x 0.25 + 10 - 4, rounded.
    EXPECT_EQ(t.control->inMarker()->x(), 51);

    t.control->scrollToPosition(0.75f);
    EXPECT_FLOAT_EQ(t.control->minimum(), 0.25f);
    EXPECT_FLOAT_EQ(t.control->displayMinimum(), 2.0f);
    EXPECT_EQ(t.control->positionHandle()->pos(), QPoint(94, 4));
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), "00:06:000");

    // The limits stay where they were: the position stops at the end, still centred.
    t.control->scrollToPosition(2.0f);
    EXPECT_FLOAT_EQ(t.control->position(), 1.0f);
    EXPECT_FLOAT_EQ(t.control->minimum(), 0.5f);
    EXPECT_FLOAT_EQ(t.control->maximum(), 1.5f);
    EXPECT_EQ(t.control->timeBubble()->text().toStdString(), "00:08:000");
    EXPECT_EQ(t.control->positionHandle()->pos(), QPoint(94, 4));

    // A press reads the shifted track: its start is now 0.5.
    QTest::mousePress(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(55, 18));
    EXPECT_FLOAT_EQ(t.control->position(), 0.75f);
    QTest::mouseRelease(t.control, Qt::LeftButton, Qt::NoModifier, QPoint(55, 18));
}

TEST(ShuttleControl, ScrollingAnEmptyRangeMovesNothing)
{
    Timeline t;
    t.control->setRange(2, 2);
    t.control->scrollToPosition(5);
    EXPECT_FLOAT_EQ(t.control->position(), 2.0f);
    EXPECT_FLOAT_EQ(t.control->minimum(), 2.0f);
    EXPECT_FLOAT_EQ(t.control->maximum(), 2.0f);
}

}  // namespace
