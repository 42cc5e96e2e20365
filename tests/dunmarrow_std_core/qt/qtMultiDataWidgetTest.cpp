// The form widget: row heights and placement, folding sections, what each editor
// stores and signals, and the entries that never store a value the user did not see.

#include <ostream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/qt/MultiData.h"
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"

namespace {

using Form = qtMultiDataWidget;

// Builds forms from MultiData records, works their editors as a user would and compares the
// widgets, the records and the dataEdited signal. A form keeps pointers to the caller's records
// and its editors write into them, so the records are created before the form and have to outlive
// its use of them. Editors are reached through formRows(), whose widget order depends on the kind
// of row. Some tests emit an editor's signal themselves or press a mouse button without releasing
// it, because that is the step the form reacts to.
MultiData intField(const char* label, int v, int lo, int hi)
{
    MultiData f(label);
    f.setIntWithLimits(v, lo, hi);
    return f;
}

MultiData doubleField(const char* label, double v, double lo, double hi)
{
    MultiData f(label);
    f.setDoubleWithLimits(v, lo, hi);
    return f;
}

// The name serves as the record's label and as the section's name, which other records list in
// their sections to be folded with it.
MultiData header(const char* name, bool open)
{
    MultiData f(name);
    f.value = MultiData::SectionHeader{name, open};
    return f;
}

// std::get throws when the record holds another kind, so reading a value also checks that an edit
// did not change the kind.
int intValue(const MultiData& f) { return std::get<MultiData::IntWithLimits>(f.value).value; }
double doubleValue(const MultiData& f) { return std::get<MultiData::DoubleWithLimits>(f.value).value; }

// The cast is unchecked: the first widget is a line edit in number rows, but an arrow button in a
// header row and a combo box in a choice row. A missing row or widget makes at() throw.
QLineEdit* entryOf(const Form& form, size_t row) { return static_cast<QLineEdit*>(form.formRows().at(row).widgets.at(0)); }
// The second widget is a slider just in number rows of a form built with sliders; in a header row
// it is the title button.
QSlider* sliderOf(const Form& form, size_t row) { return static_cast<QSlider*>(form.formRows().at(row).widgets.at(1)); }

// A parentless form gets its resize events once it shows. (Its minimum width follows
// its width, so a form starts narrow and is widened to the width a test needs.)
void showAt(Form& form, int w, int h)
{
    form.resize(w, h);
    form.show();
}

// Types into an entry the way a user does and leaves it through Return.
void typeInto(QLineEdit* entry, const char* text)
{
    // Selecting the old text first makes the typed characters replace it.
    entry->selectAll();
    QTest::keyClicks(entry, text);
    // QLineEdit emits editingFinished on Return when its validator accepts the text, and that is
    // what commits the entry.
    QTest::keyClick(entry, Qt::Key_Return);
}

// The values index the names array in the operator below, so a new kind needs its name at the same
// place there.
enum class Kind { Int, Double, Choice, Header, Flag, Text, Button, ButtonAfterInt, TwoButtons };

struct HeightCase {
    Kind kind;
    bool sliders;
    int height;
};

std::ostream& operator<<(std::ostream& os, const HeightCase& c)
{
    static const char* names[] = {"int", "double", "choice", "header", "flag", "text", "button", "button after int",
                                  "two buttons"};
    return os << names[int(c.kind)] << (c.sliders ? " with sliders" : "");
}

class MultiDataRowHeights : public testing::TestWithParam<HeightCase> {};

}  // namespace

TEST_P(MultiDataRowHeights, GiveTheFormItsMinimumHeight)
{
    const HeightCase c = GetParam();
    std::vector<MultiData> records;
    switch (c.kind) {
    case Kind::Int: records.push_back(intField("Count", 3, 0, 10)); break;
    case Kind::Double: records.push_back(doubleField("Strength", 0.5, 0, 1)); break;
    case Kind::Choice: records.push_back(MultiData("Fade").setStringArray({"None", "Cross"}, 0)); break;
    case Kind::Header: records.push_back(header("Advanced", true)); break;
    case Kind::Flag: records.emplace_back("Flag").value = MultiData::Flag{true}; break;
    case Kind::Text: records.push_back(MultiData("Name").setString("short")); break;
    case Kind::Button: records.push_back(MultiData("Show Location").setButton(nullptr)); break;
    case Kind::ButtonAfterInt:
        records.push_back(intField("Count", 3, 0, 10));
        records.push_back(MultiData("Show Location").setButton(nullptr));
        break;
    case Kind::TwoButtons:
        records.push_back(MultiData("One").setButton(nullptr));
        records.push_back(MultiData("Two").setButton(nullptr));
        break;
    }
    // The pointers are collected once the vector is complete, because a later push_back could move
    // the records and leave them dangling.
    std::vector<MultiData*> fields;
    for (MultiData& r : records)
        fields.push_back(&r);
    Form form(nullptr, fields, c.sliders);
    form.resize(400, 300);
    EXPECT_EQ(form.minimumHeight(), c.height);
}

// A plain row takes a 24-pixel line and 5 pixels of spacing, 29 together; a slider adds a second
// line, 24 + 24 + 5 = 53. A button alone takes 45, but 55 after a number row, while a second
// button directly below another stays at 45.
INSTANTIATE_TEST_SUITE_P(Table, MultiDataRowHeights,
                         testing::Values(HeightCase{Kind::Int, false, 29}, HeightCase{Kind::Int, true, 53},
                                         HeightCase{Kind::Double, false, 29}, HeightCase{Kind::Double, true, 53},
                                         HeightCase{Kind::Choice, false, 31}, HeightCase{Kind::Header, false, 29},
                                         HeightCase{Kind::Flag, false, 29}, HeightCase{Kind::Text, false, 29},
                                         HeightCase{Kind::Button, false, 45},
                                         HeightCase{Kind::ButtonAfterInt, false, 29 + 55},
                                         HeightCase{Kind::TwoButtons, false, 45 + 45}));

TEST(MultiDataWidget, AnEmptyOrAllHiddenListGivesHeightZeroAndWidth200)
{
    Form empty(nullptr, {}, false);
    EXPECT_EQ(empty.minimumSize(), QSize(200, 0));
    // The second constructor argument hides the record from the form.
    MultiData hidden("Secret", true);
    hidden.setIntWithLimits(7, 0, 10);
    Form allHidden(nullptr, {&hidden}, true);
    EXPECT_EQ(allHidden.minimumSize(), QSize(200, 0));
    EXPECT_TRUE(allHidden.formRows().empty());
    // A hidden record gets no widgets at all, not merely invisible ones.
    EXPECT_TRUE(allHidden.findChildren<QWidget*>().isEmpty());
}

TEST(MultiDataWidget, PlacesEntriesInTheValueColumnPastTheWidestLabel)
{
    MultiData a = intField("A", 1, 0, 10);
    MultiData wide = intField("A wider label", 2, 0, 10);
    MultiData text("Where");
    text.setString("A read-only text long enough to wrap over more than one line inside a narrow form");
    QWidget holder;
    Form* form = new Form(&holder, {&a, &wide, &text}, false);
    holder.show();
    form->resize(300, 200);
    // The second row has the widest label. Labels start at x = 10, so adding 15 leaves 5 pixels
    // between that label and the entries.
    const int valueX = form->formRows()[1].label->width() + 15;
    EXPECT_EQ(entryOf(*form, 0)->pos(), QPoint(valueX, 0));
    EXPECT_EQ(entryOf(*form, 1)->pos(), QPoint(valueX, 29));
    // The entry fills what is left of the 300 pixels, less a margin of 10 at the right.
    EXPECT_EQ(entryOf(*form, 0)->width(), 300 - valueX - 10);
    EXPECT_EQ(entryOf(*form, 0)->height(), 24);
    EXPECT_EQ(form->formRows()[0].label->x(), 10);
    QLabel* wrapped = static_cast<QLabel*>(form->formRows()[2].widgets[0]);
    // The label is centred on a 24-pixel line, and the wrapped text starts level with the label's
    // top. A label 16 high, for example, gives an offset of 4.
    const int d = (24 - form->formRows()[2].label->height()) / 2;
    EXPECT_EQ(wrapped->pos(), QPoint(valueX, 58 + d));
    EXPECT_EQ(wrapped->width(), 300 - valueX - 10);
    EXPECT_TRUE(wrapped->wordWrap());
    EXPECT_GT(wrapped->height(), 24);
    // The third row starts at 2 x 29 = 58. It grows with the wrapped text but is not lower than
    // one line, and the usual 5 pixels follow.
    EXPECT_EQ(form->minimumHeight(), 58 + std::max(24, d + wrapped->height()) + 5);
}

TEST(MultiDataWidget, ANarrowValueColumnKeepsItsEntriesFiftyWide)
{
    MultiData longLabel = intField("A label so long that the value column starts far right", 1, 0, 10);
    QWidget holder;
    Form* form = new Form(&holder, {&longLabel}, false);
    holder.show();
    form->resize(200, 100);
    const int valueX = form->formRows()[0].label->width() + 15;
    // Beyond 140, less than 50 pixels would remain of the 200 after the margin of 10, so the lower
    // limit for the width really comes into play.
    ASSERT_GT(valueX, 140);
    EXPECT_EQ(entryOf(*form, 0)->width(), 50);
    // The last pixel column of a 50-wide entry is valueX + 49, and the right margin of 10 is added
    // to that.
    EXPECT_EQ(form->minimumWidth(), valueX + 49 + 10);
}

TEST(MultiDataWidget, WithSlidersTheEntrySitsAtTheRightOfASecondLine)
{
    MultiData count = intField("Count", 30, 0, 100);
    QWidget holder;
    Form* form = new Form(&holder, {&count}, true);
    holder.show();
    form->resize(400, 100);
    EXPECT_EQ(entryOf(*form, 0)->geometry(), QRect(340, 24, 50, 24));
    // The slider is 326 wide and runs from 10 to 336, which leaves 4 pixels before the entry at
    // 400 - 50 - 10 = 340.
    EXPECT_EQ(sliderOf(*form, 0)->geometry(), QRect(10, 24, 400 - 74, 24));
    EXPECT_EQ(sliderOf(*form, 0)->value(), 30);
    EXPECT_EQ(form->formRows()[0].label->y(), (24 - form->formRows()[0].label->height()) / 2);
}

TEST(MultiDataWidget, ARowOfTwoSectionsShowsOnlyWhileBothAreOpen)
{
    MultiData first = header("First", true);
    MultiData second = header("Second", true);
    MultiData both = intField("In both", 1, 0, 10);
    // A row may belong to several sections, and one folded section is enough to hide it.
    both.sections = {"First", "Second"};
    MultiData after = intField("After", 2, 0, 10);
    Form form(nullptr, {&both, &first, &second, &after}, false);  // rows need not follow their header
    showAt(form, 300, 300);
    QWidget* entry = entryOf(form, 0);
    QToolButton* firstArrow = static_cast<QToolButton*>(form.formRows()[1].widgets[0]);
    // Either widget of a header folds its section: the first is the arrow, the second the title.
    QPushButton* secondTitle = static_cast<QPushButton*>(form.formRows()[2].widgets[1]);
    // The place is noted while both sections are open, so the later checks can measure the shift
    // from it.
    const int afterOpenY = entryOf(form, 3)->y();
    EXPECT_TRUE(entry->isVisible());

    QSignalSpy edited(&form, &Form::dataEdited);
    QTest::mousePress(firstArrow, Qt::LeftButton);  // fold First
    EXPECT_FALSE(std::get<MultiData::SectionHeader>(first.value).open);
    EXPECT_EQ(firstArrow->arrowType(), Qt::RightArrow);
    EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(form.formRows()[0].label->isVisible());
    EXPECT_EQ(entryOf(form, 3)->y(), afterOpenY - 29);  // the rows below move up
    QTest::mousePress(secondTitle, Qt::LeftButton);     // fold Second too
    QTest::mousePress(firstArrow, Qt::LeftButton);      // open First again
    EXPECT_FALSE(entry->isVisible()) << "Second is still folded";
    QTest::mousePress(secondTitle, Qt::LeftButton);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(firstArrow->arrowType(), Qt::DownArrow);
    EXPECT_EQ(entryOf(form, 3)->y(), afterOpenY);
    // Four presses were made, and folding and opening both count as edits of the header's record.
    EXPECT_EQ(edited.count(), 4);
    EXPECT_EQ(edited.at(0).at(0).value<MultiData*>(), &first);
}

TEST(MultiDataWidget, TheWidestLabelOfAFoldedRowStillSetsTheValueColumn)
{
    MultiData section = header("More", false);
    MultiData folded = intField("A very long label in the folded section", 1, 0, 10);
    folded.sections = {"More"};
    MultiData shown = intField("Short", 2, 0, 10);
    Form form(nullptr, {&section, &folded, &shown}, false);
    showAt(form, 500, 200);
    // The column keeps clear of labels that are hidden at the moment, so the entries do not jump
    // sideways when a section opens.
    EXPECT_EQ(entryOf(form, 2)->x(), form.formRows()[1].label->width() + 15);
    EXPECT_EQ(entryOf(form, 2)->y(), 29);  // the header's row, then this one
}

TEST(MultiDataWidget, HiddenFieldsGetNoRowAndNeverChange)
{
    MultiData hidden("Hidden", true);
    hidden.setIntWithLimits(7, 0, 10);
    MultiData shown = intField("Shown", 1, 0, 10);
    Form form(nullptr, {&hidden, &shown}, true);
    // Row numbers count just the records that got a row, so the shown record is row 0 although it
    // is second in the list.
    ASSERT_EQ(form.formRows().size(), 1u);
    EXPECT_EQ(form.formRows()[0].field, &shown);
    typeInto(entryOf(form, 0), "9");
    // Moving the slider stores its value as well, so the 3 replaces the 9 typed before.
    sliderOf(form, 0)->setValue(3);
    EXPECT_EQ(intValue(shown), 3);
    EXPECT_EQ(intValue(hidden), 7);
}

TEST(MultiDataWidget, BuildingEmitsNothing)
{
    MultiData a = intField("A", 1, 0, 10);
    MultiData b = doubleField("B", 0.5, 0, 1);
    MultiData c("C");
    c.setStringArray({"x", "y"}, 1);
    Form form(nullptr, {&a, &b, &c}, true);
    QSignalSpy edited(&form, &Form::dataEdited);
    form.resize(500, 200);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(static_cast<QComboBox*>(form.formRows()[2].widgets[0])->currentIndex(), 1);
    // A double's slider runs from 0 to 10000 whatever the limits are, so 0.5 between 0 and 1 sits
    // at 5000.
    EXPECT_EQ(sliderOf(form, 1)->value(), 5000);
}

TEST(MultiDataWidget, ADoubleSliderOverOneToAThousandAtHalfwayStores500Point5)
{
    MultiData zoom = doubleField("Zoom", 1, 1, 1000);
    Form form(nullptr, {&zoom}, true);
    QSignalSpy edited(&form, &Form::dataEdited);
    sliderOf(form, 0)->setValue(5000);
    // The value is the lower limit plus the slider's share of the span: 1 + 999 x 5000 / 10000 =
    // 500.5, which a double holds exactly.
    EXPECT_EQ(doubleValue(zoom), 500.5);
    EXPECT_EQ(entryOf(form, 0)->text(), QString("500.5"));
    EXPECT_EQ(edited.count(), 1);
}

TEST(MultiDataWidget, TypingADoubleMovesTheSliderWithoutRewritingTheValue)
{
    MultiData zoom = doubleField("Zoom", 1, 1, 1000);
    Form form(nullptr, {&zoom}, true);
    QSignalSpy edited(&form, &Form::dataEdited);
    typeInto(entryOf(form, 0), "250.125");
    EXPECT_EQ(doubleValue(zoom), 250.125);
    EXPECT_EQ(entryOf(form, 0)->text(), QString("250.125"));
    // The position is cut to a whole step: 249.125 / 999 x 10000 = 2493.7 becomes 2493. Reading
    // that back would give about 250.05, so the slider that follows must not store its own value
    // over the typed one.
    EXPECT_EQ(sliderOf(form, 0)->value(), int((250.125 - 1) / 999 * 10000));
    EXPECT_EQ(edited.count(), 1);
}

TEST(MultiDataWidget, ADoubleFieldWithEqualLimitsKeepsItsSliderAtTheStart)
{
    // Equal limits make the span 0, so the position cannot be found by dividing by it, and a moved
    // slider can store nothing but 3.
    MultiData fixed = doubleField("Fixed", 3, 3, 3);
    Form form(nullptr, {&fixed}, true);
    EXPECT_EQ(sliderOf(form, 0)->value(), 0);
    sliderOf(form, 0)->setValue(7000);
    EXPECT_EQ(doubleValue(fixed), 3.0);
    // A value far above its limits must be held to the last step before it becomes an int, since
    // converting a double that does not fit is undefined in C++.
    MultiData outside = doubleField("Outside", 1e300, 0, 1);
    Form other(nullptr, {&outside}, true);
    EXPECT_EQ(sliderOf(other, 0)->value(), 10000);
}

namespace {

struct ShownCase {
    double value;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const ShownCase& c)
{
    return os << c.value;
}

class MultiDataDoubleText : public testing::TestWithParam<ShownCase> {};

}  // namespace

TEST_P(MultiDataDoubleText, ShowsSixSignificantDigits)
{
    // The wide limits keep the tested values inside the range, so the text depends on the number
    // format alone.
    MultiData f = doubleField("Value", GetParam().value, -1e9, 1e9);
    Form form(nullptr, {&f}, false);
    EXPECT_EQ(entryOf(form, 0)->text(), QString(GetParam().text));
}

// Seven digits are one too many, so 1234567 is rounded and shown as 1.23457e+06; shorter numbers
// appear without trailing zeros.
INSTANTIATE_TEST_SUITE_P(Table, MultiDataDoubleText,
                         testing::Values(ShownCase{1234567, "1.23457e+06"}, ShownCase{0.5, "0.5"},
                                         ShownCase{-2.25, "-2.25"}, ShownCase{100, "100"},
                                         ShownCase{0.0001, "0.0001"}));

TEST(MultiDataWidget, LeavingAnEntryAsShownStoresNothing)
{
    MultiData big = doubleField("Big", 1234567, 0, 1e7);
    MultiData count = intField("Count", 5, 0, 10);
    Form form(nullptr, {&big, &count}, false);
    QSignalSpy edited(&form, &Form::dataEdited);
    // Emitting the signal directly stands for leaving the entry without typing. Parsing the shown
    // 1.23457e+06 would store 1234570, so unchanged text must not be read back.
    emit entryOf(form, 0)->editingFinished();
    emit entryOf(form, 1)->editingFinished();
    EXPECT_EQ(doubleValue(big), 1234567.0) << "not 1234570 from the shown text";
    EXPECT_EQ(intValue(count), 5);
    EXPECT_EQ(edited.count(), 0);
}

TEST(MultiDataWidget, AnIntTypedWithTheSlidersOnEmitsOnceAtTheSamePositionTwiceElsewhere)
{
    MultiData count = intField("Count", 5, 0, 100);
    Form form(nullptr, {&count}, true);
    QSignalSpy edited(&form, &Form::dataEdited);
    // The text 05 differs from the shown 5, so it counts as an edit although the number is the
    // same, and the slider has no move to report.
    typeInto(entryOf(form, 0), "05");  // the slider is already at 5
    EXPECT_EQ(intValue(count), 5);
    EXPECT_EQ(edited.count(), 1);
    typeInto(entryOf(form, 0), "42");
    EXPECT_EQ(intValue(count), 42);
    EXPECT_EQ(sliderOf(form, 0)->value(), 42);
    EXPECT_EQ(entryOf(form, 0)->text(), QString("42"));
    // Going to 42 adds two signals, one for the entry and one for the slider that moves with it,
    // so 1 + 2 = 3.
    EXPECT_EQ(edited.count(), 3);
}

TEST(MultiDataWidget, UpAndDownCommitThroughTheEditedSlot)
{
    MultiData count = intField("Count", 5, 0, 6);
    Form form(nullptr, {&count}, false);
    QSignalSpy edited(&form, &Form::dataEdited);
    QTest::keyClick(entryOf(form, 0), Qt::Key_Up);
    // The step from 5 to 6 reaches the record without Return, because it commits like a finished
    // edit.
    EXPECT_EQ(intValue(count), 6);
    QTest::keyClick(entryOf(form, 0), Qt::Key_Up);  // past the maximum: refused
    EXPECT_EQ(intValue(count), 6);
    EXPECT_EQ(edited.count(), 1);
}

namespace {

// One attempt on a field that stores 5: the text typed and what the entry shows afterwards. A 5
// there means that the typed text was refused.
struct RefusedCase {
    bool isDouble;
    const char* typed;
    const char* shownAfter;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c)
{
    return os << (c.isDouble ? "double " : "int ") << '"' << c.typed << '"';
}

class MultiDataRefusedEntry : public testing::TestWithParam<RefusedCase> {};

}  // namespace

TEST_P(MultiDataRefusedEntry, PutsTheStoredValueBackWhenTheFocusLeaves)
{
    const RefusedCase c = GetParam();
    MultiData number = c.isDouble ? doubleField("Value", 5, 0, 10000) : intField("Value", 5, 0, 10000);
    MultiData other = intField("Other", 1, 0, 10);
    QWidget window;
    Form* form = new Form(&window, {&number, &other}, false);
    form->resize(300, 100);
    window.show();
    window.activateWindow();
    // Focus changes reach the entries while their window is active, and the test depends on the
    // entry losing the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy edited(form, &Form::dataEdited);
    QLineEdit* entry = entryOf(*form, 0);
    entry->setFocus();
    entry->selectAll();
    // keyClicks sends nothing for an empty text, so the entry is emptied by deleting the
    // selection.
    if (*c.typed)
        QTest::keyClicks(entry, c.typed);
    else
        QTest::keyClick(entry, Qt::Key_Backspace);  // an empty entry
    entryOf(*form, 1)->setFocus();
    EXPECT_EQ(entry->text(), QString(c.shownAfter));
    // The entry and the record must agree in every row; the text 1. is kept as typed and stands
    // for the stored 1.
    EXPECT_EQ(c.isDouble ? doubleValue(number) : double(intValue(number)), QString(c.shownAfter).toDouble());
    // None of the rows types a 5 itself, so that text can stand for a refusal, which must not be
    // reported as an edit.
    EXPECT_EQ(edited.count(), QString(c.shownAfter) == "5" ? 0 : 1);
}

// The limits are 0 and 10000, so 20000 and an empty text bring back the 5, while 1. and 9999 are
// stored and stay as typed.
INSTANTIATE_TEST_SUITE_P(Table, MultiDataRefusedEntry,
                         testing::Values(RefusedCase{false, "20000", "5"}, RefusedCase{false, "", "5"},
                                         RefusedCase{true, "", "5"}, RefusedCase{true, "20000", "5"},
                                         RefusedCase{true, "1.", "1."}, RefusedCase{false, "9999", "9999"}));

TEST(MultiDataWidget, ReturnOverARefusedNumberShowsTheStoredValueAndIsHeldBack)
{
    MultiData count = intField("Count", 5, 0, 10000);
    QWidget window;
    Form* form = new Form(&window, {&count}, false);
    QLineEdit* entry = entryOf(*form, 0);
    entry->selectAll();
    QTest::keyClicks(entry, "20000");
    // The first Return puts the stored 5 back in place of the refused number and goes no further.
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(entry->text(), QString("5"));
    EXPECT_EQ(intValue(count), 5);
    // Once the entry shows the stored value, Return goes on as usual.
    QSignalSpy returned(entry, &QLineEdit::returnPressed);
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
}

TEST(MultiDataWidget, AChoiceStoresTheUsersPick)
{
    MultiData fade("Fade");
    fade.setStringArray({"None", "Cross", "Black"}, 0);
    Form form(nullptr, {&fade}, false);
    QSignalSpy edited(&form, &Form::dataEdited);
    auto* combo = static_cast<QComboBox*>(form.formRows()[0].widgets[0]);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QString("Cross"));
    combo->setCurrentIndex(2);  // a program change is no user pick
    EXPECT_EQ(edited.count(), 0);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex. The combo still
    // shows index 2 here, so the stored 1 comes from the signal's argument.
    emit combo->activated(1);
    EXPECT_EQ(std::get<MultiData::StringArray>(fade.value).selectedIndex, 1);
    EXPECT_EQ(edited.count(), 1);
}

TEST(MultiDataWidget, AButtonRunsItsCallbackAndAlwaysEmits)
{
    int calls = 0;
    MultiData withCallback("Show Location");
    withCallback.setButton([&calls] { ++calls; });
    MultiData without("Nothing");
    // A button without a callback must still report its press, which lets the owner react through
    // the signal.
    without.setButton(nullptr);
    Form form(nullptr, {&withCallback, &without}, false);
    showAt(form, 400, 200);
    QSignalSpy edited(&form, &Form::dataEdited);
    auto* first = static_cast<QPushButton*>(form.formRows()[0].widgets[0]);
    auto* second = static_cast<QPushButton*>(form.formRows()[1].widgets[0]);
    EXPECT_EQ(first->height(), 30);
    EXPECT_GE(first->width(), 100);
    // The button is centred in the whole form and does not follow the value column.
    EXPECT_EQ(first->x(), (400 - first->width()) / 2);
    EXPECT_EQ(second->y(), 45);
    QTest::mousePress(first, Qt::LeftButton);
    QTest::mousePress(second, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(edited.count(), 2);
    // The signal carries the record itself, so a receiver can tell which button was pressed.
    EXPECT_EQ(edited.at(1).at(0).value<MultiData*>(), &without);
}

TEST(MultiDataWidget, ACallbackMayDeleteTheForm)
{
    // A dialog's Close button deletes the form from its callback: the press ends there,
    // with nothing reported by the deleted form, and the window and the records outlive it.
    QWidget window;
    // The callback captures this pointer by reference, so it sees the form that is assigned
    // further down, after the callback was stored.
    Form* form = nullptr;
    int calls = 0;
    int edits = 0;
    MultiData count = intField("Count", 5, 0, 100);
    MultiData closer("Close");
    closer.setButton([&form, &calls] {
        ++calls;
        // The form and its button go while the button's press is still being handled, so nothing
        // of either may be used once the callback returns.
        delete form;
    });
    form = new Form(&window, {&count, &closer}, false);
    QObject::connect(form, &Form::dataEdited, [&edits] { ++edits; });
    // The plain pointer keeps its old address after the delete, so the checks read QPointers,
    // which turn null.
    const QPointer<Form> watched(form);
    const QPointer<QPushButton> button(static_cast<QPushButton*>(form->formRows().at(1).widgets.at(0)));
    ASSERT_FALSE(button.isNull());
    QTest::mousePress(button.data(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(edits, 0);
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(intValue(count), 5);
    EXPECT_STREQ(closer.label.c_str(), "Close");
    // The callback belongs to the record and not to the button, so it is still there after the
    // form has gone.
    EXPECT_TRUE(static_cast<bool>(std::get<MultiData::Button>(closer.value).callback));
}

TEST(MultiDataWidget, DestroyingTheFormLeavesTheRecordsAlone)
{
    MultiData count = intField("Count", 5, 0, 100);
    {
        QWidget window;
        Form* form = new Form(&window, {&count}, false);
        window.show();
        entryOf(*form, 0)->setFocus();
        // The text is changed but not committed, and the entry is destroyed with it at the end of
        // the block; that must not store the 20.
        entryOf(*form, 0)->setText("20");
    }
    EXPECT_EQ(intValue(count), 5);
}

TEST(MultiData, RecordsCopyTheirValueAndChainTheirSetters)
{
    int calls = 0;
    MultiData button("Run");
    button.setButton([&calls] { ++calls; });
    button.sections = {"A"};
    MultiData copy(button);
    // The copy has a callback of its own that refers to the same counter, so calling it shows
    // here.
    std::get<MultiData::Button>(copy.value).callback();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(copy.sections, std::vector<DMString>{"A"});
    // A record with no setter called holds an empty choice list with index 0.
    EXPECT_EQ(MultiData("Empty").kind(), MultiData::kStringArray);
    EXPECT_EQ(std::get<MultiData::StringArray>(MultiData("Empty").value).selectedIndex, 0);
    MultiData chained("N");
    EXPECT_EQ(&chained.setIntWithLimits(1, 0, 2), &chained);
    EXPECT_EQ(chained.kind(), MultiData::kIntWithLimits);
    // A later setter replaces the value along with its kind, so a record holds one kind at a time.
    chained.setString("text");
    EXPECT_EQ(chained.kind(), MultiData::kString);
}

// A read-only form in a dialog, as the photo facts show: the form is laid out narrow
// first and then widened by the dialog's layout; each value must end up one line high,
// level with its label, and the rows evenly spaced.
TEST(MultiDataWidget, TextValuesInADialogStayLevelWithTheirLabels)
{
    std::vector<MultiData> records;
    // Short texts that still break (after a slash, at a space) when the column is narrow.
    for (const char* text : {"3000x2000", "8", "1/250", "f/8", "Model X"})
        records.push_back(MultiData("Shutter Speed:").setString(text));
    std::vector<MultiData*> fields;
    for (MultiData& r : records)
        fields.push_back(&r);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(15, 25, 15, 25);
    auto* form = new Form(&dialog, fields, false);
    // The rows are laid out once at the narrow starting width, where texts may wrap; widening must
    // undo the extra height this gives them.
    form->layoutRows();
    layout->addWidget(form);
    dialog.setMinimumWidth(300);
    dialog.show();
    QApplication::processEvents();
    const auto& rows = form->formRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* value = static_cast<QLabel*>(rows[i].widgets.at(0));
        SCOPED_TRACE(value->text().toStdString());
        // Comparing the middles catches a value that kept the height of two lines or was placed
        // from an outdated height.
        EXPECT_EQ(value->y() + value->height() / 2, rows[i].label->y() + rows[i].label->height() / 2);
        EXPECT_EQ(value->height(), rows[i].label->height());
        // The first row has none above it to measure from. The others must lie 29 apart, the
        // height of a one-line row with its spacing.
        if (i > 0)
            EXPECT_EQ(rows[i].label->y() - rows[i - 1].label->y(), 29);
    }
}
