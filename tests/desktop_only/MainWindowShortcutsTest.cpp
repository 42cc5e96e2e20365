// The shortcut editor run from its menu item: what closing it stores, and a changed
// shortcut found again by the next window.

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "desktop_only/MainWindow.h"
#include "desktop_only/ShortcutsDialog.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PreferenceSnapshot.h"

using testsupport::PreferenceSnapshot;
using testsupport::whenModalShows;

namespace {

// Each test starts a window from the global preferencesDocument, works on the shortcut editor, and
// then reads back the stored list or builds another window from it. runEditor prepares the modal
// callback first and then enters the menu handler, so the edits run while the dialog is open. An
// override must be in the store before a window is built, because the constructor applies the list
// to its actions.
class MainWindowShortcutsTest : public testing::Test {
protected:
    void SetUp() override
    {
        preferencesDocument.setStringArray(GrowString("shortcutOverrides"), GrowStringArray(), false);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    }
    // at() throws for an unknown text, so a renamed menu item stops the test here instead of
    // handing out a null action.
    QAction* action(const char* text) { return window->actionsByText.at(text); }
    // Runs the editor from its menu item; edit acts on the open dialog, which then closes.
    void runEditor(std::function<void(ShortcutsDialog*)> edit)
    {
        whenModalShows([edit](QWidget* modal) {
            auto* dialog = qobject_cast<ShortcutsDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            edit(dialog);
            // Even a rejected dialog stores its changes: the tests find them in the preferences
            // afterwards.
            dialog->reject();
        });
        // The handler goes by the action's text, so a fresh action with the same text is enough.
        QAction item(QStringLiteral("Edit Keyboard Shortcuts..."));
        window->menuTriggered(&item);
    }
    static void select(ShortcutsDialog* dialog, const char* command)
    {
        // Rows can carry their key, as in "Zoom To Fit [9]", so only the command part is compared.
        // Without a match the current row stays as it was.
        for (int i = 0; i < dialog->commandList->count(); ++i)
            if (ShortcutsDialog::commandOfRow(dialog->commandList->item(i)->text()) == command)
                dialog->commandList->setCurrentRow(i);
    }
    std::vector<std::string> stored()
    {
        const GrowStringArray items =
            preferencesDocument.getStringArray(GrowString("shortcutOverrides"), GrowStringArray(), false);
        std::vector<std::string> out;
        for (int i = 0; i < items.count; ++i)
            out.emplace_back(items[i].c_str());
        return out;
    }

    // Declared before the window, so it exists before SetUp empties the list and is destroyed only
    // after the window.
    PreferenceSnapshot settings;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowShortcutsTest, TheEditorListsEveryMenuCommandInTextOrder)
{
    runEditor([this](ShortcutsDialog* dialog) {
        EXPECT_EQ(dialog->commandList->count(), int(window->actionsByText.size()));
        // The first row equals the bare command text, so a command without a shortcut shows no
        // brackets.
        EXPECT_EQ(dialog->commandList->item(0)->text().toStdString(), window->actionsByText.begin()->first);
        QStringList rows;
        for (int i = 0; i < dialog->commandList->count(); ++i)
            rows << dialog->commandList->item(i)->text();
        EXPECT_TRUE(rows.contains(QStringLiteral("Zoom To Fit [9]")));
        EXPECT_TRUE(rows.contains(QStringLiteral("Redo [Ctrl+Shift+Z]")));
    });
}

TEST_F(MainWindowShortcutsTest, AChangedShortcutIsStoredAndFoundByTheNextWindow)
{
    runEditor([](ShortcutsDialog* dialog) {
        select(dialog, "Zoom To Fit");
        // A message box opens on top of the editor, so its answer is prepared before the steps
        // that bring it up.
        whenModalShows([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->buttons().at(0)->click(); });
        dialog->shortcutEdit->setKeySequence(QKeySequence(QStringLiteral("Ctrl+9")));
        dialog->assignShortcut();
        select(dialog, "Toggle Interface");
        dialog->clearButton->click();
        select(dialog, "Load Photo...");
        dialog->clearButton->click();
    });
    // The list is in text order, not in the order of the edits: "Zoom To Fit" was changed first
    // and comes last. A cleared command is stored as its bare text, a changed one with "|-!-|" and
    // the new key.
    EXPECT_EQ(stored(), (std::vector<std::string>{"Load Photo...", "Toggle Interface", "Zoom To Fit|-!-|Ctrl+9"}));

    window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    EXPECT_EQ(action("Zoom To Fit")->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+9"))});
    EXPECT_TRUE(action("Toggle Interface")->shortcuts().isEmpty());
    // Both of its defaults ("O" and "Ctrl+O") are gone.
    EXPECT_TRUE(action("Load Photo...")->shortcuts().isEmpty());
    // The override leaves the recorded default alone, so the editor can still go back to "9".
    EXPECT_EQ(window->defaultShortcuts.at("Zoom To Fit"), QKeySequence(QStringLiteral("9")));
}

TEST_F(MainWindowShortcutsTest, EveryShortcutBackToItsDefaultStoresAnEmptyList)
{
    // "Undo" without a key part means no shortcut at all; "About" gets F1.
    preferencesDocument.setStringArray(GrowString("shortcutOverrides"),
                                       GrowStringArray{GrowString("Undo"), GrowString("About|-!-|F1")}, false);
    window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    EXPECT_EQ(action("About")->shortcut(), QKeySequence(QStringLiteral("F1")));
    runEditor([](ShortcutsDialog* dialog) {
        whenModalShows([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->buttons().at(0)->click(); });
        dialog->setAllToDefaultButton->click();
    });
    EXPECT_TRUE(stored().empty());
    // stored() returns an empty list for a missing entry too, so the entry itself is looked up: it
    // must exist and have no children.
    const XmlElement* entry = preferencesDocument.root.findChild(GrowString("shortcutOverrides"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->children.count, 0);
    // The open window takes the default back at once, without a new start.
    EXPECT_EQ(action("Undo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
}

TEST_F(MainWindowShortcutsTest, ABadStoredListStillStartsWithTheGoodItems)
{
    // An unreadable key and an unknown command come before the good item, so a reader that stopped
    // at the first bad one would fail here.
    preferencesDocument.setStringArray(
        GrowString("shortcutOverrides"),
        GrowStringArray{GrowString("Zoom To Fit|-!-|Ctrl+Bogus"), GrowString("No Such Command|-!-|Ctrl+1"),
                        GrowString("Rotate Left|-!-|Shift+Tab")},
        false);
    window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    EXPECT_EQ(action("Zoom To Fit")->shortcut(), QKeySequence(QStringLiteral("9")));
    // Shift+Tab is also the default of "Toggle Interface", yet the stored item still gets it.
    EXPECT_EQ(action("Rotate Left")->shortcut(), QKeySequence(QStringLiteral("Shift+Tab")));
    EXPECT_EQ(window->actionsByText.count("No Such Command"), 0u);
}

// "Export Filter LUT..." is a File-menu item like the others: a stored key reaches it, and
// the key starts the LUT export.
TEST_F(MainWindowShortcutsTest, AStoredKeyReachesExportFilterLut)
{
    preferencesDocument.setStringArray(GrowString("shortcutOverrides"),
                                       GrowStringArray{GrowString("Export Filter LUT...|-!-|Ctrl+Shift+E")}, false);
    window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    ASSERT_NE(action("Export Filter LUT..."), nullptr);
    EXPECT_EQ(action("Export Filter LUT...")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    // The item has no default key, so the one seen above can only come from the store.
    EXPECT_TRUE(window->defaultShortcuts.at("Export Filter LUT...").isEmpty());
    QString title;
    whenModalShows([&title](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    action("Export Filter LUT...")->trigger();
    EXPECT_EQ(title, QStringLiteral("Save Filter LUT"));
}
