// The standard dialog: its input row, the value it writes back, its keys, its fixed
// width and centring; and the multi-line text dialog's placement.

#include <ostream>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DialogWindow.h"
#include "tests/support/ModalDriver.h"

using testsupport::whenModalShows;

namespace {

// Written as UTF-8 bytes so that the value does not depend on the encoding the compiler assumes
// for the source. The two non-ASCII characters take two and three bytes, which exposes any
// conversion that treats bytes as characters.
const char* const kCafe = "Caf\xc3\xa9 \xe2\x9c\x93";  // "Café ✓"

// The input row depends on two conditions, and the table below runs all four combinations of them.
struct InputRowCase {
    const char* label;
    bool withValue;
    bool rowShows;
};

std::ostream& operator<<(std::ostream& os, const InputRowCase& c)
{
    return os << "label \"" << c.label << "\"" << (c.withValue ? " with a value" : " without a value");
}

class DialogWindowInputRow : public testing::TestWithParam<InputRowCase> {};

}  // namespace

// Also checks that a hidden row never writes back. With an empty label the dialog does receive a
// pointer to the value, yet accepting must leave "old" in place.
TEST_P(DialogWindowInputRow, ShowsOnlyWithBothALabelAndAValue)
{
    const InputRowCase c = GetParam();
    GrowString value("old");
    DialogWindow dialog("Title", "Message", "OK", "Cancel", nullptr, c.label, c.withValue ? &value : nullptr);
    // A child widget reports itself as not visible until its window is shown, so without this call
    // the cases that expect a hidden row would prove nothing.
    dialog.show();
    EXPECT_EQ(dialog.ui.inputField->isVisible(), c.rowShows);
    EXPECT_EQ(dialog.ui.inputLabel->isVisible(), c.rowShows);
    dialog.ui.inputField->setText("typed");
    dialog.accept();
    EXPECT_STREQ(value.c_str(), c.rowShows ? "typed" : "old");
}

INSTANTIATE_TEST_SUITE_P(Table, DialogWindowInputRow,
                         testing::Values(InputRowCase{"Name", true, true}, InputRowCase{"", true, false},
                                         InputRowCase{"Name", false, false}, InputRowCase{"", false, false}));

// The same dialog is accepted three times, and each call writes the field's current text to the
// value again.
TEST(DialogWindow, AValueRoundTripsAsUtf8)
{
    GrowString value(kCafe);
    DialogWindow dialog("Name", "Choose a name", "OK", "Cancel", nullptr, "Name", &value);
    EXPECT_EQ(dialog.ui.inputField->text(), QString::fromUtf8(kCafe));
    dialog.accept();
    EXPECT_STREQ(value.c_str(), kCafe);

    dialog.ui.inputField->setText(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"));  // two CJK characters
    dialog.accept();
    EXPECT_STREQ(value.c_str(), "\xe6\x97\xa5\xe6\x9c\xac");
    // An emptied field is a valid answer: the value becomes an empty string and does not keep its
    // previous text.
    dialog.ui.inputField->clear();
    dialog.accept();
    EXPECT_STREQ(value.c_str(), "");
}

TEST(DialogWindow, RejectingKeepsTheValue)
{
    GrowString value("old");
    DialogWindow dialog("Name", "Choose a name", "OK", "Cancel", nullptr, "Name", &value);
    dialog.ui.inputField->setText("new");
    dialog.reject();
    EXPECT_STREQ(value.c_str(), "old");
    EXPECT_EQ(dialog.result(), 0);
}

namespace {

// Holds the key to press, the expected return value of exec() and the text the caller's value must
// have afterwards.
struct KeyCase {
    bool withInput;
    int key;
    int result;
    const char* valueAfter;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c)
{
    // Anything other than Escape is printed as Return, so a case with a third key needs a change
    // here.
    return os << (c.key == Qt::Key_Escape ? "Escape" : "Return") << (c.withInput ? " in the input field" : "");
}

class DialogWindowKeys : public testing::TestWithParam<KeyCase> {};

}  // namespace

TEST_P(DialogWindowKeys, ReturnAcceptsAndEscapeRejects)
{
    const KeyCase c = GetParam();
    GrowString value("old");
    DialogWindow dialog("Title", "Message", "OK", "Cancel", nullptr, c.withInput ? "Name" : "",
                        c.withInput ? &value : nullptr);
    // Has to be set up before exec(), which does not return until the dialog closes; the keys are
    // sent while it is running.
    whenModalShows([&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        if (c.withInput) {
            // Selecting the old text makes the typing replace it; otherwise the result could be
            // "oldtyped".
            dialog.ui.inputField->selectAll();
            // The text goes to whichever widget has the focus, not straight to the field, so the
            // case also needs the field to be focused when the dialog opens.
            QTest::keyClicks(QApplication::focusWidget(), "typed");
        }
        // Without an input field there may be no focused widget, and then the dialog itself gets
        // the key.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key(c.key));
    });
    EXPECT_EQ(dialog.exec(), c.result);
    EXPECT_STREQ(value.c_str(), c.valueAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogWindowKeys,
                         testing::Values(KeyCase{false, Qt::Key_Return, 1, "old"},
                                         KeyCase{false, Qt::Key_Escape, 0, "old"},
                                         KeyCase{true, Qt::Key_Return, 1, "typed"},
                                         KeyCase{true, Qt::Key_Escape, 0, "old"}));

// Types 30 characters, 26 letters and 4 digits, against a limit of 26, so exactly the digits must
// be dropped.
TEST(DialogWindow, TheInputTakesAtMostTheMaximumLength)
{
    GrowString value("");
    DialogWindow dialog("Choose Preset Name", "Name", "OK", "Cancel", nullptr, "Name", &value);
    dialog.setInputMaxLength(26);
    QTest::keyClicks(dialog.ui.inputField, "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(dialog.ui.inputField->text(), QString("abcdefghijklmnopqrstuvwxyz"));
    dialog.accept();
    EXPECT_EQ(value.length(), 26);
}

// The windows are never shown, so their size must already be right after construction and after
// setText(). The long text has about 2,300 characters, far more than fits on one line at this
// width.
TEST(DialogWindow, StaysFiveHundredWideWhileALongMessageGrowsItsHeight)
{
    DialogWindow shortOne("Title", "Short.", "OK", "", nullptr);
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += "A message that wraps over many lines. ";
    DialogWindow longOne("Title", longText, "OK", "", nullptr);
    EXPECT_EQ(shortOne.width(), 500);
    EXPECT_EQ(longOne.width(), 500);
    EXPECT_GT(longOne.height(), shortOne.height() + 50);
    // Asking for 900 must still give 500, which shows that the width is fixed and not just a
    // starting size.
    longOne.resize(900, longOne.height());
    EXPECT_EQ(longOne.width(), 500);

    const int before = shortOne.height();
    shortOne.setText(longText);
    EXPECT_EQ(shortOne.width(), 500);
    EXPECT_GT(shortOne.height(), before + 50);
}

// Both dialogs are shown first, because a button in a window that is not shown counts as invisible
// whatever its text. The last check fixes the order: Cancel is to the left of OK.
TEST(DialogWindow, ButtonsShowForTheirTextsOnly)
{
    DialogWindow neither("Title", "Message", "", "", nullptr);
    neither.show();
    EXPECT_FALSE(neither.ui.okButton->isVisible());
    EXPECT_FALSE(neither.ui.cancelButton->isVisible());
    DialogWindow both("Title", "Message", "Go", "Stop", nullptr);
    both.show();
    EXPECT_EQ(both.ui.okButton->text(), QString("Go"));
    EXPECT_EQ(both.ui.cancelButton->text(), QString("Stop"));
    EXPECT_TRUE(both.ui.okButton->isVisible());
    EXPECT_LT(both.ui.cancelButton->x(), both.ui.okButton->x());
}

// The names are looked up as strings, so renaming a widget in the form fails here even if the code
// still compiles. In plain text mode the tags and "&amp;" must appear literally, so a file name
// containing markup is shown as it is.
TEST(DialogWindow, TheFormKeepsItsObjectNamesAndShowsMarkupAsText)
{
    DialogWindow dialog("Title", "<b>a.jpg</b> &amp; more", "OK", "Cancel", nullptr);
    EXPECT_EQ(dialog.objectName(), QString("StdDialog"));
    for (const char* name : {"dialogText", "inputLabel", "inputField", "cancelButton", "okButton"})
        EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(dialog.ui.dialogText->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.ui.dialogText->text(), QString("<b>a.jpg</b> &amp; more"));
    EXPECT_EQ(dialog.windowTitle(), QString("Title"));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
}

TEST(DialogWindow, RunCenteredPlacesItOnThePrimaryScreensCentre)
{
    QPoint position;
    QSize size;
    // Position and size are copied while the dialog is open, because the test has no access to it
    // once the call returns. Escape then closes it, which gives the result 0.
    whenModalShows([&](QWidget* modal) {
        position = modal->pos();  // of the window frame, as move() sets it
        size = modal->size();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(runDialogWindowCentered(nullptr, "Title", "Centred", "OK", "Cancel"), 0);
    EXPECT_EQ(size.width(), 500);
    // Centres as ((left + right) / 2, (top + bottom) / 2) with inclusive edges.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen 1920 wide starting at 0, right() is 1919 and the centre is 959. A 500 wide
    // dialog has its own centre at 499 / 2 = 249, so its x must be 710. Using the plain widths
    // could be off by one pixel.
    const QPoint screenCentre((screen.left() + screen.right()) / 2, (screen.top() + screen.bottom()) / 2);
    EXPECT_EQ(position, screenCentre - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2));
}

// The value is written back even though nobody edited it, so it has to come through as the same
// "x".
TEST(DialogWindow, RunCenteredAnswersOneWhenAccepted)
{
    GrowString value("x");
    whenModalShows([](QWidget* modal) { modal->findChild<QPushButton*>("okButton")->click(); });
    EXPECT_EQ(runDialogWindowCentered(nullptr, "Title", "Message", "OK", "Cancel", "Name", &value), 1);
    EXPECT_STREQ(value.c_str(), "x");
}

TEST(DialogWindowTextField, PlacesItsPiecesWithEighteenPixelMargins)
{
    GrowString value("line one\nline two");
    DialogWindowTextField dialog("Text", "Enter the text", nullptr, &value, "OK", "Cancel");
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    EXPECT_EQ(dialog.editor()->toPlainText(), QString("line one\nline two"));
    // The second size checks that the pieces are placed again after a resize, not only at
    // construction.
    for (const QSize size : {QSize(500, 300), QSize(640, 420)}) {
        dialog.resize(size);
        dialog.show();
        // The label's height depends on the font, so it is measured and the expected positions are
        // built from it.
        const int lh = dialog.label()->height();
        EXPECT_EQ(dialog.label()->pos(), QPoint(18, 18));
        // With a label 16 high in a 500 x 300 window, the editor starts at y 41 and is 464 wide
        // and 213 high. It ends at 254 and the buttons start at 261, which leaves a gap of 7, the
        // same as between label and editor.
        EXPECT_EQ(dialog.editor()->geometry(), QRect(18, lh + 25, size.width() - 36, size.height() - lh - 21 - 50));
        EXPECT_EQ(dialog.okButton()->height(), 21);
        EXPECT_EQ(dialog.okButton()->y(), size.height() - 21 - 18);
        EXPECT_EQ(dialog.cancelButton()->y(), size.height() - 21 - 18);
        // The buttons are checked by their right edges, so their widths may follow their texts: OK
        // ends 18 from the window's edge, and Cancel ends 7 before OK.
        EXPECT_EQ(dialog.okButton()->x() + dialog.okButton()->width(), size.width() - 18);
        EXPECT_EQ(dialog.cancelButton()->x() + dialog.cancelButton()->width(), dialog.okButton()->x() - 7);
    }
    dialog.editor()->setPlainText(QString::fromUtf8(kCafe));
    dialog.accept();
    EXPECT_STREQ(value.c_str(), kCafe);
}

// Unlike DialogWindow, this dialog keeps a button whose text is empty. Accepting with a null value
// must skip the write and still give the result 1.
TEST(DialogWindowTextField, WithoutAValueStartsEmptyAndWritesNothing)
{
    DialogWindowTextField dialog("Text", "Label", nullptr, nullptr, "", "");
    dialog.show();
    EXPECT_TRUE(dialog.editor()->toPlainText().isEmpty());
    EXPECT_TRUE(dialog.okButton()->isVisible());  // blank, but there
    EXPECT_TRUE(dialog.cancelButton()->isVisible());
    dialog.editor()->setPlainText("ignored");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 1);
}

// Goes through the Cancel button instead of calling reject(), so it also checks that the button is
// connected.
TEST(DialogWindowTextField, RejectingKeepsTheValue)
{
    GrowString value("kept");
    DialogWindowTextField dialog("Text", "Label", nullptr, &value, "OK", "Cancel");
    dialog.editor()->setPlainText("changed");
    dialog.cancelButton()->click();
    EXPECT_STREQ(value.c_str(), "kept");
    EXPECT_EQ(dialog.result(), 0);
}
