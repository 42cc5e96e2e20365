// The stored shortcut overrides: which commands are written and how, and what a stored
// list does to the actions, malformed items included.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>

#include <gtest/gtest.h>

#include "desktop_only/ShortcutOverrides.h"

namespace {

// A few commands with their default shortcuts, as the main window keeps them.
class ShortcutOverridesTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::pair<const char*, const char*>> commands = {
            {"Zoom To Fit", "9"}, {"Redo", "Ctrl+Shift+Z"}, {"Toggle Interface", "Shift+Tab"},
            {"Undo", "Ctrl+Z"},   {"New Blank Image", ""},  {"About", ""},
        };
        for (const auto& [text, keys] : commands) {
            owned.push_back(std::make_unique<QAction>(QString::fromUtf8(text)));
            owned.back()->setShortcut(QKeySequence(QString::fromUtf8(keys)));
            actions[text] = owned.back().get();
            defaults[text] = owned.back()->shortcut();
        }
    }
    void resetAll()
    {
        for (auto& [text, action] : actions)
            action->setShortcut(defaults[text]);
    }
    QString keysOf(const char* text) { return actions.at(text)->shortcut().toString(QKeySequence::PortableText); }
    std::vector<std::string> items()
    {
        const GrowStringArray stored = shortcutOverrideItems(actions, defaults);
        std::vector<std::string> out;
        for (int i = 0; i < stored.count; ++i)
            out.emplace_back(stored[i].c_str());
        return out;
    }

    std::vector<std::unique_ptr<QAction>> owned;
    std::map<std::string, QAction*> actions;
    std::map<std::string, QKeySequence> defaults;
};

}  // namespace

TEST_F(ShortcutOverridesTest, NothingChangedStoresNothing)
{
    EXPECT_TRUE(items().empty());
}

TEST_F(ShortcutOverridesTest, OnlyChangedCommandsAreStoredInCommandOrderAndClearedOnesBare)
{
    actions["Zoom To Fit"]->setShortcut(QKeySequence(QStringLiteral("Ctrl+9")));
    actions["Undo"]->setShortcut(QKeySequence());
    actions["About"]->setShortcut(QKeySequence(QStringLiteral("F1")));
    // A second shortcut does not make a difference; only the primary one is stored.
    actions["Redo"]->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    EXPECT_EQ(items(), (std::vector<std::string>{"About|-!-|F1", "Undo", "Zoom To Fit|-!-|Ctrl+9"}));
}

TEST_F(ShortcutOverridesTest, ACommandWithoutADefaultEntryIsNotStored)
{
    defaults.erase("About");
    actions["About"]->setShortcut(QKeySequence(QStringLiteral("F1")));
    EXPECT_TRUE(items().empty());
}

// Every changed shortcut reads back as it was, modifiers and Tab included.
TEST_F(ShortcutOverridesTest, SavedOverridesReadBackTheSame)
{
    const std::vector<std::pair<const char*, const char*>> changes = {
        {"Zoom To Fit", "Shift+Tab"}, {"About", "Ctrl+Shift+Z"}, {"Undo", ""},
        {"Redo", "Ctrl+Alt+F5"},      {"New Blank Image", "Ctrl+,"}, {"Toggle Interface", "Meta+Space"},
    };
    for (const auto& [text, keys] : changes)
        actions[text]->setShortcut(QKeySequence(QString::fromUtf8(keys)));
    const GrowStringArray stored = shortcutOverrideItems(actions, defaults);
    resetAll();
    EXPECT_EQ(applyShortcutOverrides(stored, actions), 0);
    for (const auto& [text, keys] : changes)
        EXPECT_EQ(keysOf(text), QString::fromUtf8(keys)) << text;
}

TEST_F(ShortcutOverridesTest, MalformedOrUnknownItemsAreSkippedAndTheRestApply)
{
    struct Item {
        const char* text;
        bool applies;
    };
    const Item table[] = {
        {"", false},
        {"|-!-|Ctrl+1", false},                // no command
        {"Undo|-!-|Ctrl+Nonsense", false},     // keys that name no key
        {"Undo|-!-|", false},                  // a separator without keys
        {"Undo|-!-|Ctrl+1|-!-|Ctrl+2", false}, // two separators
        {"Removed Command|-!-|Ctrl+1", false}, // no such command any more
        {"Removed Command", false},
        {"Zoom To Fit|-!-|Ctrl+9", true},
        {"Redo", true},
    };
    GrowStringArray stored;
    for (const Item& item : table)
        stored.push(GrowString(item.text));
    const std::map<std::string, QAction*> before = actions;
    EXPECT_EQ(applyShortcutOverrides(stored, actions), 7);
    EXPECT_EQ(actions, before);
    EXPECT_EQ(keysOf("Undo"), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(keysOf("Zoom To Fit"), QStringLiteral("Ctrl+9"));
    EXPECT_EQ(keysOf("Redo"), QString());
}

// A command with two default shortcuts answers neither of them once cleared or changed.
TEST_F(ShortcutOverridesTest, AnOverrideLeavesNoSecondShortcutWorking)
{
    for (const char* item : {"Undo", "Undo|-!-|Ctrl+U"}) {
        actions["Undo"]->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Z")), QKeySequence(QStringLiteral("Alt+Backspace"))});
        GrowStringArray stored;
        stored.push(GrowString(item));
        applyShortcutOverrides(stored, actions);
        EXPECT_LE(actions["Undo"]->shortcuts().size(), 1) << item;
        EXPECT_FALSE(actions["Undo"]->shortcuts().contains(QKeySequence(QStringLiteral("Alt+Backspace")))) << item;
    }
}
