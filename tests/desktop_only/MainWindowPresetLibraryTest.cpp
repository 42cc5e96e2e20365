// The Presets tab as the window builds it from the Presets folder, the favourites it
// restores, and the collapsed sections and favourites a close keeps for the next start.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>

#include <gtest/gtest.h>

#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/ImageModCompound.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

// Each test puts a Presets tree and a starred list into a temporary home, builds a real MainWindow
// over them, and reads the tool panel back as plain strings. Files and preferences have to be in
// place before start(), because the window takes its tab from them while it is being built. State
// passes from one window to the next through the shared preferencesDocument: a closing window
// writes the lists and the next one reads them. Because that document outlives a test, TearDown
// puts the collapsed list back and empties the starred one.
const char* const kFilter =
    "<filter version=\"4\"><mod name=\"Exposure\" version=\"1\" enabled=\"1\"></mod></filter>\n";
// A size of 2 needs 2 * 2 * 2 = 8 rows, red changing fastest. Each row equals its own grid
// position, so the table changes no colour.
const char* const kCube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Each section of a tab as "name: label label ...", a collapsed one marked "(-)".
std::vector<std::string> sections(const DMToolPanel& panel, int tabId)
{
    std::vector<std::string> lines;
    const GrowArray<PanelSection> all = panel.sectionsOfTab(tabId);
    for (int32_t i = 0; i < all.count; ++i) {
        // The marker goes between name and colon, so a collapsed Looks holding A and z reads
        // "Looks(-): A z". One string thus checks name, state, members and order together.
        std::string line = std::string(all[i].name.c_str()) + (all[i].expanded ? ":" : "(-):");
        for (int32_t m = 0; m < all[i].mods.count; ++m)
            line += " " + std::string(all[i].mods[m]->label().c_str());
        lines.push_back(line);
    }
    return lines;
}

// Order and duplicates are kept, which SetUp relies on to store the same starred path twice.
GrowStringArray strings(std::initializer_list<const char*> texts)
{
    GrowStringArray array;
    for (const char* t : texts)
        array.push(GrowString(t));
    return array;
}

std::vector<std::string> texts(const GrowStringArray& array)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < array.count; ++i)
        out.push_back(array[i].c_str());
    return out;
}

// Reads the preference document rather than a panel, so it shows what a closed window left behind.
// An empty array is passed as the fallback.
std::vector<std::string> stored(const char* key)
{
    std::vector<std::string> out;
    const GrowStringArray array = preferencesDocument.getStringArray(GrowString(key), GrowStringArray(), false);
    for (int32_t i = 0; i < array.count; ++i)
        out.push_back(array[i].c_str());
    return out;
}

class MainWindowPresetLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The home member is constructed before SetUp runs, so the data folder is asked for only
        // once the temporary home exists.
        presets = std::string(userDataFolder().c_str()) + "Presets/";
        // Looks/Old lies one level deeper than a section, Empty stays empty, and Notes gets only a
        // text file. The first test expects a header for Notes but none for Old or Empty.
        for (const char* folder : {"Looks/Old", "b Section", "Empty", "Notes"})
            fs::create_directories(presets + folder);
        // Each name tries one listing rule: "Warm.LYF" is a preset despite its capitals, while
        // "Warm.lyf.bak" and the bare "Warm" are not. "Grade.night.cube" loses only its last
        // extension in its label, and "Looks/Old/Deep.lyf" is too deep to be listed. Only the
        // .cube name gets LUT text.
        for (const char* file : {"Warm.LYF", "Warm.lyf.bak", "Warm", "Grade.night.cube", "cool.lyf", "Looks/z.lyf",
                                 "Looks/A.lyf", "Looks/Old/Deep.lyf", "b Section/x.lyf"})
            writeFile(presets + file, std::string(file).find(".cube") != std::string::npos ? kCube : kFilter);
        writeFile(presets + "Notes/readme.txt", "notes");
        set("StarredFilterList",
            {(presets + "Looks/z.lyf").c_str(), (presets + "Warm.LYF").c_str(), (presets + "Looks/z.lyf").c_str(),
             (presets + "Grade.night.cube").c_str(), (presets + "gone.lyf").c_str()});
        // Read before the test body sets its own list, so that TearDown has the earlier value to
        // put back.
        savedCollapsed = preferencesDocument.getStringArray(GrowString("CollapsedToolSections"), GrowStringArray(),
                                                            false);
    }
    void TearDown() override
    {
        preferencesDocument.setStringArray(GrowString("CollapsedToolSections"), savedCollapsed, false);
        set("StarredFilterList", {});
    }
    void set(const char* key, std::initializer_list<const char*> texts)
    {
        preferencesDocument.setStringArray(GrowString(key), strings(texts), false);
    }
    // The caller owns the window. Tests hold it in a local, so it is gone before TearDown rewrites
    // the preferences.
    std::unique_ptr<MainWindow> start() { return std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    TempHome home;
    std::string presets;
    GrowStringArray savedCollapsed;
};

TEST_F(MainWindowPresetLibraryTest, TheTabListsTheFolderBySectionWithTheStarredPresets)
{
    set("CollapsedToolSections", {});
    // Favourites follow the stored order, z before Warm, while rows and folder sections sort
    // without regard to case: "b Section" comes before "Looks", and "A" before "z". The starred
    // .cube and the path without a file bring no favourite.
    auto window = start();
    // z is starred twice but shown once: the panel keeps one copy per row, since a
    // second copy would outlive its row.
    EXPECT_EQ(sections(*window->toolPanel, 1),
              (std::vector<std::string>{"Favorites: z Warm", "Session Presets:", "My Presets: cool Grade.night Warm",
                                        "b Section: x", "Looks: A z",
                                        // Only a text file: a header that the panel keeps hidden.
                                        "Notes:"}));
    // The panel opens on Adjustments.
    EXPECT_EQ(window->toolPanel->currentTab(), 0);
    // Two favourites copies plus six rows: cool, Grade.night, Warm, x, A and z.
    EXPECT_EQ(window->toolPanel->modsOfTab(1, GrowString("")).count, 2 + 6);
    EXPECT_EQ(window->toolPanel->presetMods().count, 2);
}

TEST_F(MainWindowPresetLibraryTest, CollapsedSectionsAndFavouritesComeBackAfterAClose)
{
    set("CollapsedToolSections", {"0 Advanced Light", "0 Masks", "1 Looks"});
    // A stored tab of 1 is not followed: the window opens on tab 0, and its close writes 0 over
    // this value.
    preferencesDocument.setInt(GrowString("CurrentTab"), 1, false);
    {
        // The inner scope destroys the first window before the second is built, so the second can
        // learn its state only from the preferences.
        auto window = start();
        EXPECT_EQ(window->toolPanel->currentTab(), 0);
        // The digit before the first space is the tab id and the rest is the section name, spaces
        // included: "0 Advanced Light" is "Advanced Light" on tab 0.
        EXPECT_EQ(texts(window->toolPanel->collapsedSections(0)), (std::vector<std::string>{"Advanced Light", "Masks"}));
        EXPECT_EQ(texts(window->toolPanel->collapsedSections(1)), (std::vector<std::string>{"Looks"}));
        // Basics collapsed, Masks expanded, a Presets section collapsed.
        window->toolPanel->setSectionCollapsed(0, GrowString("Basics"), true);
        window->toolPanel->setSectionCollapsed(0, GrowString("Masks"), false);
        window->toolPanel->setSectionCollapsed(1, GrowString("Looks"), false);
        window->toolPanel->setSectionCollapsed(1, GrowString("My Presets"), true);
        // A favourite session preset has no file: it is not kept.
        auto* session = new ImageModCompound(GrowString("Session Preset 1"));
        // The panel is handed the raw pointer, and the test does not delete it.
        DMPanelItemListButton* row = window->toolPanel->insertPresetButton(
            true, 1, GrowString("Session Presets"), session, true, false, false);
        window->toolPanel->addToFavorites(row);
        window->close();
    }
    // The list follows the panel's order and not the order of the clicks: Basics was collapsed
    // last on its tab, yet comes before Advanced Light.
    EXPECT_EQ(stored("CollapsedToolSections"),
              (std::vector<std::string>{"0 Basics", "0 Advanced Light", "1 My Presets"}));
    // Five paths were stored at the start. The second z, the .cube and the missing file never
    // became favourites, so the close writes back two.
    EXPECT_EQ(stored("StarredFilterList"), (std::vector<std::string>{presets + "Looks/z.lyf", presets + "Warm.LYF"}));
    EXPECT_EQ(preferencesDocument.getInt(GrowString("CurrentTab"), -1, false), 0);

    auto again = start();
    EXPECT_EQ(texts(again->toolPanel->collapsedSections(0)), (std::vector<std::string>{"Basics", "Advanced Light"}));
    EXPECT_EQ(texts(again->toolPanel->collapsedSections(1)), (std::vector<std::string>{"My Presets"}));
    EXPECT_EQ(sections(*again->toolPanel, 1)[0], "Favorites: z Warm");
}

TEST_F(MainWindowPresetLibraryTest, WithoutAPresetsFolderTheTabHoldsItsButtonsAndHeaders)
{
    // The folder has to go first, since a file cannot be created where a directory of that name
    // stands. Cutting the last character drops the trailing slash and leaves the file name
    // "Presets".
    fs::remove_all(presets);
    // A file where the folder would be: nothing can be installed, and the window still runs.
    writeFile(presets.substr(0, presets.size() - 1), "not a folder");
    set("CollapsedToolSections", {});
    auto window = start();
    // These three headers appear even with nothing under them. None of the starred paths has a
    // file any more, so Favorites is empty too.
    EXPECT_EQ(sections(*window->toolPanel, 1),
              (std::vector<std::string>{"Favorites:", "Session Presets:", "My Presets:"}));
    EXPECT_EQ(window->toolPanel->modsOfTab(1, GrowString("")).count, 0);
}

}  // namespace

TEST_F(MainWindowPresetLibraryTest, ThePresetButtonsStepThroughTheTabLikeTheMenuItems)
{
    auto window = start();
    const int32_t count = window->toolPanel->modsOfTab(1, GrowString("")).count;
    // With more than two presets, index 1 and the last index differ, so a step forward cannot be
    // mistaken for a wrap backward.
    ASSERT_GT(count, 2);
    window->currentPresetIndex = 0;
    // Emitting the signal needs no shown window or mouse event, and it ties the step to the press,
    // not the release. With eight presets the index runs 0, 1, 0, 7 and, after the menu command,
    // 0.
    emit window->nextPresetButton->pressed();
    EXPECT_EQ(window->currentPresetIndex, 1);
    emit window->previousPresetButton->pressed();
    emit window->previousPresetButton->pressed();
    EXPECT_EQ(window->currentPresetIndex, count - 1);
    // This action belongs to no menu, so its text is all that can select the command.
    QAction next(QStringLiteral("Next Preset"));
    window->menuTriggered(&next);
    EXPECT_EQ(window->currentPresetIndex, 0);
}

// Deleting a preset asks first: Cancel keeps everything; Delete removes its file, its
// favourite and its row.
TEST_F(MainWindowPresetLibraryTest, DeletingAPresetAsksThenRemovesItsFileAndEveryButton)
{
    set("CollapsedToolSections", {});
    auto window = start();
    DMToolPanel& panel = *window->toolPanel;
    // The favourites copy of Warm, which stands for the row under "My Presets".
    DMPanelItemListButton* copy = nullptr;
    const PanelTab* presetsTab = panel.findTab(1);
    ASSERT_NE(presetsTab, nullptr);
    // The tab's items may be other widgets than preset buttons, hence the cast. Warm has both a
    // row and a copy, and isFavoriteCopy tells them apart.
    for (int32_t i = 0; i < presetsTab->items.count; ++i)
        if (auto* row = dynamic_cast<DMPanelItemListButton*>(presetsTab->items[i]))
            if (row->isFavoriteCopy && row->mod && std::string(row->mod->label().c_str()) == "Warm")
                copy = row;
    ASSERT_NE(copy, nullptr);

    // Cancel has to come first: it leaves the button alive for the second pass, while Delete
    // removes the button that copy points to.
    for (const bool confirm : {false, true}) {
        std::string title;
        // Armed before the click, because the modal dialog holds deleteFavoriteClicked until
        // something answers it.
        testsupport::whenModalShows([&](QWidget* dialog) {
            title = dialog->windowTitle().toStdString();
            // The driver hands over a plain QWidget, so the QDialog slot is called by its name.
            QMetaObject::invokeMethod(dialog, confirm ? "accept" : "reject");
        });
        window->deleteFavoriteClicked(copy);
        EXPECT_EQ(title, "Delete Style");
        EXPECT_EQ(fs::exists(presets + "Warm.LYF"), !confirm);
        if (!confirm)
            EXPECT_EQ(sections(panel, 1)[0], "Favorites: z Warm");
    }
    EXPECT_EQ(sections(panel, 1)[0], "Favorites: z");
    // Index 2 is "My Presets", after Favorites and Session Presets. Deleting through the copy has
    // removed the row here as well.
    EXPECT_EQ(sections(panel, 1)[2], "My Presets: cool Grade.night");
}
