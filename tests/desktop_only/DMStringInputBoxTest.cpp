// The tray button's one-line label and the string box: its layout, its file filter, a
// cancelled chooser, typed paths and entries left without an edit, and keys that stay
// inside the box.

#include <ostream>

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMStringInputBox.h"
#include "desktop_only/DMTrayButton.h"
#include "tests/support/KeyRecorder.h"

namespace {

// The tab, the carriage return and the line feed are replaced one for one, so "\r\n" leaves two
// spaces and the label keeps its length.
TEST(TrayButton, LineBreaksAndTabsBecomeSpaces)
{
    DMTrayButton button;
    // The width is set first so that eliding cannot shorten the short label and blur what text()
    // shows.
    button.resize(400, 54);
    button.setLabel("A\tB\r\nC");
    EXPECT_EQ(button.label(), "A B  C");
    EXPECT_EQ(button.text(), "A B  C");
}

TEST(TrayButton, LongLabelsAreElidedToTheWidthMinusTwenty)
{
    DMTrayButton button;
    EXPECT_EQ(button.size(), QSize(110, 54));
    // Showing the button polishes it, so a font from a style sheet is in place before
    // fontMetrics() is read below.
    button.show();
    const char* label = "Reset Every Adjustment Of This Effect";
    button.setLabel(label);
    // The default width of 110 less 20 leaves 90 pixels. The expected text comes from the button's
    // own metrics, so the test holds with whatever font is installed.
    const QString expected = button.fontMetrics().elidedText(label, Qt::ElideRight, 90);
    EXPECT_EQ(button.text(), expected);
    // Guards the check above: in a font where the whole label fitted 90 pixels, that check would
    // pass without any eliding.
    EXPECT_NE(button.text(), QString(label));
    // A resize elides again.
    button.resize(600, 54);
    // At 600 wide there are 580 pixels for the text. The full label can only come back if the
    // button keeps it apart from the elided text.
    EXPECT_EQ(button.text(), QString(label));
}

TEST(TrayButton, ClickAnnouncesTheButton)
{
    DMTrayButton button;
    QSignalSpy pressed(&button, &DMTrayButton::buttonPressed);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<QWidget*>(), &button);
}

// One entry of extensions may hold several extensions separated by spaces, or none.
struct FilterCase {
    std::vector<const char*> extensions;
    const char* filter;
};

// GoogleTest finds this by argument-dependent lookup and prints the filter when a case fails,
// instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FilterCase& c)
{
    return os << c.filter;
}

class StringBoxFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(StringBoxFilterTest, FilterListsEveryExtension)
{
    DMStringInputBox box;
    GrowStringArray extensions;
    for (const char* e : GetParam().extensions)
        extensions.push(GrowString(e));
    box.setExtensions(extensions);
    EXPECT_STREQ(box.fileFilter().c_str(), GetParam().filter);
}

// Entries are split at spaces and a piece adds " *." and itself, which is why a space follows the
// bracket. "jpg jpeg" gives two patterns, "  cube  " gives one, and an empty entry or an empty
// list gives none.
const FilterCase kFilterCases[] = {
    {{"jpg jpeg", "png"}, "File Types ( *.jpg *.jpeg *.png)"},
    {{}, "File Types ()"},
    {{"  cube  ", ""}, "File Types ( *.cube)"},
};

INSTANTIATE_TEST_SUITE_P(Lists, StringBoxFilterTest, testing::ValuesIn(kFilterCases));

TEST(StringBox, StartsEmpty)
{
    DMStringInputBox box;
    EXPECT_STREQ(box.stringValue().c_str(), "");
    EXPECT_EQ(box.entry()->text(), "");
}

TEST(StringBox, CancelledChooserChangesNothing)
{
    DMStringInputBox box;
    box.setString("/photos/a.jpg");
    QSignalSpy started(&box, &DMStringInputBox::editingStarted);
    QSignalSpy changed(&box, &DMStringInputBox::stringChanged);
    bool sawDialog = false;
    QTimer closer;
    // The chooser runs its own event loop inside chooseFileButtonPressed(), so the test can only
    // reach it from a timer that fires in that loop. The timer repeats, so a tick that comes
    // before the dialog is up does no harm.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            sawDialog = true;
            EXPECT_EQ(dialog->windowTitle(), "Open File");
            dialog->reject();
        }
    });
    closer.start(50);
    box.chooseFileButtonPressed();
    closer.stop();
    // Without this the test would also pass if no dialog had opened.
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(started.count() + changed.count(), 0);
    EXPECT_STREQ(box.stringValue().c_str(), "/photos/a.jpg");
    EXPECT_EQ(box.entry()->text(), "/photos/a.jpg");
}

TEST(StringBox, TypedPathIsOneUndoStep)
{
    DMStringInputBox box;
    QSignalSpy started(&box, &DMStringInputBox::editingStarted);
    QSignalSpy changed(&box, &DMStringInputBox::stringChanged);
    // These are eleven separate key events, yet editingStarted is expected once and stringChanged
    // only when Return commits the text.
    QTest::keyClicks(box.entry(), "/tmp/x.cube");
    QTest::keyClick(box.entry(), Qt::Key_Return);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_STREQ(box.stringValue().c_str(), "/tmp/x.cube");
    // Confirming again without an edit applies nothing.
    QTest::keyClick(box.entry(), Qt::Key_Return);
    // QLineEdit also emits this signal when it loses focus. Emitting it by hand tests that path
    // without moving the focus.
    emit box.entry()->editingFinished();
    EXPECT_EQ(changed.count(), 1);
}

struct LayoutCase {
    int height;
    int inset;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c)
{
    return os << "height " << c.height;
}

class StringBoxLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(StringBoxLayoutTest, InsetFollowsTheHeight)
{
    const int w = 300;
    const int h = GetParam().height;
    const int g = GetParam().inset;
    DMStringInputBox box;
    box.setControlSize(w, h);
    const int b = box.chooserButton()->width();
    EXPECT_EQ(b, box.pictureLabel()->width());
    // The button's right edge lies one inset from the box's right edge. With w 300, h 40 and g 10
    // it starts at 290 - b and takes the full height.
    EXPECT_EQ(box.chooserButton()->geometry(), QRect(w - b - g, 0, b, h));
    EXPECT_EQ(box.entry()->geometry(), QRect(g, g, w - 2 * g - b, 20));
    // The label and the button have equal widths, so this puts the label at the button's own x. It
    // has to let the mouse through, or it would take the clicks meant for the button.
    EXPECT_EQ(box.pictureLabel()->x(), w - box.pictureLabel()->width() - g);
    EXPECT_TRUE(box.pictureLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The inset is (height - 20) / 2, which centres the entry of height 20: 40 gives 10, 20 gives 0
// and 48 gives 14.
const LayoutCase kLayoutCases[] = {{40, 10}, {20, 0}, {48, 14}};

INSTANTIATE_TEST_SUITE_P(Heights, StringBoxLayoutTest, testing::ValuesIn(kLayoutCases));

TEST(StringBox, PictureLabelIsTheDrawnPicturePlusFour)
{
    DMStringInputBox box;
    // The 40 x 24 picture draws 20 x 12 at ratio 1.
    EXPECT_EQ(box.pictureLabel()->size(), QSize(24, 16));
}

TEST(StringBox, KeysDoNotReachTheParent)
{
    testsupport::KeyRecorder parent;
    // The box is a child of the recorder, because Qt passes a key event that a widget ignores on
    // to its parent. A count of zero shows that the box accepts both keys.
    auto* box = new DMStringInputBox(&parent);
    QTest::keyClick(box, Qt::Key_Q);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(parent.keyPresses, 0);
}

}  // namespace
