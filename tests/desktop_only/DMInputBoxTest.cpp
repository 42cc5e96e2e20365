// The numeric box: typed text truncated to the kind's step, printed without negative
// zero, clamped to its range once one is set; the signal order; the layout; entries
// left without an edit.

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMInputBox.h"
#include "tests/support/KeyRecorder.h"

namespace {

// Drives the box through its line edit as a user would: the helper selects the old text, types
// over it and presses Return, and the tests then read back both the number and the text shown. The
// kind chosen with setValueType decides the step factor, so it is set before a value goes in.
// Signals are watched with lambdas or spies to tell a user's edit from a value set by code.
void type(QLineEdit* entry, const QString& text)
{
    entry->selectAll();
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
}

struct TypedCase {
    int kind;
    const char* text;
    float value;
    const char* shown;
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c)
{
    return os << "kind " << c.kind << " \"" << c.text << '"';
}

class InputBoxTypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P(InputBoxTypedTest, TypedTextIsTruncatedToTheStep)
{
    const TypedCase& c = GetParam();
    DMInputBox box;
    box.setValueType(c.kind);
    // Starts away from zero, so a case that expects 0 fails if the typed text was not applied.
    box.setValue(1.0f);
    type(box.entry(), c.text);
    EXPECT_FLOAT_EQ(box.value(), c.value);
    // The float comparison above takes -0 and 0 as equal, so the sign bit is looked at separately.
    if (box.value() == 0.0f)
        EXPECT_FALSE(std::signbit(box.value())) << "negative zero";
    EXPECT_EQ(box.entry()->text(), c.shown);
}

// With a step factor of 1000, kind 4 turns 0.12345 into 123.45, cuts it to 123 and gives 0.123. In
// the same way -0.0004 becomes -0.4 and is cut to zero, which is where a minus sign could survive.
// Text that is not a finite number ends as 0.
const TypedCase kTypedCases[] = {
    {3, "7.9", 7.0f, "7"},
    {3, "-0.5", 0.0f, "0"},
    {3, "abc", 0.0f, "0"},
    {3, "-2.9", -2.0f, "-2"},
    {1, "12.99", 12.0f, "12"},
    {4, "0.12345", 0.123f, "0.123"},
    {4, "-0.0004", 0.0f, "0.000"},
    {0, "2.5", 2.5f, "2.500"},
    {4, "nan", 0.0f, "0.000"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, InputBoxTypedTest, testing::ValuesIn(kTypedCases));

// -1.2345 times 1000 is -1234.5, cut to -1234; rounding down would give -1.235 instead.
TEST(InputBox, NegativeValuesTruncateTowardZero)
{
    DMInputBox box;
    box.setValueType(4);
    type(box.entry(), "-1.2345");
    EXPECT_FLOAT_EQ(box.value(), -1.234f);
    EXPECT_EQ(box.entry()->text(), "-1.234");
}

// Kinds 2 and 5 are each entered after a factor of 1 or 1000 is in place, so a kind that set its
// own factor would show.
TEST(InputBox, KindsTwoAndFiveKeepTheStepFactor)
{
    DMInputBox box;
    EXPECT_EQ(box.stepFactor(), 1.0f);
    box.setValueType(2);
    EXPECT_EQ(box.stepFactor(), 1.0f);
    box.setValueType(4);
    box.setValueType(5);
    EXPECT_EQ(box.stepFactor(), 1000.0f);
    box.setValueType(3);
    box.setValueType(2);
    EXPECT_EQ(box.stepFactor(), 1.0f);
}

TEST(InputBox, EditingStartedComesFirstAndTheValueIsNewAtSliderChanged)
{
    DMInputBox box;
    box.setValueType(3);
    box.setValue(4);
    std::vector<std::string> order;
    // A value the box is not given here, so a handler that did not run is noticed.
    float seen = -1;
    QObject::connect(&box, &DMInputBox::editingStarted, [&](QWidget*) {
        order.push_back("started");
    });
    QObject::connect(&box, &DMInputBox::sliderChanged, [&](QWidget* w) {
        order.push_back("changed");
        seen = static_cast<DMInputBox*>(w)->value();
    });
    type(box.entry(), "9");
    EXPECT_EQ(order, (std::vector<std::string>{"started", "changed"}));
    EXPECT_FLOAT_EQ(seen, 9.0f);
}

TEST(InputBox, SetValueEmitsNothing)
{
    DMInputBox box;
    QSignalSpy changed(&box, &DMInputBox::sliderChanged);
    QSignalSpy started(&box, &DMInputBox::editingStarted);
    // The kind is left at its default, whose factor is 1, so 3.7 is cut to 3.
    box.setValue(3.7f);
    EXPECT_FLOAT_EQ(box.value(), 3.0f);
    EXPECT_EQ(box.entry()->text(), "3");
    EXPECT_EQ(changed.count() + started.count(), 0);
}

TEST(InputBox, EntryLeftWithoutAnEditAppliesNothing)
{
    DMInputBox box;
    box.setValueType(4);
    box.setValue(0.5f);
    QSignalSpy changed(&box, &DMInputBox::sliderChanged);
    QTest::keyClick(box.entry(), Qt::Key_Return);
    // Return gives the signal once; this second one stands for the entry losing focus.
    emit box.entry()->editingFinished();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FLOAT_EQ(box.value(), 0.5f);
}

TEST(InputBox, ClampsToItsRangeOnceOneIsSet)
{
    DMInputBox box;
    box.setValueType(3);
    type(box.entry(), "500");
    EXPECT_FLOAT_EQ(box.value(), 500.0f);  // no range set yet
    box.setRange(1, 100);
    type(box.entry(), "1e9");
    EXPECT_FLOAT_EQ(box.value(), 100.0f);
    type(box.entry(), "-4");
    EXPECT_FLOAT_EQ(box.value(), 1.0f);
}

TEST(InputBox, LayoutAtTheStripHeight)
{
    DMInputBox box;
    // The same size is set twice because a layout that worked from its previous result would drift
    // on the second call.
    box.setControlSize(100, 48);
    box.setControlSize(100, 48);
    EXPECT_EQ(box.size(), QSize(100, 48));
    EXPECT_EQ(box.background()->size(), QSize(100, 48));
    // Entry width w - |20 - h| = 72, centred, 20 high at y 14.
    EXPECT_EQ(box.entry()->geometry(), QRect(14, 14, 72, 20));
}

TEST(InputBox, KeysAndClicksStopAtTheBox)
{
    testsupport::KeyRecorder parent;
    auto* box = new DMInputBox(&parent);
    QTest::keyClick(box, Qt::Key_B);
    EXPECT_EQ(parent.keyPresses, 0);
}

}  // namespace
