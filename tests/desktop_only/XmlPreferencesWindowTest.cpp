// The preferences window over a store of its own: what each row shows from the stored
// value, what it writes (at once, to the file) and how the rows are laid out.

#include <cstdio>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "desktop_only/XmlPreferencesWindow.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

// The members depend on their order. The folder comes first because the store's initializer calls
// path(), and destruction runs backwards: the window goes before the store it was given by
// reference, and the store, which writes its file as it goes, before the folder.
class XmlPreferencesWindowTest : public testing::Test {
protected:
    GrowString path() const { return GrowString((folder / "prefs.xml").c_str()); }
    // The store as the file holds it now.
    std::unique_ptr<PreferenceStore> onDisk() const { return std::make_unique<PreferenceStore>(path()); }
    // The temporary store lives until the end of the full expression, long enough for the null
    // comparison; the found pointer itself must not be kept.
    bool fileHas(const char* key) const { return onDisk()->root.findChild(GrowString(key)) != nullptr; }
    void open()
    {
        // Assigning builds the new window first and then deletes the previous one, so open() can
        // be called again within a test. The store is not replaced.
        window = std::make_unique<XmlPreferencesWindow>(nullptr, *store);
        // The rows are added in a fixed order that choice() and check() rely on: control 0 is the
        // combo box, control 1 the check box. The default index 2 is the entry shown as "Display".
        window->addChoice(GrowString("WorkingColorProfile"), colorSpaceChoiceTexts(), 2,
                          GrowString("Working Color Space (Photos)"));
        window->addCheckBox(GrowString("ColorProfileBakeImport"), true, GrowString("Convert Color Space On Load (Photos)"));
    }
    // The cast gives null if the control is of another type, which the first test checks before
    // the others use it.
    QComboBox* choice() const { return qobject_cast<QComboBox*>(window->controls[0]); }
    QCheckBox* check() const { return qobject_cast<QCheckBox*>(window->controls[1]); }

    TempFolder folder;
    std::unique_ptr<PreferenceStore> store = std::make_unique<PreferenceStore>(path());
    std::unique_ptr<XmlPreferencesWindow> window;
};

}  // namespace

TEST_F(XmlPreferencesWindowTest, TitleSizeAndRows)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumiyo Preferences"));
    EXPECT_EQ(window->size(), QSize(500, 250));
    EXPECT_TRUE(window->isWindow());
    // Later lines index both labels, so a wrong count stops the test.
    ASSERT_EQ(window->labels.count, 2);
    EXPECT_EQ(window->labels[0]->text(), QStringLiteral("Working Color Space (Photos):"));
    EXPECT_EQ(window->labels[1]->text(), QStringLiteral("Convert Color Space On Load (Photos):"));
    ASSERT_NE(choice(), nullptr);
    ASSERT_NE(check(), nullptr);
    EXPECT_EQ(choice()->count(), 6);
    EXPECT_EQ(choice()->itemText(5), QStringLiteral("Rec. 709"));
    EXPECT_EQ(window->closeButton->text(), QStringLiteral("Close"));
}

// Each row starts from a file without the key. Values outside 0 to 5 show the default and are
// replaced by it in the file, while a valid 0 is shown without being written. The "0" row also
// shows that setValue with false as last argument leaves the file alone, so the 4 found in the
// file comes from opening the window.
TEST_F(XmlPreferencesWindowTest, WhatAStoredChoiceShowsAndWrites)
{
    const struct {
        const char* stored;  // null: nothing stored
        const char* shown;
        bool written;        // the file holds the key after opening
        int writtenValue;
    } table[] = {
        {nullptr, "Display", true, 2},
        {"4", "Adobe RGB", true, 4},
        {"0", "No Color Management", false, 0},
        {"9", "Display", true, 2},     // no such choice
        {"-3", "Display", true, 2},
    };
    for (const auto& row : table) {
        // A store writes its file once more when it goes, so the old one goes first.
        window.reset();
        // The window holds a reference to this store, so it had to be released before.
        store.reset();
        const std::string file = folder / "prefs.xml";
        // Otherwise the new store would load the previous row's entry, and the "0" row would find
        // the key left by the "4" row.
        std::remove(file.c_str());
        store = std::make_unique<PreferenceStore>(path());
        if (row.stored)
            store->setValue(GrowString("WorkingColorProfile"), GrowString(row.stored), GrowString("int"), false);
        open();
        EXPECT_EQ(choice()->currentText().toStdString(), row.shown) << (row.stored ? row.stored : "none");
        EXPECT_EQ(fileHas("WorkingColorProfile"), row.written) << (row.stored ? row.stored : "none");
        if (row.written)
            EXPECT_EQ(onDisk()->getInt(GrowString("WorkingColorProfile"), -1, false), row.writtenValue);
    }
}

TEST_F(XmlPreferencesWindowTest, ChoosingAndUntickingWriteAtOnce)
{
    open();
    EXPECT_TRUE(check()->isChecked());
    check()->setChecked(false);
    // The store is kept in a variable because entry points into its tree; a temporary would leave
    // the pointer dangling.
    const auto saved = onDisk();
    const XmlElement* entry = saved->root.findChild(GrowString("ColorProfileBakeImport"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->text.c_str()), "0");
    // The fallback passed is the opposite of the expected answer, here and below, so a missing key
    // fails instead of passing by default.
    EXPECT_FALSE(onDisk()->getBool(GrowString("ColorProfileBakeImport"), true, false));
    check()->setChecked(true);
    EXPECT_TRUE(onDisk()->getBool(GrowString("ColorProfileBakeImport"), false, false));

    choice()->setCurrentIndex(5);
    EXPECT_EQ(onDisk()->getInt(GrowString("WorkingColorProfile"), -1, false), 5);
    // A new window shows what was stored.
    open();
    // The second window reads the same live store, so this covers the display, while the lines
    // above cover the file.
    EXPECT_EQ(choice()->currentIndex(), 5);
    EXPECT_TRUE(check()->isChecked());
}

TEST_F(XmlPreferencesWindowTest, AnEmptyLabelShowsTheKey)
{
    window = std::make_unique<XmlPreferencesWindow>(nullptr, *store);
    window->addCheckBox(GrowString("SomeFlag"), false, GrowString(""));
    EXPECT_EQ(window->labels[0]->text(), QStringLiteral("SomeFlag:"));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(window->controls[0])->isChecked());
}

// The widest label, a gap of 10 and the widest control form one block centred in the window, and
// all controls share its left edge.
TEST_F(XmlPreferencesWindowTest, LabelsEndTenPixelsLeftOfTheCentredControls)
{
    open();
    // The window has not been shown yet, so the layout is asked for directly before positions are
    // read.
    window->layoutRows();
    const int left = choice()->x();
    EXPECT_EQ(check()->x(), left);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window->labels[i]->geometry().right() + 1 + 10, left) << i;
    EXPECT_EQ(window->labels[0]->y(), 50);
    EXPECT_EQ(choice()->y(), 45);
    const int a = std::max(choice()->width(), check()->width());
    const int b = std::max(window->labels[0]->width(), window->labels[1]->width());
    // With controls 200 wide and labels 220, left is 10 + (500 - 10 - 420) / 2 + 220 = 265. The
    // widest label then spans 35 to 255 and the control ends at 465, leaving 35 on both sides.
    EXPECT_EQ(left, 10 + (500 - 10 - a - b) / 2 + b);
    const QRect close = window->closeButton->geometry();
    // QRect::right() and bottom() are x + width - 1 and y + height - 1, so 1 is added to get the
    // real edge.
    EXPECT_EQ(close.right() + 1, 500 - 12);
    EXPECT_EQ(close.bottom() + 1, 250 - 12);

    // Without showing it first, the check for a hidden window would pass even if the button did
    // nothing.
    window->show();
    window->closeButton->click();
    EXPECT_FALSE(window->isVisible());
}
