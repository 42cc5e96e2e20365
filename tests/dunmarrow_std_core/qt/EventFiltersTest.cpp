// The two event filters: Up and Down stepping a numeric entry, and the function filter.

#include <limits>
#include <memory>
#include <ostream>

#include <QAction>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/qt/qtLambdaEventFilter.h"
#include "dunmarrow_std_core/qt/qtLineEditIncrementFilter.h"

namespace {

// Sends key events to line edits with a filter installed and reads the outcome from the text, the
// signals and whether the key reached the entry. A StepCase table drives the stepping test, and
// separate tests cover limits, repeated steps, shortcuts and events that must pass. Filters made
// with new get the entry as parent, so Qt deletes them with it. The function filter is tested the
// same way, with lambdas that count or record what they are given.
enum class Check { None, Int, Double };

struct StepCase {
    const char* text;
    Check validator;
    int key;
    const char* expected;  // text afterwards
    bool consumed;         // the entry never saw the key
    int commits;           // editingFinished emitted by the filter
};

// Googletest prints a failing row through this operator and finds it by argument-dependent lookup,
// so it has to stay in the namespace of StepCase.
std::ostream& operator<<(std::ostream& os, const StepCase& c)
{
    return os << '"' << c.text << "\" " << (c.key == Qt::Key_Up ? "Up" : c.key == Qt::Key_Down ? "Down" : "other");
}

// Records whether a key press got past the filter to the entry.
class RecordingEdit : public QLineEdit {
public:
    // Qt runs event filters before the widget's own handler, so a key that a filter consumes
    // leaves this at 0.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ++presses;
        // The base class still handles the key, so an unfiltered press has its usual effect on the
        // entry.
        QLineEdit::keyPressEvent(e);
    }
};

class IncrementFilterSteps : public testing::TestWithParam<StepCase> {};

}  // namespace

TEST_P(IncrementFilterSteps, StepsByOneWhenTheValidatorTakesTheResult)
{
    const StepCase c = GetParam();
    RecordingEdit entry;
    // The entry owns its validator. With Check::None neither branch runs and a step has no limit
    // to meet.
    if (c.validator == Check::Int)
        entry.setValidator(new QIntValidator(-1000000, 999999, &entry));
    if (c.validator == Check::Double)
        entry.setValidator(new QDoubleValidator(-100.0, 100.0, 3, &entry));
    // setText is not checked against the validator, and the spies are created later, so preparing
    // the entry adds nothing to their counts.
    entry.setText(c.text);
    entry.installEventFilter(new qtLineEditIncrementFilter(&entry));
    QSignalSpy finished(&entry, &QLineEdit::editingFinished);
    QSignalSpy edited(&entry, &QLineEdit::textEdited);

    QTest::keyClick(&entry, Qt::Key(c.key));
    EXPECT_EQ(entry.text(), QString(c.expected));
    EXPECT_EQ(entry.presses, c.consumed ? 0 : 1);
    EXPECT_EQ(finished.count(), c.commits);
    // QLineEdit does not emit textEdited for setText, so a matching count means that the filter
    // reports a step as a user's edit would be reported.
    EXPECT_EQ(edited.count(), c.commits);
    // The spy holds no entry to read when nothing was committed, so the argument is looked at
    // after exactly one commit.
    if (c.commits == 1)
        EXPECT_EQ(edited.at(0).at(0).toString(), QString(c.expected));
}

// A step adds or subtracts 1 and writes the result with six significant digits: 0.5 becomes 1.5,
// and 999999 + 1 becomes 1e+06. A number whose step is refused still consumes the key, while text
// that is not a number, an empty entry or another key leaves the press to the entry.
INSTANTIATE_TEST_SUITE_P(
    Table, IncrementFilterSteps,
    testing::Values(StepCase{"0.5", Check::Double, Qt::Key_Up, "1.5", true, 1},
                    StepCase{"0", Check::Double, Qt::Key_Down, "-1", true, 1},
                    StepCase{"41", Check::None, Qt::Key_Up, "42", true, 1},
                    StepCase{"999999", Check::Int, Qt::Key_Up, "999999", true, 0},  // "1e+06" is refused
                    StepCase{"999999", Check::None, Qt::Key_Up, "1e+06", true, 1},
                    StepCase{"100", Check::Double, Qt::Key_Up, "100", true, 0},      // past the maximum
                    StepCase{"abc", Check::None, Qt::Key_Up, "abc", false, 0},
                    StepCase{"", Check::Int, Qt::Key_Down, "", false, 0},
                    StepCase{"5", Check::Int, Qt::Key_Left, "5", false, 0}));

TEST(IncrementFilter, AnIntEntryAtItsMaximumKeepsItsValueButConsumesTheKey)
{
    RecordingEdit entry;
    entry.setValidator(new QIntValidator(1, 100, &entry));
    entry.setText("100");
    entry.installEventFilter(new qtLineEditIncrementFilter(&entry));
    QSignalSpy finished(&entry, &QLineEdit::editingFinished);
    QTest::keyClick(&entry, Qt::Key_Up);
    EXPECT_EQ(entry.text(), QString("100"));
    EXPECT_EQ(entry.presses, 0);
    EXPECT_EQ(finished.count(), 0);
    // A refused step must not block the next one: 100 - 1 = 99 is within 1 to 100 and gives the
    // first commit.
    QTest::keyClick(&entry, Qt::Key_Down);
    EXPECT_EQ(entry.text(), QString("99"));
    EXPECT_EQ(finished.count(), 1);
}

TEST(IncrementFilter, EachStepCommitsOnce)
{
    QLineEdit entry;
    entry.setText("1");
    entry.installEventFilter(new qtLineEditIncrementFilter(&entry));
    QSignalSpy finished(&entry, &QLineEdit::editingFinished);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&entry, Qt::Key_Up);
    EXPECT_EQ(entry.text(), QString("4"));
    EXPECT_EQ(finished.count(), 3);
}

TEST(IncrementFilter, AWindowShortcutOnUpDoesNotFireInTheEntry)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* entry = new QLineEdit("2");
    layout->addWidget(entry);
    entry->installEventFilter(new qtLineEditIncrementFilter(entry));
    auto* action = new QAction(&window);
    action->setShortcut(Qt::Key_Up);
    window.addAction(action);
    QSignalSpy fired(action, &QAction::triggered);
    window.show();
    window.activateWindow();
    // A window shortcut fires in the active window, so the test cannot go on until this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    entry->setFocus();

    // Without the filter the shortcut would take the key.
    QLineEdit plain("2");
    layout->addWidget(&plain);
    plain.setFocus();
    QTest::keyClick(&plain, Qt::Key_Up);
    // This is the control: if the shortcut did not fire here, an unchanged count further down
    // would prove nothing.
    ASSERT_EQ(fired.count(), 1);

    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Up);
    // The count is still the 1 from the plain entry, and the text went from 2 to 3, so the key
    // became a step.
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(entry->text(), QString("3"));
    layout->removeWidget(&plain);
    // A widget deletes its children, and this one lives on the stack, so it is detached from the
    // window.
    plain.setParent(nullptr);
}

TEST(IncrementFilter, OtherEventsPassThrough)
{
    QLineEdit entry;
    // A filter on the stack is destroyed before the entry declared above it and so leaves the
    // parent's child list in time.
    qtLineEditIncrementFilter filter(&entry);
    QEvent show(QEvent::Show);
    // False tells Qt to deliver the event to its target.
    EXPECT_FALSE(filter.eventFilter(&entry, &show));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    EXPECT_FALSE(filter.eventFilter(&entry, &release));
    // Up on an object that is not a line edit reaches it too.
    QObject other;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_FALSE(filter.eventFilter(&other, &press));
}

TEST(LambdaEventFilter, BlocksOnlyWhenTheFunctionAnswersTrue)
{
    QLineEdit entry;
    int seen = 0;
    entry.installEventFilter(new qtLambdaEventFilter(&entry, [&seen](QObject*, QEvent* e) {
        // Releases pass through the filter too. Leaving them out gives one count per letter, and
        // the cast below needs a key event.
        if (e->type() != QEvent::KeyPress)
            return false;
        ++seen;
        return static_cast<QKeyEvent*>(e)->key() == Qt::Key_X;
    }));
    QTest::keyClicks(&entry, "axb");
    EXPECT_EQ(entry.text(), QString("ab"));
    // The blocked x is counted as well, because the function sees the key before it answers.
    EXPECT_EQ(seen, 3);
}

TEST(LambdaEventFilter, WithoutAFunctionLetsEverythingThrough)
{
    QLineEdit entry;
    auto* filter = new qtLambdaEventFilter(&entry, nullptr);
    entry.installEventFilter(filter);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The direct call checks the answer itself, and the typed text below checks the same through
    // Qt's delivery.
    EXPECT_FALSE(filter->eventFilter(&entry, &press));
    QTest::keyClicks(&entry, "ok");
    EXPECT_EQ(entry.text(), QString("ok"));
}

TEST(LambdaEventFilter, GetsTheWatchedObjectAndDiesWithItsParent)
{
    auto entry = std::make_unique<QLineEdit>();
    QObject* watchedSeen = nullptr;
    QPointer<qtLambdaEventFilter> filter = new qtLambdaEventFilter(entry.get(), [&](QObject* w, QEvent*) {
        watchedSeen = w;
        return false;
    });
    entry->installEventFilter(filter);
    QTest::keyClick(entry.get(), Qt::Key_A);
    EXPECT_EQ(watchedSeen, entry.get());
    // Deleting the entry deletes its child objects, and the QPointer turns null when the filter
    // goes.
    entry.reset();
    EXPECT_TRUE(filter.isNull());
}
