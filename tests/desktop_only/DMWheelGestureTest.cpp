// The wheel gesture, alone and inside the slider: events inside one 30 ms step are
// summed into one step, only a gesture's first step starts an undo step, and a gesture
// ends 1000 ms after its last step. Time is played by firing the two timers' slots, so
// the cases do not depend on how busy the machine is; one case runs on the real clock.

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "desktop_only/DMSlider.h"
#include "desktop_only/DMWheelGesture.h"

namespace {

// One moment of a scripted scroll.
struct WheelMoment {
    enum Kind { Wheel, StepTimerExpires, GestureTimerExpires } kind;
    int delta;  // vertical angle delta of a Wheel moment
};

struct GestureCase {
    const char* name;
    std::vector<WheelMoment> script;
    // After the script: steps taken, undo steps started, and the sum of each step.
    std::vector<int> stepSums;
    int editingStarts;
};

std::ostream& operator<<(std::ostream& os, const GestureCase& c)
{
    return os << c.name;
}

using M = WheelMoment;
const GestureCase kGestureCases[] = {
    {"ThreeEventsInOneStep",
     {{M::Wheel, 120}, {M::Wheel, 120}, {M::Wheel, -40}, {M::StepTimerExpires, 0}},
     {200},
     1},
    // 500 ms later the gesture timer has not expired: a step without editingStarted.
    {"SecondStepInsideTheGesture",
     {{M::Wheel, 120}, {M::StepTimerExpires, 0}, {M::Wheel, 120}, {M::StepTimerExpires, 0}},
     {120, 120},
     1},
    // 1500 ms after that the gesture timer has expired: a new gesture.
    {"PauseStartsANewGesture",
     {{M::Wheel, 120},
      {M::StepTimerExpires, 0},
      {M::Wheel, 120},
      {M::StepTimerExpires, 0},
      {M::GestureTimerExpires, 0},
      {M::Wheel, 120},
      {M::StepTimerExpires, 0}},
     {120, 120, 120},
     2},
    {"NoEventsNoStep", {{M::StepTimerExpires, 0}}, {}, 0},
};

class WheelGestureTest : public testing::TestWithParam<GestureCase> {};

// Plays a script against the gesture class alone.
TEST_P(WheelGestureTest, GestureClassAlone)
{
    std::vector<int> sums;
    int starts = 0;
    QObject owner;
    DMWheelGesture gesture(&owner, [&](bool startsGesture, QPoint delta) {
        if (delta.isNull())
            return false;
        starts += startsGesture ? 1 : 0;
        sums.push_back(delta.y());
        return true;
    });
    EXPECT_TRUE(gesture.gestureEnded());
    for (const WheelMoment& m : GetParam().script) {
        if (m.kind == M::Wheel) {
            gesture.addDelta(QPoint(0, m.delta));
            EXPECT_TRUE(gesture.stepTimer()->isActive());
            EXPECT_TRUE(gesture.stepTimer()->isSingleShot());
            EXPECT_EQ(gesture.stepTimer()->interval(), 30);
        } else if (m.kind == M::StepTimerExpires) {
            gesture.stepTimer()->stop();
            gesture.scrollTimerFired();
        } else {
            gesture.gestureTimer()->stop();
            gesture.scrollFinishTimerFired();
        }
    }
    EXPECT_EQ(sums, GetParam().stepSums);
    EXPECT_EQ(starts, GetParam().editingStarts);
    if (!sums.empty()) {
        EXPECT_TRUE(gesture.gestureTimer()->isActive());
        EXPECT_TRUE(gesture.gestureTimer()->isSingleShot());
        EXPECT_EQ(gesture.gestureTimer()->interval(), 1000);
    }
}

void sendWheel(QWidget& w, int vertical, int horizontal = 0)
{
    QWheelEvent event(QPointF(50, 20), w.mapToGlobal(QPoint(50, 20)), QPoint(), QPoint(horizontal, vertical),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

// The same script through the slider: each step moves the value by
// (max - min) x sum / (width x 10) and emits sliderChanged once.
TEST_P(WheelGestureTest, SliderSteps)
{
    DMSlider slider;
    slider.setRange(-1000, 1000);
    slider.setControlSize(600, 48);
    slider.setValue(0);
    QSignalSpy changed(&slider, &DMSlider::sliderChanged);
    QSignalSpy started(&slider, &DMSlider::editingStarted);
    float expected = 0.0f;
    for (const WheelMoment& m : GetParam().script) {
        if (m.kind == M::Wheel) {
            sendWheel(slider, m.delta);
        } else if (m.kind == M::StepTimerExpires) {
            slider.wheelGesture()->stepTimer()->stop();
            slider.wheelGesture()->scrollTimerFired();
        } else {
            slider.wheelGesture()->gestureTimer()->stop();
            slider.wheelGesture()->scrollFinishTimerFired();
        }
    }
    for (int sum : GetParam().stepSums)
        expected += 2000.0f * float(sum) / float(600 * 10);
    EXPECT_EQ(changed.count(), int(GetParam().stepSums.size()));
    EXPECT_EQ(started.count(), GetParam().editingStarts);
    EXPECT_FLOAT_EQ(slider.value(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WheelGestureTest, testing::ValuesIn(kGestureCases),
                         [](const testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

TEST(SliderWheel, OneNotchOnA600PixelSliderMovesTwoHundredths)
{
    DMSlider slider;
    slider.setRange(0, 100);
    slider.setControlSize(600, 48);
    slider.setValue(50);
    sendWheel(slider, 120);
    slider.wheelGesture()->scrollTimerFired();
    EXPECT_FLOAT_EQ(slider.value(), 52.0f);
    // Horizontal scrolling counts against vertical: right moves down.
    sendWheel(slider, 0, 120);
    slider.wheelGesture()->scrollTimerFired();
    EXPECT_FLOAT_EQ(slider.value(), 50.0f);
}

TEST(SliderWheel, StepsStopAtTheEnabledLimits)
{
    DMSlider slider;
    slider.setRange(0, 100);
    slider.setControlSize(600, 48);
    slider.setValue(99);
    sendWheel(slider, 1200);
    slider.wheelGesture()->scrollTimerFired();
    EXPECT_FLOAT_EQ(slider.value(), 100.0f);
}

// On the real clock: the step fires by itself and the gesture ends by itself.
TEST(SliderWheel, TimersRunOnTheirOwn)
{
    DMSlider slider;
    slider.setRange(0, 100);
    slider.setControlSize(600, 48);
    QSignalSpy changed(&slider, &DMSlider::sliderChanged);
    QSignalSpy started(&slider, &DMSlider::editingStarted);
    sendWheel(slider, 120);
    sendWheel(slider, 120);
    EXPECT_TRUE(changed.wait(5000));
    EXPECT_EQ(started.count(), 1);
    EXPECT_FLOAT_EQ(slider.value(), 4.0f);
    QTRY_VERIFY_WITH_TIMEOUT(slider.wheelGesture()->gestureEnded(), 10000);
}

}  // namespace
