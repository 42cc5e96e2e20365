// The message boxes and the form dialog: which presses answer what, their texts and
// sheets, their size and placement, and a form filled in by keys.

#include <ostream>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/MessageBoxes.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/qt/MultiData.h"
#include "dunmarrow_std_core/qt/qtMultiDataWidget.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/ModalDriver.h"

using testsupport::whenModalShows;

namespace {

// Exercises the message boxes and the form dialog by pressing real buttons and keys and then
// reading the answer. A box made by createMessageBox is shown without blocking and polled through
// its result, while the run functions block until answered. For the blocking ones a callback has
// to be queued with whenModalShows before the call, because nothing after it runs until the dialog
// closes. The form dialog edits MultiData records through pointers, so its tests look at the
// records after it has closed. Tables of cases cover the button sets, each with the answer it
// should give.
enum class Press { FirstButton, SecondButton, Escape, Close };

// One row of the answer table: the button texts handed to createMessageBox, what the user does,
// and the result that should follow.
struct BoxCase {
    std::vector<const char*> buttons;
    Press press;
    int result;  // -1: the box stays open
};

// Lets the test framework name a failing case in words rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const BoxCase& c)
{
    os << c.buttons.size() << " buttons, ";
    switch (c.press) {
    case Press::FirstButton: return os << "first button";
    case Press::SecondButton: return os << "second button";
    case Press::Escape: return os << "Escape";
    case Press::Close: return os << "close";
    }
    return os;
}

// Carries out one user action on the box. The texts are those expected on the buttons, and at()
// throws if a case asks for a second button that it does not list.
void press(QMessageBox* box, Press p, const std::vector<QString>& texts)
{
    // Buttons are found by text, so the test does not depend on the order in which the box lists
    // them.
    const auto find = [&](const QString& text) -> QAbstractButton* {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    };
    switch (p) {
    case Press::FirstButton: find(texts.at(0))->click(); break;
    case Press::SecondButton: find(texts.at(1))->click(); break;
    case Press::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
    case Press::Close: box->close(); break;
    }
}

class ProgressBoxAnswers : public testing::TestWithParam<BoxCase> {};

}  // namespace

// The way the AI commands use the box: preset -1, show, read the result after events.
TEST_P(ProgressBoxAnswers, OnlyAButtonAnswersABoxOfSeveral)
{
    const BoxCase c = GetParam();
    GrowStringArray texts;
    std::vector<QString> expectedTexts;
    for (const char* t : c.buttons) {
        texts.push(GrowString(t));
        expectedTexts.push_back(QString::fromUtf8(t));
    }
    // Without texts the box still needs a way out, so one OK button is expected.
    if (expectedTexts.empty())
        expectedTexts.push_back("OK");
    QMessageBox* box = createMessageBox(nullptr, "Working", "Upscaling", texts);
    ASSERT_EQ(box->buttons().size(), int(expectedTexts.size()));
    // A dialog's result starts at 0, which would read as a press of the first button. show()
    // leaves the preset alone, whereas exec() would reset it.
    box->setResult(-1);
    box->show();
    QApplication::processEvents();
    press(box, c.press, expectedTexts);
    QApplication::processEvents();
    EXPECT_EQ(box->result(), c.result);
    // The box is visible exactly when it is unanswered, so a refused Escape must also leave it on
    // screen.
    EXPECT_EQ(box->isVisible(), c.result == -1);
    delete box;
}

// With a single button, Escape and closing count as pressing it and answer 0. With two buttons
// neither can be mapped to one of them, so the box stays open at -1 until a button is clicked.
INSTANTIATE_TEST_SUITE_P(Table, ProgressBoxAnswers,
                         testing::Values(BoxCase{{}, Press::FirstButton, 0},
                                         BoxCase{{"Cancel"}, Press::FirstButton, 0},
                                         BoxCase{{"Cancel"}, Press::Escape, 0},
                                         BoxCase{{"Cancel"}, Press::Close, 0},
                                         BoxCase{{"Assign", "Cancel"}, Press::SecondButton, 1},
                                         BoxCase{{"Assign", "Cancel"}, Press::FirstButton, 0},
                                         BoxCase{{"Assign", "Cancel"}, Press::Escape, -1},
                                         BoxCase{{"Assign", "Cancel"}, Press::Close, -1}));

TEST(MessageBoxes, CreateMessageBoxShowsItsTextCentredAsWrittenUnderTheSheets)
{
    QMessageBox* box = createMessageBox(nullptr, "Can't open <b>a&b.jpg</b>\nTry again", "Error", {});
    EXPECT_EQ(box->windowTitle(), QString("Error"));
    // The message is treated as plain text: markup characters are escaped and a newline becomes a
    // line break. Without the escaping a file name with tags in it would be formatted instead of
    // shown.
    EXPECT_EQ(box->text(), QString("<p align='center'>Can't open &lt;b&gt;a&amp;b.jpg&lt;/b&gt;<br>Try again</p>"));
    EXPECT_EQ(box->styleSheet(), QString::fromUtf8((baseStyleSheet() + pushButtonStyleSheet(false)).c_str()));
    // Creating the box does not show it; that is left to the caller.
    EXPECT_FALSE(box->isVisible());
    // This is the object name that Qt gives the label holding the text, used to check what the box
    // really displays.
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains("&lt;b&gt;"));
    // Centred on the primary screen at its adjusted size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's right and bottom are the last pixel inside, so a screen 1920 wide centres at (0 +
    // 1919) / 2 = 959.
    const QPoint screenCentre((screen.left() + screen.right()) / 2, (screen.top() + screen.bottom()) / 2);
    // The same rounding is used for the box: at a width of 401 it starts (401 - 1) / 2 = 200
    // pixels left of the centre. Dividing the plain width could differ by one pixel for even
    // sizes.
    EXPECT_EQ(box->pos(), screenCentre - QPoint((box->width() - 1) / 2, (box->height() - 1) / 2));
    delete box;
}

TEST(MessageBoxes, CreateMessageBoxTakesAnyTextLength)
{
    GrowString text;
    // 2000 times 13 characters gives 26000, so a length above 20000 shows that the text was not
    // cut to some fixed buffer.
    for (int i = 0; i < 2000; ++i)
        text += "long message ";
    QMessageBox* box = createMessageBox(nullptr, text, "Title", {"OK"});
    EXPECT_GT(box->text().size(), 20000);
    delete box;
}

namespace {

// One run of the blocking box. With no texts the box shows its own OK, and index 0 refers to that.
struct RunCase {
    std::vector<DMString> buttons;
    int pressed;  // index into the shown buttons
};

std::ostream& operator<<(std::ostream& os, const RunCase& c)
{
    return os << c.buttons.size() << " buttons, press " << c.pressed;
}

class CenteredMessageBoxRun : public testing::TestWithParam<RunCase> {};

}  // namespace

TEST_P(CenteredMessageBoxRun, AnswersTheIndexOfThePressedButton)
{
    const RunCase c = GetParam();
    QString title;
    // Starts non-empty, so the later check that it is empty also proves that the callback ran and
    // read the box.
    QString sheet = "unset";
    QStringList texts;
    whenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Inside the callback a failing ASSERT leaves only the callback, not the test around it.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        sheet = box->styleSheet();
        QAbstractButton* target = nullptr;
        // The loop goes on after finding its target, so that all the texts are collected and
        // counted below.
        for (QAbstractButton* b : box->buttons()) {
            texts << b->text();
            const DMString wanted = c.buttons.empty() ? DMString("OK") : c.buttons.at(size_t(c.pressed));
            if (b->text() == QString::fromStdString(wanted))
                target = b;
        }
        ASSERT_NE(target, nullptr);
        target->click();
    });
    // Blocks until the callback has clicked. The answer is the position in the list passed in, so
    // Cancel as the second text gives 1.
    EXPECT_EQ(runCenteredMessageBox(nullptr, "Assign the shortcut?", c.buttons), c.pressed);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_TRUE(sheet.isEmpty());
    EXPECT_EQ(texts.size(), c.buttons.empty() ? 1 : int(c.buttons.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, CenteredMessageBoxRun,
                         testing::Values(RunCase{{}, 0}, RunCase{{"Assign", "Cancel"}, 0},
                                         RunCase{{"Assign", "Cancel"}, 1}, RunCase{{"Reset All", "Cancel"}, 1}));

TEST(MessageBoxes, TheFormDialogIsAtLeast500By250WithOkAsTheDefault)
{
    MultiData width("Width");
    // The arguments are the value, then the lowest and the highest value allowed.
    width.setIntWithLimits(1920, 1, 20000);
    std::vector<MultiData*> fields{&width};
    QDialog* dialog = createMultiDataDialog(nullptr, "New Blank Image", fields, "OK", "");
    EXPECT_GE(dialog->width(), 500);
    EXPECT_GE(dialog->height(), 250);
    EXPECT_EQ(dialog->windowTitle(), QString("New Blank Image"));
    QPushButton* ok = nullptr;
    int buttons = 0;
    // Counts every push button in the dialog, so a field that brought its own button would fail
    // the check as well.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        ++buttons;
        if (b->text() == "OK")
            ok = b;
    }
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(buttons, 1) << "no Cancel without its text";
    // Being the default is what lets Enter in a field accept the form.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->styleSheet(), QString::fromUtf8(pushButtonStyleSheet(false).c_str()));
    delete dialog;
}

TEST(MessageBoxes, ALargerFormMakesTheDialogLargerAndItStaysCentred)
{
    // All 14 records exist before a pointer is taken and the vector does not grow afterwards, so
    // the addresses stay valid while the dialog is in use.
    std::vector<MultiData> records(14, MultiData("A field label"));
    std::vector<MultiData*> fields;
    // The setter returns the record itself, so its address can be taken in the same expression.
    for (MultiData& r : records)
        fields.push_back(&r.setIntWithLimits(1, 0, 10));
    QDialog* dialog = createMultiDataDialog(nullptr, "Many", fields, "OK", "Cancel");
    // Fourteen rows do not fit into the minimum height of 250, so the dialog has to grow, here by
    // more than 100 pixels.
    EXPECT_GT(dialog->height(), 250 + 100);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint screenCentre((screen.left() + screen.right()) / 2, (screen.top() + screen.bottom()) / 2);
    // Placement has to be worked out from the grown size. Centring first and growing later would
    // leave the dialog off centre.
    EXPECT_EQ(dialog->pos(), screenCentre - QPoint((dialog->width() - 1) / 2, (dialog->height() - 1) / 2));
    delete dialog;
}

TEST(MessageBoxes, CancelAndEscapeAnswerZeroAndKeepTheRecords)
{
    for (const bool useEscape : {false, true}) {
        MultiData count("Count");
        count.setIntWithLimits(5, 1, 100);
        // Queued before the blocking call below. It is set up anew on each pass, since each pass
        // runs its own dialog.
        whenModalShows([useEscape](QWidget* modal) {
            if (useEscape) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (b->text() == "Cancel")
                    b->click();
        });
        EXPECT_EQ(runMultiDataDialog(nullptr, "Slideshow", {&count}, "OK", "Cancel"), 0);
        // The record still holds the 5 it started with, so a cancelled form leaves its input
        // untouched.
        EXPECT_EQ(std::get<MultiData::IntWithLimits>(count.value).value, 5);
    }
}

namespace {

// The fields of the typed-in form: an int, a double, a choice and a folded section.
struct TypedForm {
    MultiData count{"Photos per minute"};
    MultiData seconds{"Seconds"};
    MultiData fade{"Fade"};
    MultiData advanced{"Advanced"};
    MultiData hiddenInSection{"Quality"};

    TypedForm()
    {
        count.setIntWithLimits(5, 1, 100);
        seconds.setDoubleWithLimits(0.5, 0.0, 10.0);
        fade.setStringArray({"None", "Cross", "Black"}, 1);
        // The false makes the section start folded. The field below joins it by naming the
        // section's title.
        advanced.value = MultiData::SectionHeader{"Advanced", false};
        hiddenInSection.setIntWithLimits(90, 1, 100);
        hiddenInSection.sections = {"Advanced"};
    }
    // The dialog gets pointers into this object, so the form has to outlive it. The order is the
    // order of the rows, which puts the count first and gives it the focus.
    std::vector<MultiData*> fields() { return {&count, &seconds, &fade, &advanced, &hiddenInSection}; }
};

}  // namespace

TEST(MessageBoxes, TypingIntoTheFormDialogStoresTheValueAndEnterAccepts)
{
    TypedForm form;
    bool sectionRowHidden = false;
    whenModalShows([&](QWidget* modal) {
        // Taken from the focus and not by searching, so the test also shows that the user can type
        // at once.
        auto* entry = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(entry, nullptr) << "the first entry has the focus";
        EXPECT_EQ(entry->text(), QString("5"));
        // The entry is recognised by its text, as 90 occurs in no other field. Visibility has to
        // be read while the dialog is open.
        for (QLineEdit* e : modal->findChildren<QLineEdit*>())
            if (e->text() == "90")
                sectionRowHidden = !e->isVisible();
        // Selecting first makes the typed digits replace the 5 instead of being added to it.
        entry->selectAll();
        QTest::keyClicks(entry, "42");
        // Enter in the entry reaches the default button and closes the dialog with 1.
        QTest::keyClick(entry, Qt::Key_Return);
    });
    EXPECT_EQ(runMultiDataDialog(nullptr, "Slideshow", form.fields(), "OK", "Cancel"), 1);
    EXPECT_EQ(std::get<MultiData::IntWithLimits>(form.count.value).value, 42);
    // Fields that were not touched come back unchanged, even the one in the folded section.
    EXPECT_EQ(std::get<MultiData::DoubleWithLimits>(form.seconds.value).value, 0.5);
    EXPECT_EQ(std::get<MultiData::StringArray>(form.fade.value).selectedIndex, 1);
    EXPECT_EQ(std::get<MultiData::IntWithLimits>(form.hiddenInSection.value).value, 90);
    // The flag starts false, so true means that the entry was found and was hidden.
    EXPECT_TRUE(sectionRowHidden);
}

TEST(MessageBoxes, UnderACommaLocaleTheFormShowsAndReadsDecimalPoints)
{
    // Switches to a locale with decimal commas for this scope. The test is skipped where the
    // system does not have it.
    testsupport::CommaLocaleScope comma;
    if (!comma.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // What the application object does with LC_ALL=de_DE.UTF-8 in the environment.
    const QLocale savedDefault;
    // Qt keeps a default locale of its own, apart from the C library's, so both have to use the
    // comma for the test to mean anything.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TypedForm form;
    // Starts at 0.25 rather than the form's usual 0.5, so that typing 0.5 is a real change.
    form.seconds.setDoubleWithLimits(0.25, 0.0, 10.0);
    QString shown;
    whenModalShows([&](QWidget* modal) {
        QLineEdit* secondsEntry = nullptr;
        // The other entries start with 5 and 9, so the leading 0 picks out the seconds. A wrongly
        // shown 0,25 would be found as well and fail on its text later.
        for (QLineEdit* e : modal->findChildren<QLineEdit*>())
            if (e->text().startsWith("0"))
                secondsEntry = e;
        ASSERT_NE(secondsEntry, nullptr);
        shown = secondsEntry->text();
        // The first entry has the focus when the dialog opens, so it is moved before typing.
        secondsEntry->setFocus();
        secondsEntry->selectAll();
        QTest::keyClicks(secondsEntry, "0.5");
        QTest::keyClick(secondsEntry, Qt::Key_Return);
    });
    // The answer is kept so that Qt's default locale is put back before anything is checked.
    const int result = runMultiDataDialog(nullptr, "Slideshow", form.fields(), "OK", "Cancel");
    QLocale::setDefault(savedDefault);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, QString("0.25"));
    EXPECT_EQ(std::get<MultiData::DoubleWithLimits>(form.seconds.value).value, 0.5);
}
