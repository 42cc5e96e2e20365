// The main window's side panel: the registry it is built with, the Adjustments tab it
// reads (big buttons, favourites, seven categories of the registry's first prototypes),
// favourites restored from the preferences, and what a press on a row or a big button
// does to the current tray.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/DMPanelItemBigButton.h"
#include "desktop_only/DMPanelItemHeader.h"
#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/AdjustmentModList.h"
#include "mods/ImageMod.h"

namespace {

// Builds a real MainWindow for each test and checks its tool panel from the registry up to the
// tray. The panel rows point at the window's mod prototypes, so most checks walk the Adjustments
// tab's item list by index or by mod name. Mouse events sent straight to a widget then show what a
// press changes: the tray's mods and undo count, the favourites or a popup menu. Favourites come
// from a preference shared by all the tests, so it has to be written before a window is built and
// cleared afterwards.
const GrowString kStarredKey("StarredAdjustmentList");

class MainWindowToolPanelTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }
    // The window is destroyed first, so the favourites are cleared with no window left that holds
    // them, and the next test's SetUp starts from an empty list.
    void TearDown() override
    {
        window.reset();
        preferencesDocument.setStringArray(kStarredKey, GrowStringArray(), false);
    }

    PanelTab& adjustments() { return *window->toolPanel->findTab(0); }
    // Favourite copies are skipped, so the result is the row in its category even when the effect
    // is starred too. Returns null when no row's mod has that name.
    DMPanelItemListButton* rowNamed(const char* name)
    {
        for (int32_t i = 0; i < adjustments().items.count; ++i) {
            auto* row = qobject_cast<DMPanelItemListButton*>(adjustments().items.items[i]);
            if (row && !row->isFavoriteCopy && row->mod && row->mod->name == GrowString(name))
                return row;
        }
        return nullptr;
    }
    // sendEvent delivers both events before it returns, so callers can check the result at once.
    // The release carries NoButton as its button state because Qt reports the buttons still held
    // after the event.
    static void press(QWidget* item, QPoint at)
    {
        QMouseEvent down(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(item, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(item, &up);
    }
    // Names come out in panel order. They are read through resolvedMod rather than from the copy's
    // own mod field.
    std::vector<std::string> favoriteNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < adjustments().favoriteCopies.count; ++i)
            names.push_back(DMPanelItemListButton::resolvedMod(adjustments().favoriteCopies.items[i])->name.c_str());
        return names;
    }
    TrayWidget& tray() { return *window->currentTray(); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowToolPanelTest, RegistryIsTheWholeCatalogueInItsOrder)
{
    GrowArray<ImageMod*> expected, styles;
    // This second fill makes its own set of prototypes to compare with the window's. The two sets
    // are different objects, so the loop matches names, not pointers.
    fillModPrototypes(expected, styles);
    ASSERT_EQ(window->modPrototypes.count, 95);
    ASSERT_EQ(window->modPrototypes.count, expected.count);
    for (int32_t i = 0; i < expected.count; ++i) {
        EXPECT_EQ(std::string(window->modPrototypes.items[i]->name.c_str()), expected.items[i]->name.c_str());
        EXPECT_TRUE(window->modPrototypes.items[i]->isPrototype);
        // These prototypes belong to the test, not to the window. The checks above are EXPECTs, so
        // a mismatch doesn't leave the loop before the rest are freed.
        delete expected.items[i];
    }
    // The style list shares its objects with the registry: its 17 entries are registry entries 75
    // to 91, hence the pointer comparison.
    ASSERT_EQ(window->cameraStyles.count, 17);
    for (int32_t i = 0; i < window->cameraStyles.count; ++i)
        EXPECT_EQ(window->cameraStyles.items[i], window->modPrototypes.items[75 + i]);
}

TEST_F(MainWindowToolPanelTest, AdjustmentsTabReadsTheBigButtonsFavoritesAndTheSevenCategories)
{
    const char* const bigButtons[] = {"Crop/Straighten", "Spot Heal", "AI Upscale", "AI Denoise"};
    const char* const sections[] = {"Favorites", "Basics", "Advanced Light", "Advanced Color", "Photographic",
                                    "Masks", "Borders", "Utility"};
    // Row counts match the sections by position. Favorites has 0 because no preference is set
    // here, and the rest add up to 7 + 8 + 12 + 8 + 7 + 3 + 9 = 54, the total checked at the end.
    const int rows[] = {0, 7, 8, 12, 8, 7, 3, 9};
    EXPECT_EQ(window->toolPanel->currentTab(), 0);
    // Runs through the flat item list across both loops. It ends at 4 big buttons + 8 headers + 54
    // rows = 66, so an extra or missing item shows up in the final count.
    int at = 0;
    for (const char* title : bigButtons) {
        // The cast gives null for an item of another type, so a wrong order in the list stops the
        // test here.
        auto* big = qobject_cast<DMPanelItemBigButton*>(adjustments().items.items[at++]);
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(std::string(big->title.c_str()), title);
        EXPECT_EQ(big->height(), 43);
        EXPECT_FALSE(big->showPlus);
    }
    // The window's own button pointers must be the very widgets in the tab, since other code
    // reaches the buttons through them.
    EXPECT_EQ(window->cropButton, adjustments().items.items[0]);
    EXPECT_EQ(window->spotHealButton, adjustments().items.items[1]);
    EXPECT_EQ(window->aiUpscaleButton, adjustments().items.items[2]);
    int prototype = 0;
    for (int s = 0; s < 8; ++s) {
        auto* header = qobject_cast<DMPanelItemHeader*>(adjustments().items.items[at++]);
        ASSERT_NE(header, nullptr) << sections[s];
        EXPECT_EQ(std::string(header->title.c_str()), sections[s]);
        EXPECT_TRUE(header->showBackground);
        EXPECT_FALSE(header->icon.isNull()) << sections[s];
        // Checked for Favorites too, whose header stays visible with no rows under it.
        EXPECT_FALSE(header->isHidden()) << sections[s];
        for (int r = 0; r < rows[s]; ++r) {
            auto* row = qobject_cast<DMPanelItemListButton*>(adjustments().items.items[at++]);
            ASSERT_NE(row, nullptr) << sections[s] << " " << r;
            // The registry starts with the tab's rows, in panel order.
            EXPECT_EQ(row->mod, window->modPrototypes.items[prototype++]);
            EXPECT_EQ(row->label, row->mod->labelText);
            // The rows borrow the registry's prototypes, so deleting a row must not delete its
            // mod.
            EXPECT_FALSE(row->ownsMod);
            EXPECT_FALSE(row->showPlus);
            EXPECT_FALSE(row->editable);
        }
    }
    EXPECT_EQ(at, adjustments().items.count);
    // The registry holds 95 prototypes, so the 41 after these have no row in this tab.
    EXPECT_EQ(prototype, 54);
}

// The favourites come back from the preference: known names once each, in the
// preference's order; junk, unknown names and labels (not names) are skipped.
TEST_F(MainWindowToolPanelTest, StarredNamesComeBackOnceInPreferenceOrder)
{
    // The old window goes before the preference is written and a new one is built after it,
    // because favourites are read while a window is being built.
    window.reset();
    preferencesDocument.setStringArray(
        kStarredKey, GrowStringArray{"Vignette", "no such effect", "White Point", "", "Vignette", "White Balance",
                                     "Grain"},
        false);
    window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
    // Seven stored entries leave three: the unknown name, the empty one, the second "Vignette" and
    // "White Balance" drop out.
    EXPECT_EQ(favoriteNames(), (std::vector<std::string>{"Vignette", "White Point", "Grain"}));
    // Legacy "White Balance" has no row; the copies sit under "Favorites".
    auto* header = qobject_cast<DMPanelItemHeader*>(adjustments().items.items[4]);
    // Items 0 to 3 are the big buttons, so the Favorites header is item 4 and the first copy is
    // item 5.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(adjustments().items.items[5], adjustments().favoriteCopies.items[0]);
}

TEST_F(MainWindowToolPanelTest, ClickingVignetteAddsASelectedVignetteTileAsOneStep)
{
    window->resize(1200, 800);
    window->show();
    DMPanelItemListButton* vignette = rowNamed("Vignette");
    ASSERT_NE(vignette, nullptr);
    EXPECT_EQ(window->toolPanel->width(), 224);
    // Rows are 32 pixels narrower than the panel, 192 here, so the press at x = 100 lands well
    // inside the row and off its star.
    EXPECT_EQ(vignette->width(), 224 - 32);
    const int steps = tray().undoStack()->undoCount();
    press(vignette, QPoint(100, 18));
    const GrowArray<ImageMod*> tiles = tray().currentMods();
    ASSERT_EQ(tiles.count, 1);
    EXPECT_EQ(tiles.items[0]->name, GrowString("Vignette"));
    EXPECT_NE(tiles.items[0], vignette->mod) << "the tray holds a clone";
    EXPECT_FALSE(tiles.items[0]->isPrototype);
    EXPECT_EQ(tray().singleSelection(), 0);
    // Adding the tile and selecting it count as one undo step together.
    EXPECT_EQ(tray().undoStack()->undoCount(), steps + 1);
    // A second effect appends.
    press(rowNamed("Exposure"), QPoint(100, 18));
    EXPECT_EQ(tray().currentMods().count, 2);
}

TEST_F(MainWindowToolPanelTest, TheStarAreaTogglesTheFavoriteAndAddsNothing)
{
    DMPanelItemListButton* exposure = rowNamed("Exposure");
    // grab() paints the row although this test never shows the window. It comes before starRect is
    // read, so the rectangle is that of a painted row.
    exposure->grab();
    const QPoint star = exposure->starRect.center();
    // The pointer moves over the star before the press, as a real mouse would, so the row has seen
    // the hover.
    QMouseEvent move(QEvent::MouseMove, star, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(exposure, &move);
    const int steps = tray().undoStack()->undoCount();
    press(exposure, star);
    EXPECT_EQ(favoriteNames(), std::vector<std::string>{"Exposure"});
    EXPECT_EQ(tray().currentMods().count, 0);
    EXPECT_EQ(tray().undoStack()->undoCount(), steps);
    // Presses the same row pointer again, so toggling a favourite has to leave the category's own
    // row alive.
    press(exposure, star);
    EXPECT_TRUE(favoriteNames().empty());
}

TEST_F(MainWindowToolPanelTest, AIUpscaleAlwaysOpensItsTwoEntryMenu)
{
    window->show();
    DMPanelItemBigButton* upscale = window->aiUpscaleButton;
    ASSERT_NE(upscale, nullptr);
    upscale->grab();
    // One point lies on the button's body and one 24 pixels from its right edge. Both must open
    // the menu, so no part of the button starts an upscale directly.
    for (const QPoint at : {QPoint(40, 20), QPoint(upscale->width() - 24, 20)}) {
        QStringList entries;
        // Queued before the press because a menu may run its own event loop and hold the press
        // until it closes. The timer then fires inside that loop, reads the entries and closes the
        // menu. If no menu is up, the list stays empty and the check fails.
        QTimer::singleShot(0, [&entries] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    entries << action->text();
                menu->close();
            }
        });
        press(upscale, at);
        // Covers a menu that opens without blocking: the queued timer then runs here, while the
        // list it captured by reference still exists.
        QApplication::processEvents();
        EXPECT_EQ(entries, (QStringList{"Upscale 2X", "Upscale 4X"}));
    }
}

}  // namespace
