// The shortcut editor: its rows, the questions before a shortcut is assigned, the
// conflicts it finds, and its clear and default buttons.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "desktop_only/ShortcutsDialog.h"
#include "tests/support/ModalDriver.h"

using testsupport::whenModalShows;

namespace {

// Runs a ShortcutsDialog over five commands kept in actions, their defaults, and one action that
// belongs to the window. SetUp builds them, select() makes a command's row current, and assign()
// puts keys in the entry, starts the assignment and answers the message box that may come up.
// Results are read from the QAction objects and from the list rows, so a test sees both what
// changed and what the user is shown. The answer has to be prepared before the call that opens the
// box.
class ShortcutsDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        add("Zoom To Fit", {"9"});
        add("Rotate Left", {"L"});
        add("About", {});
        // The one command with two shortcuts; the tests on second shortcuts rely on it. Qt reads
        // the lower-case letter as the key, so the row shows N.
        add("Nest Selected Tiles", {"n", "Ctrl+n"});
        add("Autohide Controls", {});
        // This action is not put into actions; the dialog gets it in a separate list of shortcuts
        // it must not hand out.
        window = std::make_unique<QAction>(QStringLiteral("Load Previous"));
        window->setShortcut(QKeySequence(Qt::Key_Left));
        // Built last, so the commands are in place when the dialog fills its list: the first test
        // reads rows() without a refill.
        dialog = std::make_unique<ShortcutsDialog>(nullptr, actions, defaults, std::vector<QAction*>{window.get()});
    }
    void add(const char* text, std::vector<const char*> keys)
    {
        owned.push_back(std::make_unique<QAction>(QString::fromUtf8(text)));
        QList<QKeySequence> list;
        for (const char* k : keys)
            list.append(QKeySequence(QString::fromUtf8(k)));
        owned.back()->setShortcuts(list);
        actions[text] = owned.back().get();
        // shortcut() is the first key of the list, so the default of "Nest Selected Tiles" is N
        // alone, and a command without keys gets an empty sequence.
        defaults[text] = owned.back()->shortcut();
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < dialog->commandList->count(); ++i)
            out << dialog->commandList->item(i)->text();
        return out;
    }
    void select(const char* command)
    {
        // Compares the command part of the row, because the row text may end in keys, as in
        // "Rotate Left [L]". A name that matches no row leaves the current row as it was.
        for (int i = 0; i < dialog->commandList->count(); ++i)
            if (ShortcutsDialog::commandOfRow(dialog->commandList->item(i)->text()) == command)
                dialog->commandList->setCurrentRow(i);
    }
    // Assigns keys to the selected command, answering the question with the button of
    // that index; the question's text lands in asked ("" when none was asked).
    void assign(const char* keys, int answer)
    {
        // Emptied first, so that a text left from an earlier call cannot pass for a new question.
        asked.clear();
        whenModalShows([this, answer](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // ASSERT_NE returns from this handler only; the test body goes on after it.
            ASSERT_NE(box, nullptr);
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Index 0 confirms and 1 cancels where the box has two buttons; the box with a lone OK
            // takes only 0.
            box->buttons().at(answer)->click();
        });
        // Clearing after the handler is set up is early enough, since the handler runs once a box
        // shows, during assignShortcut() below.
        buttons.clear();
        // Filling the entry changes no action yet; assignShortcut() takes the keys from there.
        dialog->shortcutEdit->setKeySequence(QKeySequence(QString::fromUtf8(keys)));
        dialog->assignShortcut();
    }
    QString keysOf(const char* text) const { return actions.at(text)->shortcut().toString(); }

    // Owns the actions that the map below points to. Members are destroyed in reverse order, so
    // the dialog goes before the actions it works on.
    std::vector<std::unique_ptr<QAction>> owned;
    // The map sorts by name, which gives the row order: "About" is row 0 although SetUp adds it
    // third.
    std::map<std::string, QAction*> actions;
    std::map<std::string, QKeySequence> defaults;
    std::unique_ptr<QAction> window;
    std::unique_ptr<ShortcutsDialog> dialog;
    QString asked;
    QStringList buttons;
};

}  // namespace

TEST_F(ShortcutsDialogTest, TitleSizeAndRowsInCommandOrderWithTheirPrimaryShortcut)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Shortcut Editor"));
    EXPECT_EQ(dialog->size(), QSize(420, 600));
    EXPECT_EQ(dialog->minimumWidth(), 420);
    // A command without a shortcut has no brackets at all, and only the first of two shortcuts is
    // shown.
    EXPECT_EQ(rows(), (QStringList{"About", "Autohide Controls", "Nest Selected Tiles [N]", "Rotate Left [L]",
                                   "Zoom To Fit [9]"}));
    EXPECT_EQ(ShortcutsDialog::commandOfRow(QStringLiteral("Zoom To Fit [9]")), "Zoom To Fit");
    EXPECT_EQ(ShortcutsDialog::commandOfRow(QStringLiteral("About")), "About");
}

TEST_F(ShortcutsDialogTest, LayoutStacksListHintEntryAndButtonsCentred)
{
    dialog->resize(500, 700);
    // The dialog is not shown, and Qt holds back the resize event of a hidden widget, so the
    // layout is called directly.
    dialog->layoutWidgets();
    const QRect list = dialog->commandList->geometry();
    EXPECT_EQ(list.topLeft(), QPoint(5, 0));
    // 500 less a margin of 5 on each side.
    EXPECT_EQ(list.width(), 490);
    EXPECT_EQ(dialog->hintLabel->y(), list.height() + 20);
    EXPECT_EQ(dialog->shortcutEdit->size(), QSize(90, 20));
    EXPECT_EQ(dialog->clearButton->y(), dialog->setToDefaultButton->y());
    // QRect::right() is x + width - 1, so the 1 leads to the true edge and the 10 is the gap
    // between the buttons.
    EXPECT_EQ(dialog->setToDefaultButton->x(), dialog->clearButton->geometry().right() + 1 + 10);
    const int pairMiddle = (dialog->clearButton->x() + dialog->setToDefaultButton->geometry().right() + 1) / 2;
    // Half of the width of 500. The tolerance of 1 takes up the integer halving of odd widths.
    EXPECT_NEAR(pairMiddle, 250, 1);
    EXPECT_NEAR(dialog->setAllToDefaultButton->geometry().center().x(), 250, 1);
    EXPECT_LE(dialog->setAllToDefaultButton->geometry().bottom(), 700);
}

TEST_F(ShortcutsDialogTest, SelectingARowShowsItsShortcut)
{
    select("Rotate Left");
    // Making the row current is enough to fill the entry; select() does nothing else.
    EXPECT_EQ(dialog->shortcutEdit->keySequence(), QKeySequence(QStringLiteral("L")));
}

TEST_F(ShortcutsDialogTest, AFreeKeyIsAssignedOnlyAfterTheQuestion)
{
    select("About");
    // Cancelled first: the question appears, but the action must stay without keys.
    assign("Ctrl+9", 1);
    EXPECT_EQ(asked, QStringLiteral("<p align='center'>Assign shortcut Ctrl+9 to About?</p>"));
    EXPECT_EQ(buttons, (QStringList{"Assign", "Cancel"}));
    EXPECT_EQ(keysOf("About"), QString());

    assign("Ctrl+9", 0);
    EXPECT_EQ(keysOf("About"), QStringLiteral("Ctrl+9"));
    EXPECT_EQ(rows().at(0), QStringLiteral("About [Ctrl+9]"));
    // The selected row stays selected after the refill.
    EXPECT_EQ(dialog->commandList->currentRow(), 0);
}

TEST_F(ShortcutsDialogTest, TheCommandsOwnKeyIsNoConflictAndStillAsks)
{
    select("Zoom To Fit");
    assign("9", 0);
    // The command's own key gets the plain question, not the one about reassigning.
    EXPECT_TRUE(asked.contains(QStringLiteral("Assign shortcut 9 to Zoom To Fit?")));
    EXPECT_EQ(keysOf("Zoom To Fit"), QStringLiteral("9"));
}

TEST_F(ShortcutsDialogTest, AnotherCommandsPrimaryKeyIsReassignedAfterTheQuestion)
{
    select("About");
    // Cancelled, so neither the holder of the key nor the selected command may change.
    assign("L", 1);
    EXPECT_EQ(asked, QStringLiteral("<p align='center'>Shortcut L is already assigned to Rotate Left.<br>Reassign to "
                                    "About?</p>"));
    EXPECT_EQ(buttons, (QStringList{"Reassign", "Cancel"}));
    EXPECT_EQ(keysOf("Rotate Left"), QStringLiteral("L"));
    EXPECT_EQ(keysOf("About"), QString());

    assign("L", 0);
    // The former holder ends up without a shortcut; the two commands do not swap keys.
    EXPECT_EQ(keysOf("Rotate Left"), QString());
    EXPECT_EQ(keysOf("About"), QStringLiteral("L"));
}

// "Ctrl+N" is only the second shortcut of "Nest Selected Tiles": no conflict, and the
// nest command keeps it.
TEST_F(ShortcutsDialogTest, ASecondShortcutIsNoConflict)
{
    select("About");
    assign("Ctrl+N", 0);
    EXPECT_TRUE(asked.contains(QStringLiteral("Assign shortcut")));
    EXPECT_EQ(actions["Nest Selected Tiles"]->shortcuts().size(), 2);
}

TEST_F(ShortcutsDialogTest, AssigningReplacesBothShortcutsOfACommand)
{
    select("Nest Selected Tiles");
    assign("Ctrl+Alt+N", 0);
    // N and Ctrl+N are both gone: the new key replaces the whole list, not just its first entry.
    EXPECT_EQ(actions["Nest Selected Tiles"]->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+N"))});
}

// The window's own Left is taken: told, never taken from it.
TEST_F(ShortcutsDialogTest, TheWindowsOwnKeysAreNotReassigned)
{
    select("About");
    assign("Left", 0);
    EXPECT_TRUE(asked.contains(QStringLiteral("Shortcut Left is kept for Load Previous"))) << asked.toStdString();
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_EQ(keysOf("About"), QString());
    EXPECT_EQ(window->shortcut(), QKeySequence(Qt::Key_Left));
}

TEST_F(ShortcutsDialogTest, NothingIsAskedWithoutASelectionOrKeys)
{
    // No row is current after SetUp, so the keys have no command to go to.
    assign("Ctrl+1", 0);
    EXPECT_TRUE(asked.isEmpty());
    select("About");
    assign("", 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(keysOf("About"), QString());
}

TEST_F(ShortcutsDialogTest, ClearAndSetToDefaultActOnTheCurrentRow)
{
    dialog->clearButton->click();  // no current row: nothing
    EXPECT_EQ(keysOf("Zoom To Fit"), QStringLiteral("9"));

    select("Nest Selected Tiles");
    dialog->clearButton->click();
    // Clearing removes the second shortcut too, so Ctrl+N no longer triggers the command.
    EXPECT_TRUE(actions["Nest Selected Tiles"]->shortcuts().isEmpty());
    EXPECT_EQ(rows().at(2), QStringLiteral("Nest Selected Tiles"));
    // Only the primary default comes back.
    dialog->setToDefaultButton->click();
    EXPECT_EQ(actions["Nest Selected Tiles"]->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("N"))});
}

TEST_F(ShortcutsDialogTest, SetAllToDefaultAsksFirst)
{
    actions["About"]->setShortcut(QKeySequence(QStringLiteral("F1")));
    actions["Zoom To Fit"]->setShortcut(QKeySequence());
    // The actions were changed behind the dialog's back, so the rows have to be rebuilt by hand.
    dialog->refillList();

    // Cancel comes first: after a confirmed reset the changed shortcuts would be gone, and the
    // cancelled pass could not show that they survive.
    for (int answer : {1, 0}) {
        asked.clear();
        whenModalShows([this, answer](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            asked = box->text();
            box->buttons().at(answer)->click();
        });
        dialog->setAllToDefaultButton->click();
        EXPECT_TRUE(asked.contains(QStringLiteral("This will reset ALL shortcuts to their default settings.")));
        // "About" has an empty default, so the confirmed reset takes F1 away, while "Zoom To Fit"
        // gets its 9 back.
        EXPECT_EQ(keysOf("About"), answer == 1 ? QStringLiteral("F1") : QString());
        EXPECT_EQ(keysOf("Zoom To Fit"), answer == 1 ? QString() : QStringLiteral("9"));
    }
    EXPECT_TRUE(dialog->shortcutEdit->keySequence().isEmpty());
}
