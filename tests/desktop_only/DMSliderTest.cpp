// The slider: where a press lands on the track, typed numbers through the display
// mapping, open-ended re-centring, tick marks and the layout of the handle and entry,
// entries left without an edit, and numbers in the C locale.

#include <ostream>

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMSlider.h"
#include "tests/support/KeyRecorder.h"
#include "tests/support/LocaleGuard.h"

namespace {

// Exercises the slider through its three inputs, mouse presses and moves, typed text and direct
// setters, and checks the value, the signals and the layout that result. The helper here selects
// the old text first so that the keys replace it, then presses Return to commit. Pixel
// expectations share one geometry: at width 600 the track runs from 18 to 582, 564 pixels long,
// and the handle and tick marks are placed 7 pixels left of their track point. A test about pixels
// therefore calls setControlSize before it reads positions.
void type(QLineEdit* entry, const QString& text)
{
    entry->selectAll();
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
}

// A move as the window system delivers it while the button is held.
void moveTo(QWidget& w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
}

struct PressCase {
    int x;
    float expected;  // over 0..100 on a 600-pixel slider, track 18..582
};

std::ostream& operator<<(std::ostream& os, const PressCase& c)
{
    return os << "x " << c.x;
}

class SliderPressTest : public testing::TestWithParam<PressCase> {};

TEST_P(SliderPressTest, PressSetsTheValueFromTheTrack)
{
    DMSlider slider;
    slider.setRange(0, 100);
    // With both limits off, the ends 0 and 100 in the cases come from the track alone.
    slider.setMinimumLimit(false, 0);
    slider.setMaximumLimit(false, 0);
    slider.setControlSize(600, 48);
    QSignalSpy started(&slider, &DMSlider::editingStarted);
    QSignalSpy changed(&slider, &DMSlider::sliderChanged);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(GetParam().x, 30));
    EXPECT_FLOAT_EQ(slider.value(), GetParam().expected);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(GetParam().x, 30));
}

// Between the ends the value is (x - 19) / 564 of the range: x 300 gives 281 / 564, about 49.8.
const PressCase kPressCases[] = {
    {0, 0.0f},
    {19, 0.0f},             // track start + 1 is the minimum
    {20, 100.0f / 564.0f},  // one pixel in
    {300, 100.0f * 281.0f / 564.0f},
    {583, 100.0f},          // w - 17 is the maximum
    {599, 100.0f},
};

INSTANTIATE_TEST_SUITE_P(Positions, SliderPressTest, testing::ValuesIn(kPressCases));

TEST(Slider, PressesAreClampedByTheEnabledLimitsAfterTheTrack)
{
    DMSlider slider;
    slider.setRange(0, 100);
    slider.setMinimumLimit(true, 20);
    slider.setMaximumLimit(true, 70);
    slider.setControlSize(600, 48);
    // x 5 lies left of the track and reads as 0, which the lower limit raises to 20. The button
    // stays down, so the move to 590 continues the same drag and reads 100, cut to 70.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
    EXPECT_FLOAT_EQ(slider.value(), 20.0f);
    moveTo(slider, QPoint(590, 30));
    EXPECT_FLOAT_EQ(slider.value(), 70.0f);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(590, 30));
    // Moves after the release change nothing.
    moveTo(slider, QPoint(300, 30));
    EXPECT_FLOAT_EQ(slider.value(), 70.0f);
}

TEST(Slider, TypedNumberGoesThroughTheDisplayMapping)
{
    DMSlider slider;
    slider.setRange(0, 1);
    slider.setDisplayRange(0, 200);
    // This format shows whole numbers: 0.5 of 0..200 reads "100", where the default would add two
    // decimals.
    slider.setValueFormat(1);
    slider.setValue(0.5f);
    EXPECT_EQ(slider.valueEntry()->text(), "100");
    QSignalSpy started(&slider, &DMSlider::editingStarted);
    QSignalSpy changed(&slider, &DMSlider::sliderChanged);
    type(slider.valueEntry(), "50");
    // 50 of the displayed 200 is a quarter, so the value in 0..1 becomes 0.25.
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(slider.valueEntry()->text(), "50");
}

struct TypedCase {
    const char* text;
    float expected;  // over 0..100 with limits 0..100 enabled
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c)
{
    return os << '"' << c.text << '"';
}

class SliderTypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P(SliderTypedTest, TypedTextIsReadAndClamped)
{
    DMSlider slider;
    slider.setRange(0, 100);
    // Starting from 40 makes each expected result, 0 included, a real change.
    slider.setValue(40);
    type(slider.valueEntry(), GetParam().text);
    EXPECT_FLOAT_EQ(slider.value(), GetParam().expected);
    EXPECT_FALSE(slider.valueEntry()->text().contains("nan"));
}

// Text that is no number and "nan" both end as 0, while "1e30" and "inf" stop at the upper limit.
const TypedCase kTypedCases[] = {
    {"25.5", 25.5f}, {"abc", 0.0f}, {"1e30", 100.0f}, {"-7", 0.0f}, {"nan", 0.0f}, {"inf", 100.0f},
};

INSTANTIATE_TEST_SUITE_P(Texts, SliderTypedTest, testing::ValuesIn(kTypedCases));

TEST(Slider, TypedNumbersBeyondTheRangeStayWhenTheLimitsAreOff)
{
    DMSlider slider;
    slider.setRange(0, 100);
    slider.setMinimumLimit(false, 0);
    slider.setMaximumLimit(false, 0);
    slider.setControlSize(600, 48);
    // A press stops at the track's ends, but typed text is held only by the limits, so 150 passes
    // here.
    type(slider.valueEntry(), "150");
    EXPECT_FLOAT_EQ(slider.value(), 150.0f);
    // The handle is drawn beyond the track's end: 18 + 1.5 x 564 - 7.
    EXPECT_EQ(slider.handlePosition().x(), 857);
}

TEST(Slider, EntryLeftWithoutAnEditAppliesNothing)
{
    DMSlider slider;
    slider.setRange(0, 1);
    // The entry rounds to two decimals, so applying its text again would turn 0.123 into 0.12.
    slider.setValue(0.123f);
    EXPECT_EQ(slider.valueEntry()->text(), "0.12");
    QSignalSpy started(&slider, &DMSlider::editingStarted);
    QSignalSpy changed(&slider, &DMSlider::sliderChanged);
    QTest::keyClick(slider.valueEntry(), Qt::Key_Return);
    // Return already makes QLineEdit emit editingFinished; this emits it once more without any
    // typing, as losing the focus would.
    emit slider.valueEntry()->editingFinished();
    EXPECT_FLOAT_EQ(slider.value(), 0.123f);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(Slider, OpenEndedRangeRecentresAtReleaseNotDuringTheDrag)
{
    DMSlider slider;
    slider.setRange(0, 100);
    slider.setMinimumLimit(false, 0);
    slider.setMaximumLimit(false, 0);
    slider.setDisplayRange(0, 10);
    slider.openEnded = true;
    slider.setControlSize(600, 48);
    slider.setValue(50);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(583, 30));
    EXPECT_FLOAT_EQ(slider.value(), 100.0f);
    // The range must hold still while the button is down, or the same pixel would mean a different
    // value during the drag.
    EXPECT_FLOAT_EQ(slider.minimum(), 0.0f);
    EXPECT_FLOAT_EQ(slider.maximum(), 100.0f);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(583, 30));
    // The width of 100 is kept and centred on the value: 100 - 50 and 100 + 50.
    EXPECT_FLOAT_EQ(slider.minimum(), 50.0f);
    EXPECT_FLOAT_EQ(slider.maximum(), 150.0f);
    // The display range moves by the same fraction.
    EXPECT_FLOAT_EQ(slider.displayMinimum(), 5.0f);
    EXPECT_FLOAT_EQ(slider.displayMaximum(), 15.0f);
    // The handle is back in the middle: 18 + 282 - 7.
    EXPECT_EQ(slider.handlePosition().x(), 293);
    // 100 is the middle of 50..150 and 10 the middle of 5..15, so the shown number survives the
    // shift.
    EXPECT_EQ(slider.valueEntry()->text(), "10.00");
}

TEST(Slider, SetValueRecentresAnOpenEndedRange)
{
    DMSlider slider;
    slider.setRange(0, 1);
    slider.setMinimumLimit(false, 0);
    slider.setMaximumLimit(false, 0);
    slider.openEnded = true;
    // Outside a drag the shift happens at once: the width 1 around 3 gives 2.5..3.5. The limits
    // are off so that 3 is not clamped first.
    slider.setValue(3);
    EXPECT_FLOAT_EQ(slider.minimum(), 2.5f);
    EXPECT_FLOAT_EQ(slider.maximum(), 3.5f);
}

struct TickCase {
    int count;
    int marks;
};

std::ostream& operator<<(std::ostream& os, const TickCase& c)
{
    return os << c.count << " ticks";
}

class SliderTickTest : public testing::TestWithParam<TickCase> {};

TEST_P(SliderTickTest, MarksAtBothEndsThenEveryInterval)
{
    DMSlider slider;
    slider.setTickCount(GetParam().count);
    slider.setControlSize(600, 48);
    const auto& ticks = slider.tickPositions();
    ASSERT_EQ(ticks.count, GetParam().marks);
    EXPECT_EQ(ticks.items[0], QPoint(11, 21));   // 18 - 7
    EXPECT_EQ(ticks.items[1], QPoint(575, 21));  // 582 - 7
    // The two ends come first, so inner marks start at index 2 and mark i sits at (i - 1) / count.
    // With count 4, mark 2 is at 18 + 141 - 7 = 152. For counts 0 and 1 the loop does not run, so
    // nothing is divided by 0.
    for (int i = 2; i < ticks.count; ++i)
        EXPECT_EQ(ticks.items[i].x(), int(18.0f + (float(i - 1) / float(GetParam().count)) * 564.0f - 7.0f + 0.5f));
}

// A count of n gives n + 1 marks, except that 0 still gives the two ends.
const TickCase kTickCases[] = {{10, 11}, {0, 2}, {1, 2}, {4, 5}};

INSTANTIATE_TEST_SUITE_P(Counts, SliderTickTest, testing::ValuesIn(kTickCases));

TEST(Slider, NewTickCountShowsAfterTheNextLayout)
{
    DMSlider slider;
    slider.setControlSize(600, 48);
    slider.setTickCount(2);
    EXPECT_EQ(slider.tickPositions().count, 11);
    // The size is the same as before, so this call must lay out again even without a resize.
    slider.setControlSize(600, 48);
    EXPECT_EQ(slider.tickPositions().count, 3);
}

TEST(Slider, LayoutAtTheStripHeight)
{
    DMSlider slider;
    EXPECT_EQ(slider.size(), QSize(200, 54));
    slider.setControlSize(600, 48);
    EXPECT_EQ(slider.size(), QSize(600, 48));
    EXPECT_EQ(slider.handlePosition().y(), 21);
    // The entry is centred: (600 - 70) / 2 = 265.
    EXPECT_EQ(slider.valueEntry()->geometry(), QRect(265, 5, 70, 18));
}

TEST(Slider, EmptyRangesDoNotDivideByZero)
{
    DMSlider slider;
    slider.setRange(5, 5);
    slider.setDisplayRange(3, 3);
    slider.setControlSize(600, 48);
    slider.setValue(5);
    // An empty range puts the handle at the track's start, 18 - 7.
    EXPECT_EQ(slider.handlePosition().x(), 11);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(300, 30));
    EXPECT_FLOAT_EQ(slider.value(), 5.0f);
    type(slider.valueEntry(), "7");
    EXPECT_FLOAT_EQ(slider.value(), 5.0f);
    // The entry is rewritten from the unchanged value, so the typed 7 gives way to the display
    // minimum.
    EXPECT_EQ(slider.valueEntry()->text(), "3.00");
    // A slider too narrow for its track keeps its value.
    slider.setRange(0, 100);
    // At width 20 the track's end, 20 - 18 = 2, falls left of its start at 18. The press then
    // takes the value from 40 to the minimum.
    slider.setControlSize(20, 48);
    slider.setValue(40);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 30));
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
}

TEST(Slider, KeysStopAtTheSlider)
{
    // Qt hands a key event that a widget ignores on to its parent, so a count of 0 means the
    // slider accepted both keys.
    testsupport::KeyRecorder parent;
    auto* slider = new DMSlider(&parent);
    QTest::keyClick(slider, Qt::Key_A);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(parent.keyPresses, 0);
}

TEST(Slider, NumbersUseAPointUnderACommaLocale)
{
    testsupport::CommaLocaleScope comma;
    // Without a comma locale in force the checks below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(comma.active());
    DMSlider slider;
    slider.setRange(0, 1);
    slider.setValue(0.25f);
    EXPECT_EQ(slider.valueEntry()->text(), "0.25");
    type(slider.valueEntry(), "0.5");
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

}  // namespace
