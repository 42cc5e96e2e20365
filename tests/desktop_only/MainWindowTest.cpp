// The main window as built: the menus and their texts, the two action maps, the
// tool-locked actions, the paste item's clipboard rule, the buttons, the colour-pick
// swatch's press filter and the title rule.

#include <memory>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMTabBar.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"

namespace {

// Each test gets a new window and compares its public members with tables written out here. Menu
// text is the common key: action() finds an item by it, and the locked list, the default shortcuts
// and the member checks are all compared through it. Most checks work on a window that was never
// shown; those that need key input, open menus or real visibility show it first. The last test
// stands outside the fixture, because it has to change the preference before any window is built.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    QAction* action(const char* text)
    {
        // Gives null for an unknown text instead of throwing, so a test can also check that an
        // action is absent.
        const auto found = window->actionsByText.find(text);
        return found == window->actionsByText.end() ? nullptr : found->second;
    }

    // Every action of a menu and of its submenus, in menu order.
    static void collect(QMenu* menu, std::vector<QAction*>& out)
    {
        // A submenu's title action comes first, then its items. Separators are collected too, with
        // their empty text.
        for (QAction* a : menu->actions()) {
            out.push_back(a);
            if (a->menu())
                collect(a->menu(), out);
        }
    }

    std::unique_ptr<MainWindow> window;
};

// These are lookup keys, so they must match the menu texts to the letter, dots included. The two
// Remix items belong to the list although they stay disabled even when it is unlocked.
const char* const kLockedTexts[] = {
    "Load Photo...", "Load From Clipboard", "Close Photo", "New Tab", "Next Frame", "Previous Frame",
    "Capture Desktop Screenshot...", "Create Slideshow...", "Create Video Using Audio File...",
    "Batch Process Folder...", "Add Session Preset", "Load Filter...", "Save Filter to Presets...",
    "Crop/Straighten", "Rotate Left", "Rotate Right", "Flip Horizontal", "Flip Vertical", "Spot Heal",
    "AI Upscale 2X", "AI Upscale 4X", "AI Denoise", "Bake Adjustments", "Toggle Original", "Next Preset",
    "Previous Preset", "Remix Up", "Remix Down", "Random Preset", "Nest Selected Tiles", "Unnest Selected Tile",
    "Presets Quicklook", "Presets Quicklook (Append)", "Files Quicklook", "Files Quicklook (Current Adjustments)",
    "Show/Hide Tray", "Show/Hide Tool Panel", "Toggle Interface", "Cycle Interface", "Single View",
    "Split Screen Vertical", "Split Screen Horizontal",
};

}  // namespace

TEST_F(MainWindowTest, MenuTitlesEndTheEditAndHelpMenusInOneBlank)
{
    const QList<QAction*> titles = window->menuBar()->actions();
    // Checked with an assertion because the lines below index up to 3.
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[0]->text(), "File");
    // The blank is part of the text, so any comparison by title has to include it.
    EXPECT_EQ(titles[1]->text(), "Edit ");
    EXPECT_EQ(titles[2]->text(), "View");
    EXPECT_EQ(titles[3]->text(), "Help ");
    EXPECT_EQ(titles[0]->menu(), window->fileMenu);
    EXPECT_EQ(titles[3]->menu(), window->helpMenu);
    // Only the end is compared, so other rules may stand before these. In a Qt style sheet the
    // later of two equally specific rules wins, so their place at the end matters.
    EXPECT_TRUE(window->menuBar()->styleSheet().endsWith(
        "QMenuBar {background-color: #444444;}QMenuBar::item {padding: 5px 6px; background-color: #444444;}"
        "QMenuBar::item:selected { background-color: #888888;}"));
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrderWithSeparators)
{
    // A separator becomes "-", so it takes up an index and counts towards the sizes below.
    const auto texts = [](QMenu* menu) {
        std::vector<std::string> out;
        for (QAction* a : menu->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    };
    const std::vector<std::string> help = {"Help Website", "-", "Send Feedback", "Sign Up For The Newsletter",
                                           "Dunmarrow Blog", "Follow Us On Social Media", "-", "About"};
    EXPECT_EQ(texts(window->helpMenu), help);
    const std::vector<std::string> file = texts(window->fileMenu);
    // Must hold before the fixed indices up to 27 are read. An item added to the menu shifts every
    // index behind it.
    ASSERT_EQ(file.size(), 28u);
    EXPECT_EQ(file[0], "Load Photo...");
    EXPECT_EQ(file[4], "Save Over Original");
    // Two separators stand side by side here; both are actions of the menu and both count.
    EXPECT_EQ(file[5], "-");
    EXPECT_EQ(file[6], "-");
    EXPECT_EQ(file[17], "Batch Process Folder...");
    EXPECT_EQ(file[18], "Multi-Export Using");
    EXPECT_EQ(file[24], "Export Filter...");
    EXPECT_EQ(file[25], "Export Filter LUT...");
    EXPECT_EQ(file[27], "Reveal Presets Folder");
    // Index 18 is "Multi-Export Using", whose items hang on the submenu of its action.
    const std::vector<std::string> exports = texts(window->fileMenu->actions()[18]->menu());
    EXPECT_EQ(exports, (std::vector<std::string>{"Favorite Presets", "Session Presets", "Presets In Folder..."}));
    EXPECT_EQ(texts(window->editMenu).size(), 30u);
    EXPECT_EQ(texts(window->viewMenu).size(), 33u);
    EXPECT_EQ(texts(window->viewMenu).back(), "Media Info");
}

TEST_F(MainWindowTest, ActionMapsHoldEveryMenuItemButNotTheWindowActions)
{
    // Gathered by walking the menus themselves, so the maps are checked against something they did
    // not supply. As a set it holds a repeated text once, just as a map keyed by text can.
    std::set<std::string> menuTexts;
    for (QMenu* menu : {window->fileMenu, window->editMenu, window->viewMenu, window->helpMenu}) {
        std::vector<QAction*> actions;
        collect(menu, actions);
        // Leaves out the separators, which have no text and therefore no key in the maps.
        for (QAction* a : actions)
            if (!a->text().isEmpty())
                menuTexts.insert(a->text().toStdString());
    }
    std::set<std::string> mapped, shortcutKeys;
    for (const auto& [text, a] : window->actionsByText)
        mapped.insert(text);
    for (const auto& [text, keys] : window->defaultShortcuts)
        shortcutKeys.insert(text);
    // Equality works both ways: an item missing from the map fails, and so does an entry without a
    // menu item.
    EXPECT_EQ(mapped, menuTexts);
    // An item without a key needs an entry as well, with an empty sequence, or the two sets would
    // differ.
    EXPECT_EQ(shortcutKeys, menuTexts);
    // The submenu's title and its items are keys like the top-level ones.
    for (const char* text : {"Multi-Export Using", "Favorite Presets", "Session Presets", "Presets In Folder..."})
        EXPECT_NE(action(text), nullptr) << text;
    // The shortcut editor lists as many commands as actionsByText holds, so a window action put
    // there would turn up in the editor.
    for (const char* text : {"Load Previous", "Load Next"}) {
        EXPECT_EQ(action(text), nullptr) << text;
        EXPECT_EQ(window->defaultShortcuts.count(text), 0u) << text;
    }
    // The window-level pair lives on the window itself, on the arrow keys.
    std::map<std::string, QKeySequence> windowActions;
    for (QAction* a : window->actions())
        windowActions[a->text().toStdString()] = a->shortcut();
    // A missing action would be added here with an empty sequence and fail the comparison, not
    // crash.
    EXPECT_EQ(windowActions["Load Previous"], QKeySequence(Qt::Key_Left));
    EXPECT_EQ(windowActions["Load Next"], QKeySequence(Qt::Key_Right));
}

TEST_F(MainWindowTest, DefaultShortcutsRecordThePrimaryKeyOfEachItem)
{
    // An empty string means that the entry exists and holds no key. The texts are in Qt's portable
    // form, toString()'s default, so "Ctrl" is written the same way on each platform.
    const struct {
        const char* text;
        const char* keys;
    } rows[] = {
        {"Load Photo...", "O"},          {"Save As...", "S"},           {"Nest Selected Tiles", "N"},
        {"Quick Search", "K"},           {"New Blank Image", ""},       {"Redo", "Ctrl+Shift+Z"},
        {"Next Frame", "Shift+Right"},   {"Remix Up", "Ctrl+Up"},       {"Save Filter to Presets...", "+"},
        {"Add Session Preset", "="},     {"Toggle Original", "/"},      {"Toggle Interface", "Shift+Tab"},
        {"Media Info", "Ctrl+I"},        {"Favorite Presets", ""},      {"Multi-Export Using", ""},
        {"Export Filter LUT...", ""},
    };
    for (const auto& row : rows) {
        // The count comes first because operator[] would add a missing entry with an empty
        // sequence, and rows that expect "" would then pass.
        ASSERT_EQ(window->defaultShortcuts.count(row.text), 1u) << row.text;
        EXPECT_EQ(window->defaultShortcuts[row.text].toString().toStdString(), row.keys) << row.text;
    }
    // Both keys of a two-key item stay on the action, the primary one first.
    EXPECT_EQ(action("Load Photo...")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("O"), QKeySequence("Ctrl+O")}));
    EXPECT_EQ(action("Quick Search")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("K"), QKeySequence("Ctrl+K")}));
}

TEST_F(MainWindowTest, ActionMembersPointAtTheirItems)
{
    // Pointers are compared, not texts, so a member that points at another action with the same
    // text would fail too.
    const struct {
        QAction* member;
        const char* text;
    } rows[] = {
        {window->loadPhotoAction, "Load Photo..."},
        {window->newTabAction, "New Tab"},
        {window->saveAsAction, "Save As..."},
        {window->exportFilterAction, "Export Filter..."},
        {window->saveFilterToPresetsAction, "Save Filter to Presets..."},
        {window->presetsQuicklookAction, "Presets Quicklook"},
        {window->toggleOriginalAction, "Toggle Original"},
        {window->randomPresetAction, "Random Preset"},
        {window->nestTilesAction, "Nest Selected Tiles"},
        {window->showHideTrayAction, "Show/Hide Tray"},
        {window->showHideToolPanelAction, "Show/Hide Tool Panel"},
        {window->singleViewAction, "Single View"},
        {window->splitVerticalAction, "Split Screen Vertical"},
        {window->splitHorizontalAction, "Split Screen Horizontal"},
        {window->autohideControlsAction, "Autohide Controls"},
        {window->hoverPreviewsAction, "Show Hover Previews"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.member, action(row.text)) << row.text;
    // These five show a state, a view mode or a setting, so they need a check mark that code can
    // set.
    for (const char* text : {"Single View", "Split Screen Vertical", "Split Screen Horizontal", "Autohide Controls",
                             "Show Hover Previews"})
        EXPECT_TRUE(action(text)->isCheckable()) << text;
    EXPECT_FALSE(action("Undo")->isCheckable());
}

TEST_F(MainWindowTest, LockingDisablesExactlyTheToolLockedActions)
{
    // Compared as whole sets, so an action locked by mistake is found as well as one left out.
    std::set<std::string> locked;
    for (int i = 0; i < window->toolLockedActions.count; ++i)
        locked.insert(window->toolLockedActions[i]->text().toStdString());
    EXPECT_EQ(locked, std::set<std::string>(std::begin(kLockedTexts), std::end(kLockedTexts)));

    window->setToolLockedActionsEnabled(false);
    for (const char* text : kLockedTexts)
        EXPECT_FALSE(action(text)->isEnabled()) << text;
    // These must keep working while a tool is active, so locking may not reach them.
    for (const char* text : {"Undo", "Redo", "Export Filter...", "Export Filter LUT...", "Zoom To 100%", "Zoom To 200%", "Zoom To 400%",
                             "Zoom To Fit", "Zoom Toggle", "Help Website", "Send Feedback", "About", "Save As..."})
        EXPECT_TRUE(action(text)->isEnabled()) << text;

    window->setToolLockedActionsEnabled(true);
    for (const char* text : kLockedTexts) {
        // rfind with position 0 only tests the beginning: "Remix Up" gives 0 and counts as hidden,
        // while "Random Preset" gives npos. Unlocking must not enable the hidden pair.
        const bool hidden = std::string(text).rfind("Remix ", 0) == 0;
        EXPECT_EQ(action(text)->isEnabled(), !hidden) << text;
    }
}

TEST_F(MainWindowTest, RemixItemsAreHiddenDisabledAndDeafToTheirKeys)
{
    for (const char* text : {"Remix Up", "Remix Down"}) {
        QAction* a = action(text);
        ASSERT_NE(a, nullptr) << text;
        EXPECT_FALSE(a->isVisible()) << text;
        EXPECT_FALSE(a->isEnabled()) << text;
        // Hidden items keep their entry with the default key, so anything that goes through the
        // map still meets them.
        EXPECT_EQ(window->defaultShortcuts.count(text), 1u) << text;
    }
    window->show();
    window->activateWindow();
    // Qt delivers window shortcuts only to the active window, so the keys are sent after it has
    // become active. Otherwise silence would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy random(action("Random Preset"), &QAction::triggered);
    QSignalSpy remixUp(action("Remix Up"), &QAction::triggered);
    QSignalSpy remixDown(action("Remix Down"), &QAction::triggered);
    // A visible item's key does reach it, so the silence of the hidden ones counts.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(random.count(), 1);
    EXPECT_EQ(remixUp.count(), 0);
    EXPECT_EQ(remixDown.count(), 0);
}

TEST_F(MainWindowTest, PasteItemFollowsTheClipboardOnlyWhileTheFileMenuIsOpen)
{
    QAction* paste = action("Load From Clipboard");
    QClipboard* clipboard = QApplication::clipboard();
    // Text without an image is nothing to load as a photo, so opening the menu has to disable the
    // item.
    clipboard->setText(QStringLiteral("just words"));
    window->show();
    // popup() returns at once, unlike exec(), so the checks below run while the menu is open.
    window->fileMenu->popup(QPoint(10, 10));
    EXPECT_FALSE(paste->isEnabled());
    window->fileMenu->hide();
    // The clipboard still holds only text, yet the item is enabled again on closing. A disabled
    // action would not answer its shortcut, and the clipboard may change before the next opening.
    EXPECT_TRUE(paste->isEnabled());

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard->setImage(image);
    window->fileMenu->popup(QPoint(10, 10));
    EXPECT_TRUE(paste->isEnabled());
    window->fileMenu->hide();

    // An active editing tool keeps it disabled through the menu's opening and closing.
    window->setToolLockedActionsEnabled(false);
    window->fileMenu->popup(QPoint(10, 10));
    EXPECT_FALSE(paste->isEnabled());
    window->fileMenu->hide();
    // Closing the menu enables the item in the ordinary case above; here it must leave the lock in
    // force.
    EXPECT_FALSE(paste->isEnabled());
    window->setToolLockedActionsEnabled(true);
    EXPECT_TRUE(paste->isEnabled());
    // The clipboard is shared by the whole process, so the image is not left for later tests.
    clipboard->clear();
}

TEST_F(MainWindowTest, ButtonsHaveTheirSizesTipsAndStates)
{
    const struct {
        DMPushButton* button;
        int width, height;
        bool checkable;
        const char* tip;
    } rows[] = {
        {window->hidePanelButton, 32, 22, true, "Show and hide the side panel."},
        {window->hideTrayButton, 22, 32, true, "Show and hide the bottom tray."},
        {window->bypassButton, 22, 32, false,
         "Temporarily disable and re-enable the image modification tiles in the tray."},
        {window->deleteTilesButton, 22, 32, false,
         "Delete the image modification tiles in the tray. Press a second time to also delete pinned tiles."},
        {window->quickSearchButton, 22, 32, false, "Quick search for adjustments and presets."},
        {window->previousPresetButton, 22, 32, false, "Load the previous preset in the Presets tab."},
        {window->nextPresetButton, 22, 32, false, "Load the next preset in the Presets tab."},
        {window->cancelProcessingButton, 18, 18, false, "Cancel all items currently queued for processing."},
        {window->newTabButton, 28, 28, false, ""},
        {window->singleViewButton, 24, 20, true, ""},
        {window->verticalSplitButton, 24, 20, true, ""},
        {window->horizontalSplitButton, 24, 20, true, ""},
    };
    for (const auto& row : rows) {
        // The checks below dereference the button, so a null one has to end the test here.
        ASSERT_NE(row.button, nullptr) << row.tip;
        EXPECT_EQ(row.button->size(), QSize(row.width, row.height)) << row.tip;
        EXPECT_EQ(row.button->isCheckable(), row.checkable) << row.tip;
        EXPECT_STREQ(row.button->tooltipText().c_str(), row.tip);
    }
    // styleSheet() gives back the text as it was set, so this must match character for character,
    // spaces included. The seven small buttons of the panel, the tray and the presets share it.
    const QString miniSheet = QStringLiteral(
        "QPushButton {background-color:transparent;background-image:none;"
        "border-image: url(:/img/mini_button_bg.png) 8 8 8 8;border-top: 4px transparent;"
        "border-bottom: 4px transparent;border-right: 4px transparent;border-left: 4px transparent;}");
    for (DMPushButton* b : {window->hidePanelButton, window->hideTrayButton, window->bypassButton,
                            window->deleteTilesButton, window->quickSearchButton, window->previousPresetButton,
                            window->nextPresetButton})
        EXPECT_EQ(b->styleSheet(), miniSheet);

    window->show();
    // Lets the pending show and layout events run before visibility is checked.
    QApplication::processEvents();
    // isHidden() is about the button itself, while isVisible() is also false when a parent is
    // hidden. The window is shown, so both tell something here.
    EXPECT_TRUE(window->cancelProcessingButton->isHidden());
    EXPECT_FALSE(window->processingInfoLabel->isVisible());
    EXPECT_EQ(window->processingInfoLabel->text(), "ProcessingInfo");
    // One document: no viewport buttons; single view chosen.
    for (DMPushButton* b : {window->singleViewButton, window->verticalSplitButton, window->horizontalSplitButton})
        EXPECT_FALSE(b->isVisible());
    // Mode 0 is the single view; the button, the menu item and this number have to agree from the
    // start.
    EXPECT_EQ(window->viewportMode, 0);
    EXPECT_TRUE(window->singleViewButton->isChecked());
    EXPECT_TRUE(window->singleViewAction->isChecked());
    EXPECT_FALSE(window->splitVerticalAction->isChecked());
}

TEST_F(MainWindowTest, ViewportModeChecksOneButtonAndOneItem)
{
    // Mode 1 is the vertical split and 2 the horizontal one. The window starts in mode 0, so that
    // row comes last, where it is a real change back.
    const struct {
        int mode;
        bool single, vertical, horizontal;
    } rows[] = {{1, false, true, false}, {2, false, false, true}, {0, true, false, false}};
    for (const auto& row : rows) {
        window->setViewportMode(row.mode);
        EXPECT_EQ(window->viewportMode, row.mode);
        // Three buttons and three menu items show the same mode, so each call must set all six; a
        // stale check mark on either side fails.
        EXPECT_EQ(window->singleViewButton->isChecked(), row.single) << row.mode;
        EXPECT_EQ(window->verticalSplitButton->isChecked(), row.vertical) << row.mode;
        EXPECT_EQ(window->horizontalSplitButton->isChecked(), row.horizontal) << row.mode;
        EXPECT_EQ(window->singleViewAction->isChecked(), row.single) << row.mode;
        EXPECT_EQ(window->splitVerticalAction->isChecked(), row.vertical) << row.mode;
        EXPECT_EQ(window->splitHorizontalAction->isChecked(), row.horizontal) << row.mode;
    }
    // A press of the vertical-split button is what chooses that mode.
    QTest::mouseClick(window->verticalSplitButton, Qt::LeftButton);
    // The table ended in mode 0, so the 1 can only come from the press.
    EXPECT_EQ(window->viewportMode, 1);
}

TEST_F(MainWindowTest, ColourPickSwatchConsumesOnlyAPressOfTheLeftButtonAlone)
{
    int calls = 0;
    // Takes the place of the callback, so the count shows exactly which events reach it.
    window->pickFinished = [&calls] {
        ++calls;
        return true;
    };
    const QPointF at(5, 5);
    // QMouseEvent takes the button that caused the event first and then all buttons held down.
    // Here both are the left one alone.
    QMouseEvent left(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The left button is pressed while the right is already down. The causing button is the same
    // as above, so only the set of held buttons tells the two apart.
    QMouseEvent leftWithRight(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton | Qt::RightButton,
                              Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Consumed means both: the filter reports the event as handled, and the event itself is left
    // accepted.
    EXPECT_TRUE(QApplication::sendEvent(window->pickSwatch, &left) && left.isAccepted());
    EXPECT_EQ(calls, 1);
    QApplication::sendEvent(window->pickSwatch, &leftWithRight);
    QApplication::sendEvent(window->pickSwatch, &release);
    // Neither the press with two buttons nor the release has called it again.
    EXPECT_EQ(calls, 1);
}

TEST_F(MainWindowTest, TitleNamesTheProductAndTheCurrentFile)
{
    EXPECT_EQ(window->windowTitle(), "Lumiyo");
    ASSERT_EQ(window->documents.count, 1);
    // Kept to show at the end that renaming changes the tab in place and does not replace it with
    // a new one.
    const int tab = window->documents[0].tabId;
    EXPECT_STREQ(window->tabBar->tabAt(0)->title().c_str(), "Empty Tab");

    // The name is what follows the last slash or backslash, so "C:\\photos\\snow.tif" gives
    // "snow.tif" on every platform, and a path without either is taken whole. The empty path comes
    // last, after real names, so the plain title has to be restored.
    const struct {
        const char* path;
        const char* title;
        const char* tabTitle;
    } rows[] = {
        {"/photos/holiday/beach.jpg", "Lumiyo - beach.jpg", "beach.jpg"},
        {"C:\\photos\\snow.tif", "Lumiyo - snow.tif", "snow.tif"},
        {"plain.png", "Lumiyo - plain.png", "plain.png"},
        {"", "Lumiyo", "Empty Tab"},
    };
    for (const auto& row : rows) {
        window->documents[0].filePath = GrowString(row.path);
        // Setting the path alone does not change the titles; this call carries it to the window
        // and to the tab.
        window->updateWindowTitle();
        EXPECT_EQ(window->windowTitle().toStdString(), row.title) << row.path;
        EXPECT_STREQ(window->tabBar->tabAt(0)->title().c_str(), row.tabTitle) << row.path;
    }
    EXPECT_EQ(window->tabBar->tabAt(0)->tabId(), tab);
}

TEST_F(MainWindowTest, WindowCarriesTheBaseSheetAndShowsOnceTheStartupWindowCloses)
{
    EXPECT_EQ(window->styleSheet(), QString::fromUtf8(baseStyleSheet().c_str()));
    EXPECT_EQ(window->objectName(), "MainWindow");
    EXPECT_EQ(window->minimumSize(), QSize(600, 400));
    // Without tracking, Qt reports mouse moves only while a button is held down.
    EXPECT_TRUE(window->hasMouseTracking());
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(window->constructionDone);
    EXPECT_EQ(window->palette().color(QPalette::Active, QPalette::Window), QColor(Qt::black));
    // A palette keeps its colours per group, so the disabled one is checked separately from the
    // active one.
    EXPECT_EQ(window->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(window->palette().color(QPalette::Active, QPalette::ToolTipBase), QColor(255, 255, 220));
    // The constructor leaves the window hidden; it shows later, from the event loop, which the
    // next line keeps running for up to two seconds.
    EXPECT_FALSE(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 2000);
}

// The setting is read while the window is being built, so the test writes it first and builds its
// own windows. Each one lives in a block of its own and is gone before the store is changed again.
TEST(MainWindowSettings, AutohideControlsComesFromThePreferences)
{
    const GrowString key("AutohideControls");
    preferencesDocument.setBool(key, false, false);
    {
        MainWindow window(nullptr, baseStyleSheet());
        EXPECT_FALSE(window.autohideControls);
    }
    // A missing key is created with the default, true.
    GrowArray<XmlElement>& entries = preferencesDocument.root.children;
    // Runs backwards because removeAt moves the later entries down. With three entries, removing
    // index 1 moves the last one to 1, and that one has already been looked at.
    for (int i = entries.count - 1; i >= 0; --i)
        if (entries[i].name == key)
            entries.removeAt(i);
    // Makes sure the key is really gone; otherwise the default below could not be told from a
    // stored value.
    ASSERT_EQ(preferencesDocument.root.findChild(key), nullptr);
    {
        MainWindow window(nullptr, baseStyleSheet());
        EXPECT_TRUE(window.autohideControls);
    }
    // Reading the missing key also wrote it, so the entry exists after the window is gone.
    EXPECT_NE(preferencesDocument.root.findChild(key), nullptr);
}
