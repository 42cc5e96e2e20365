// Keeping the tray's adjustments: numbered session presets, saved presets with their
// name rules and overwrite question, "Update To Current", and the filter and LUT
// exports with their own last paths; failed writes are told and keep the old file.

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPanelItemListButton.h"
#include "desktop_only/DMToolPanel.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayWidget.h"
#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/CubeLutReader.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace testsupport::steps;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::TempHome;
using testsupport::writeFile;

namespace {

// The tests fill the tray with clones of the window's mod prototypes, run a save, update or export
// command, and compare the panel, the files and the dialogs shown. Commands block on modal
// dialogs, so drive() is armed beforehand with one answer per expected dialog and records titles
// and texts in a Seen. The number of titles therefore proves which questions were asked. Preset
// files must exist before the window is built, and write failures are produced with read-only
// files or a folder in the file's place.
const char* const kExposureFilter =
    "<filter version=\"4\"><mod name=\"Exposure\" version=\"1\" enabled=\"1\"></mod></filter>\n";

// Gives the kind of each mod, such as "Exposure", and stands in "(none)" for a null entry, so a
// gap shows up in the comparison.
std::vector<std::string> names(const GrowArray<ImageMod*>& mods)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < mods.count; ++i)
        out.push_back(mods[i] ? mods[i]->name.c_str() : "(none)");
    return out;
}

// Gives the text shown on the buttons, which for a preset is its own name. Entries must not be
// null here.
std::vector<std::string> labels(const GrowArray<ImageMod*>& mods)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < mods.count; ++i)
        out.push_back(mods[i]->label().c_str());
    return out;
}

class MainWindowPresetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        presets = std::string(userDataFolder().c_str()) + "Presets/";
        fs::create_directories(presets);
        // Alpha and Zed enclose the names saved later, so a new preset that was merely appended
        // would show up as out of order.
        writeFile(presets + "Alpha.lyf", kExposureFilter);
        writeFile(presets + "Zed.lyf", kExposureFilter);
        // The preference document is shared by the whole process, so paths left by an earlier
        // export are cleared.
        for (const char* key : {"LastFilterExportDir", "LastLutExportDir"})
            preferencesDocument.setString(GrowString(key), GrowString(""), false);
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        // Starting on tab 0 lets a test see that saving a preset switches to the Presets tab,
        // which is 1.
        window->toolPanel->setCurrentTab(0);
    }
    void TearDown() override
    {
        // The dialog polls that acted stop once they see no dialog.
        QTest::qWait(30);
        // The window goes after the polls have stopped and before the temporary folders are
        // removed.
        window.reset();
    }

    TrayWidget& tray() { return *window->currentTray(); }
    // Adds a clone of the window's prototype of that name to the tray.
    void addToTray(const char* name)
    {
        for (int32_t i = 0; i < window->modPrototypes.count; ++i)
            if (window->modPrototypes[i]->name == GrowString(name)) {
                tray().addModToTray(window->modPrototypes[i], true);
                return;
            }
        // FAIL() returns from this helper only; the test itself carries on with the failure
        // recorded.
        FAIL() << "no prototype " << name;
    }
    void command(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    GrowArray<ImageMod*> section(const char* name) const
    {
        return window->toolPanel->modsOfTab(1, GrowString(name));
    }
    // Also false for a section that does not exist, so a test that expects "not collapsed" should
    // check the section's contents too.
    bool collapsed(const char* name) const
    {
        const GrowStringArray all = window->toolPanel->collapsedSections(1);
        for (int32_t i = 0; i < all.count; ++i)
            if (all[i] == GrowString(name))
                return true;
        return false;
    }
    // The row (not a favourites copy) of the Presets tab with that label.
    DMPanelItemListButton* row(const char* label) const
    {
        const PanelTab* tab = window->toolPanel->findTab(1);
        // A missing tab ends the loop at once and gives nullptr, as does a label without a row.
        // Favourites copies are skipped because they share their row's label.
        for (int32_t i = 0; tab && i < tab->items.count; ++i)
            if (auto* item = dynamic_cast<DMPanelItemListButton*>(tab->items[i]))
                if (!item->isFavoriteCopy && item->mod && item->mod->label() == GrowString(label))
                    return item;
        return nullptr;
    }

    TempHome home;
    TempFolder folder;
    std::string presets;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowPresetsTest, SessionPresetsAreNumberedOnAndTheNoticeShowsOnce)
{
    Seen empty;
    // Armed before the command, since the command does not return until its dialog is answered.
    drive(empty, {accept()});
    window->runPanelCommand(10);
    EXPECT_EQ(empty.titles, (std::vector<QString>{QStringLiteral("No Adjustments")}));
    EXPECT_EQ(empty.texts[0], QStringLiteral("There are no current adjustments to save as a session preset."));
    EXPECT_EQ(section("Session Presets").count, 0);

    addToTray("Exposure");
    addToTray("Contrast");
    // Neither the crop tool's mods nor the bypass change what a preset keeps.
    for (int32_t i = 0; i < window->modPrototypes.count; ++i)
        if (window->modPrototypes[i]->name == GrowString("Saturation"))
            tray().toolMod(window->modPrototypes[i], true);
    tray().setBypass(true);
    // Collapsed on purpose, so that the check below can show that adding a preset opens the
    // section.
    window->toolPanel->setSectionCollapsed(1, GrowString("Session Presets"), true);

    Seen first;
    drive(first, {accept()});
    command("Add Session Preset");
    ASSERT_EQ(first.titles, (std::vector<QString>{QStringLiteral("Session Preset")}));
    EXPECT_TRUE(first.texts[0].startsWith(QStringLiteral(
        "Your current adjustments have been saved as a temporary preset in the Sessions Presets section as Session "
        "Preset 1,")));
    EXPECT_TRUE(first.texts[0].endsWith(QStringLiteral("or when you choose Clear Session Presets from the menu.")));
    EXPECT_EQ(window->toolPanel->currentTab(), 1);
    EXPECT_FALSE(collapsed("Session Presets"));

    // The second preset brings no dialog: the notice belongs to the first one only.
    EXPECT_TRUE(dialogsDuring([&] { command("Add Session Preset"); }).isEmpty());
    EXPECT_EQ(labels(section("Session Presets")), (std::vector<std::string>{"Session Preset 1", "Session Preset 2"}));
    ImageModCompound* preset = asCompound(section("Session Presets")[1]);
    ASSERT_NE(preset, nullptr);
    // Saturation was added as a tool mod and is missing here, and the bypass did not empty the
    // preset.
    EXPECT_EQ(names(preset->children), (std::vector<std::string>{"Exposure", "Contrast"}));
    // Different pointers mean that the preset holds its own mods, so later changes in the tray
    // cannot reach it.
    EXPECT_NE(preset->children[0], tray().currentMods()[0]);
    // An empty source path marks a preset without a file; "Update To Current" leaves such a preset
    // unchanged.
    EXPECT_EQ(preset->sourcePath().length(), 0);

    window->clearSessionPresets();
    EXPECT_EQ(section("Session Presets").count, 0);
    EXPECT_TRUE(dialogsDuring([&] { command("Add Session Preset"); }).isEmpty());
    // Clearing removes the presets but does not reset the counter, so the next one is 3 and not 1.
    // The notice stays silent as well.
    EXPECT_EQ(labels(section("Session Presets")), (std::vector<std::string>{"Session Preset 3"}));
}

TEST_F(MainWindowPresetsTest, ASavedPresetIsListedSortedAndASecondSaveAsksFirst)
{
    addToTray("Exposure");
    window->toolPanel->setSectionCollapsed(1, GrowString("My Presets"), true);
    Seen seen;
    drive(seen, {typeName(QStringLiteral("Warm Look"))});
    // The first save goes through the panel's command number and the later ones through the menu
    // text; both have to reach the same name dialog.
    window->runPanelCommand(9);
    EXPECT_EQ(seen.titles, (std::vector<QString>{QStringLiteral("Choose Preset Name")}));
    EXPECT_EQ(seen.texts[0], QStringLiteral("Enter a name for this style"));
    const std::string path = presets + "Warm Look.lyf";
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(labels(section("My Presets")), (std::vector<std::string>{"Alpha", "Warm Look", "Zed"}));
    EXPECT_EQ(window->toolPanel->currentTab(), 1);
    EXPECT_FALSE(collapsed("My Presets"));
    ImageModCompound* saved = asCompound(section("My Presets")[1]);
    ASSERT_NE(saved, nullptr);
    // The button remembers its file, and a later update rewrites that path.
    EXPECT_EQ(saved->sourcePath(), GrowString(path.c_str()));
    EXPECT_EQ(names(saved->children), (std::vector<std::string>{"Exposure"}));

    // Cancel keeps the old file; Overwrite replaces it and its button.
    const std::string before = readFile(path);
    // The tray now differs from the saved file, so an overwrite would change the bytes that are
    // compared below.
    addToTray("Contrast");
    Seen kept;
    drive(kept, {typeName(QStringLiteral("Warm Look")), reject()});
    command("Save Filter to Presets...");
    EXPECT_EQ(kept.titles[1], QStringLiteral("Filter Overwrite Warning"));
    EXPECT_EQ(kept.texts[1], QStringLiteral("A filter already exists with that name. Overwrite filter?"));
    EXPECT_EQ(readFile(path), before);

    Seen replaced;
    drive(replaced, {typeName(QStringLiteral("warm look"))});
    // Another case of the name is another file here, but the same button.
    command("Save Filter to Presets...");
    // Only the name dialog appears, as no "warm look.lyf" exists yet. This relies on a file system
    // that tells upper from lower case.
    EXPECT_EQ(replaced.titles.size(), 1u);
    // Still three buttons: the label match ignores case, so "warm look" takes the place of "Warm
    // Look".
    EXPECT_EQ(labels(section("My Presets")), (std::vector<std::string>{"Alpha", "warm look", "Zed"}));
    Seen again;
    drive(again, {typeName(QStringLiteral("Warm Look")), accept()});
    command("Save Filter to Presets...");
    // The capitalised file is still on disk although its button was replaced, so the overwrite
    // question returns.
    EXPECT_EQ(again.titles.size(), 2u);
    EXPECT_NE(readFile(path), before);
    EXPECT_EQ(labels(section("My Presets")), (std::vector<std::string>{"Alpha", "Warm Look", "Zed"}));
    // The button must be replaced along with the file, or it would go on applying the old single
    // mod.
    EXPECT_EQ(names(asCompound(section("My Presets")[1])->children), (std::vector<std::string>{"Exposure", "Contrast"}));
}

TEST_F(MainWindowPresetsTest, NamesThatLeaveTheFolderOrAreEmptyAreRefused)
{
    addToTray("Exposure");
    const QString refusal =
        QStringLiteral("A preset name can't contain \"/\" or \"\\\", and can't be \".\" or \"..\".");
    // The first row types 30 characters and 26 are kept. The row with QChar(0) matters because a
    // path used as a C string would end at that character, leaving "Esc" instead of the typed
    // name.
    const struct {
        QString typed;
        QString message;  // empty: saved
        const char* file; // the file that exists afterwards, named as typed, and its button's label
    } rows[] = {
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"), QString(), "abcdefghijklmnopqrstuvwxyz"},
        // The label is the name as typed, not the file's name read back.
        {QStringLiteral("Cool_Tone"), QString(), "Cool_Tone"},
        {QString(), QStringLiteral("No filter name was chosen"), nullptr},
        {QStringLiteral("../Escaped"), refusal, nullptr},
        {QStringLiteral("..\\Escaped"), refusal, nullptr},
        {QStringLiteral("."), refusal, nullptr},
        {QStringLiteral(".."), refusal, nullptr},
        {QStringLiteral("Esc") + QChar(0) + QStringLiteral("aped"), refusal, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        const int32_t before = section("My Presets").count;
        Seen seen;
        // Receives what the name field held after typing, which may be shorter than the typed
        // text.
        QString held;
        // A refused name brings a second dialog, which needs an answer of its own or the command
        // would never return.
        if (r.message.isEmpty())
            drive(seen, {typeName(r.typed, &held)});
        else
            drive(seen, {typeName(r.typed, &held), accept()});
        command("Save Filter to Presets...");
        if (r.message.isEmpty()) {
            EXPECT_EQ(seen.titles.size(), 1u);
            // The name is cut in the field itself, so the user sees the same name that the file
            // gets.
            EXPECT_EQ(held.toStdString(), r.file);
            EXPECT_TRUE(fs::is_regular_file(presets + r.file + ".lyf"));
            EXPECT_EQ(section("My Presets").count, before + 1);
            // Looks the button up by label, which must match the name as typed, underscore
            // included.
            EXPECT_NE(row(r.file), nullptr);
        } else {
            ASSERT_EQ(seen.titles.size(), 2u);
            EXPECT_EQ(seen.titles[1], QStringLiteral("Name Filter"));
            EXPECT_EQ(seen.texts[1], r.message);
            EXPECT_EQ(section("My Presets").count, before);
        }
    }
    // Nothing reached the data folder beside Presets, nor the Presets folder itself.
    EXPECT_FALSE(fs::exists(std::string(userDataFolder().c_str()) + "Escaped.lyf"));
    // Had a refused name been written after all, "." would give "..lyf" and an empty name ".lyf".
    // Both begin with a dot, so checking the first character catches them.
    for (const auto& entry : fs::directory_iterator(presets))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(MainWindowPresetsTest, AFailedSaveIsToldAddsNoButtonAndKeepsTheOldFile)
{
    addToTray("Exposure");
    // Nobody may write the old file, so it cannot be replaced.
    const std::string locked = presets + "Locked.lyf";
    // Written before its mode becomes 0444, after which it can be read but not opened for writing.
    writeFile(locked, kExposureFilter);
    ::chmod(locked.c_str(), 0444);
    // A directory under the preset's file name: the name is taken, so the overwrite question
    // appears, yet no file can be written there.
    fs::create_directory(presets + "Folder.lyf");
    const struct {
        const char* typed;
        const char* path;
    } rows[] = {{"Locked", "Locked.lyf"}, {"Folder", "Folder.lyf"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        const std::vector<std::string> before = labels(section("My Presets"));
        Seen seen;
        // Three answers in order: the name, yes to overwriting, and the failure message.
        drive(seen, {typeName(QString::fromUtf8(r.typed)), accept(), accept()});
        command("Save Filter to Presets...");
        ASSERT_EQ(seen.titles.size(), 3u);
        EXPECT_EQ(seen.titles[2], QStringLiteral("Can't Save Preset"));
        EXPECT_TRUE(seen.texts[2].contains(QString::fromStdString(presets + r.path)));
        // Both obstacles were made after the window was built, so neither has a button, and the
        // failed save must not add one.
        EXPECT_EQ(labels(section("My Presets")), before);
    }
    EXPECT_EQ(readFile(locked), kExposureFilter);

    // An empty tray has nothing to save and says so, before asking about an existing file.
    tray().clearTray(false);
    for (const char* name : {"Nothing", "Alpha"}) {
        Seen empty;
        drive(empty, {typeName(QString::fromUtf8(name)), accept()});
        command("Save Filter to Presets...");
        ASSERT_EQ(empty.titles.size(), 2u) << name;
        EXPECT_EQ(empty.titles[1], QStringLiteral("No Adjustments"));
    }
    EXPECT_FALSE(fs::exists(presets + "Nothing.lyf"));
    // Alpha must keep its content: an empty tray may not turn an existing preset into an empty
    // one.
    EXPECT_EQ(readFile(presets + "Alpha.lyf"), kExposureFilter);
}

TEST_F(MainWindowPresetsTest, UpdateToCurrentRewritesASavedPresetOnly)
{
    addToTray("Contrast");
    addToTray("Saturation");
    // The same row is used to the end of the test, so an update has to change its preset in place
    // and keep the button.
    DMPanelItemListButton* alpha = row("Alpha");
    ASSERT_NE(alpha, nullptr);
    const std::string path = presets + "Alpha.lyf";

    Seen cancelled;
    drive(cancelled, {reject()});
    window->updateFavoriteClicked(alpha);
    EXPECT_EQ(cancelled.titles, (std::vector<QString>{QStringLiteral("Update Style")}));
    EXPECT_EQ(cancelled.texts[0], QStringLiteral("Are you sure you want to permanently update the preset Alpha to "
                                                 "what is currently in your adjustment tray? This action cannot be "
                                                 "undone."));
    // Cancel must leave the file byte for byte as SetUp wrote it.
    EXPECT_EQ(readFile(path), kExposureFilter);

    // Through its favourites copy, as the Favorites section offers it.
    DMPanelItemListButton* copy = window->toolPanel->addToFavorites(alpha);
    ASSERT_NE(copy, nullptr);
    Seen updated;
    drive(updated, {accept()});
    // The click arrives on the copy, but the file and the row behind it are what must change.
    window->updateFavoriteClicked(copy);
    EXPECT_EQ(updated.titles.size(), 1u);
    EXPECT_NE(readFile(path), kExposureFilter);
    // Fetched from the row after the update, so it shows that updating the copy reached the
    // original.
    auto* preset = asCompound(alpha->mod);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(names(preset->children), (std::vector<std::string>{"Contrast", "Saturation"}));
    EXPECT_EQ(preset->sourcePath(), GrowString(path.c_str()));

    // The tray is emptied first, so the two mods found afterwards can only have come from the
    // updated preset.
    tray().clearTray(false);
    window->applyModToTray(preset, false, false, false);
    EXPECT_EQ(names(tray().currentMods()), (std::vector<std::string>{"Contrast", "Saturation"}));

    // A session preset has no file: nothing happens after the question.
    Seen added;
    // This is the window's first session preset, so its notice needs an answer.
    drive(added, {accept()});
    command("Add Session Preset");
    DMPanelItemListButton* session = row("Session Preset 1");
    ASSERT_NE(session, nullptr);
    // The tray now holds three mods and the session preset two; an update that wrongly went
    // through would show up as a third name.
    addToTray("Exposure");
    Seen asked;
    drive(asked, {accept()});
    window->updateFavoriteClicked(session);
    // One title means that only the question appeared: a preset without a file ends quietly,
    // without a failure message.
    EXPECT_EQ(asked.titles.size(), 1u);
    EXPECT_EQ(names(asCompound(session->mod)->children), (std::vector<std::string>{"Contrast", "Saturation"}));

    // A file that cannot be replaced is told, and the preset stays as it was.
    ::chmod(path.c_str(), 0444);
    // Mode 0444 still allows reading, so the content can be compared before and after the failed
    // update.
    const std::string written = readFile(path);
    Seen failed;
    drive(failed, {accept(), accept()});
    window->updateFavoriteClicked(alpha);
    ASSERT_EQ(failed.titles.size(), 2u);
    EXPECT_EQ(failed.titles[1], QStringLiteral("Can't Update Preset"));
    EXPECT_EQ(readFile(path), written);
    // The tray still holds Exposure as a third mod, so two names here show that a failed write
    // leaves the preset in memory unchanged too.
    EXPECT_EQ(names(preset->children), (std::vector<std::string>{"Contrast", "Saturation"}));
}

TEST_F(MainWindowPresetsTest, ExportsWriteTheirKindAndEachKeepsItsOwnLastPath)
{
    addToTray("Exposure");
    // The names are typed without an extension, and each command has to add its own: "look"
    // becomes "look.lyf" or "look.cube".
    const struct {
        const char* command;
        const char* title;
        const char* typed;
        const char* written;
        const char* key;
    } rows[] = {
        {"Export Filter...", "Save Filter", "look", "look.lyf", "LastFilterExportDir"},
        {"Export Filter LUT...", "Save Filter LUT", "look", "look.cube", "LastLutExportDir"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        Seen seen;
        drive(seen, {fileDialog(folder / r.typed)});
        command(r.command);
        EXPECT_EQ(seen.titles[0], QString::fromUtf8(r.title));
        EXPECT_TRUE(fs::is_regular_file(folder / r.written));
        // The stored value is the full path of the written file, name included, although the keys
        // end in "Dir".
        EXPECT_EQ(std::string(preferencesDocument.getString(GrowString(r.key), GrowString(""), false).c_str()),
                  folder / r.written);
    }
    EXPECT_NE(readFile(folder / "look.lyf").find("Exposure"), std::string::npos);
    ImageModLUT3D lut;
    // Reading the file back with the program's own parser checks the whole format and not just a
    // few lines of it.
    EXPECT_TRUE(parseCubeLut(GrowString((folder / "look.cube").c_str()), &lut));
    EXPECT_EQ(lut.tableCount(), 33);

    // The next export of each kind starts where that kind went last.
    for (const auto& r : rows) {
        Seen seen;
        QString start;
        // The second argument receives the path the dialog opened with, which is all this pass is
        // after.
        drive(seen, {fileDialog("", &start)});
        command(r.command);
        EXPECT_EQ(start, QString::fromStdString(folder / r.written)) << r.command;
    }
}

TEST_F(MainWindowPresetsTest, AnEmptyTrayExportsAnIdentityLutButNoFilter)
{
    Seen filter;
    // The file dialog comes first and the notice about the empty tray after it, so two answers are
    // needed.
    drive(filter, {fileDialog(folder / "none"), accept()});
    command("Export Filter...");
    ASSERT_EQ(filter.titles.size(), 2u);
    EXPECT_EQ(filter.titles[1], QStringLiteral("No Adjustments"));
    EXPECT_FALSE(fs::exists(folder / "none.lyf"));

    Seen lut;
    drive(lut, {fileDialog(folder / "identity")});
    command("Export Filter LUT...");
    // No notice follows: without adjustments the LUT is simply one that changes nothing.
    EXPECT_EQ(lut.titles.size(), 1u);
    const std::string text = readFile(folder / "identity.cube");
    // The searched text includes the carriage return, so plain line feeds would fail the check.
    EXPECT_NE(text.find("LUT_3D_SIZE 33\r\n"), std::string::npos);
    // Red runs fastest: the second row is one step of red, the 34th one step of green.
    EXPECT_NE(text.find("\r\n0.000000 0.000000 0.000000\r\n0.031250 0.000000 0.000000\r\n"), std::string::npos);
    // With 33 points there are 32 gaps, so one step is 1 / 32 = 0.031250. Red reaches 1 on the
    // 33rd row, then falls back to 0 while green takes its first step.
    EXPECT_NE(text.find("\r\n1.000000 0.000000 0.000000\r\n0.000000 0.031250 0.000000\r\n"), std::string::npos);
    // White in gives white out at the far corner of the cube. The line breaks on both sides make
    // sure that a whole row is matched.
    EXPECT_NE(text.find("\r\n1.000000 1.000000 1.000000\r\n"), std::string::npos);
}

TEST_F(MainWindowPresetsTest, AFailedExportIsToldAndKeepsTheOldFile)
{
    addToTray("Exposure");
    for (const char* name : {"old.lyf", "old.cube"}) {
        SCOPED_TRACE(name);
        // An existing file with known bytes, made read-only below, so that the export can be
        // confirmed but not carried out.
        const std::string path = folder / name;
        writeFile(path, "old bytes");
        ::chmod(path.c_str(), 0444);
        Seen seen;
        // The save dialog's own question about the existing file, then the failure.
        drive(seen, {fileDialog(path), accept(), accept()});
        // The extension picks the command, so both kinds of export go through the same failure.
        command(std::string(name).find("cube") != std::string::npos ? "Export Filter LUT..." : "Export Filter...");
        ASSERT_EQ(seen.titles.size(), 3u);
        EXPECT_EQ(seen.titles[2], QStringLiteral("Can't Export Filter"));
        EXPECT_EQ(seen.texts[2], QStringLiteral("The filter could not be written to ") +
                                     QString::fromStdString(path) + QStringLiteral("."));
        // The old bytes must survive, so the file may not be emptied or removed before the new
        // content can be written.
        EXPECT_EQ(readFile(path), "old bytes");
    }
}

}  // namespace
