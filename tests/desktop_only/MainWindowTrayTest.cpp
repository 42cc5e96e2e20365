// The main window's side of the trays: a tray per document, a chosen mod put into the
// current tray with one undo step (none when nothing changed), a preset naming the tray,
// the delete-all button, Backspace, Toggle Original, the nest commands, the Remix steps,
// and "Undo" and "Redo" with the title following.

#include <memory>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include "desktop_only/DMSlider.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/photographic/ImageModLightleak.h"
#include "mods/styles/ImageMod1958.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TrayFixture.h"

using namespace testsupport;

namespace {

// Drives a real MainWindow the way its menus and buttons do and reads the outcome back from the
// current tray. Mods go in through applyModToTray and commands through menuTriggered; what comes
// out is a string of tile labels from first to last, an undo count or a Variation value. tray()
// asks the window anew on each call, so after addDocumentTab the same helpers act on the new
// document's tray. Each test gets its own window, so undo counts start fresh. Commands that open a
// dialog need its answer queued before run(), since the call does not return while the dialog is
// open.
class MainWindowTrayTest : public testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(nullptr, baseStyleSheet()); }

    TrayWidget& tray() { return *window->currentTray(); }
    // The command is found by the action's text alone, since this action carries nothing else, so
    // the text has to match the menu entry exactly. The action lives on the stack and is gone when
    // the call returns.
    void run(const char* text)
    {
        QAction action(QString::fromUtf8(text));
        window->menuTriggered(&action);
    }
    // Deletes the mod once the window has dealt with it, so callers pass a fresh object and must
    // not keep the pointer. Tests that need the mod afterwards fetch it from the tray, as with
    // trayModAt.
    void apply(ImageMod* mod, bool append = false, bool selectAfter = false, bool nested = false)
    {
        window->applyModToTray(mod, append, selectAfter, nested);
        delete mod;
    }
    // Counts the steps that can still be undone, so an "Undo" lowers the number again.
    int steps() { return tray().undoStack()->undoCount(); }
    // The Variation value of the mod of that name in the compound being edited; the mods
    // themselves are replaced by an undo.
    float variation(const char* name)
    {
        const GrowArray<ImageMod*> mods = tray().currentMods();
        for (int32_t i = 0; i < mods.count; ++i)
            if (mods.items[i]->name == GrowString(name))
                return mods.items[i]->variationParameters().items[0]->asFloat()->value;
        // The 0 returned below could satisfy a test that expects 0, so a missing name is also
        // recorded as a failure.
        ADD_FAILURE() << "no " << name << " in the tray";
        return 0.0f;
    }
    // Writes the value straight into the parameter instead of going through a command, to give a
    // test its starting point. Every mod of that name gets it, while variation() reads the first
    // one.
    void setVariation(const char* name, float value)
    {
        const GrowArray<ImageMod*> mods = tray().currentMods();
        for (int32_t i = 0; i < mods.count; ++i)
            if (mods.items[i]->name == GrowString(name))
                mods.items[i]->variationParameters().items[0]->asFloat()->value = value;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTrayTest, EachDocumentHasItsOwnTrayFillingTheTrayArea)
{
    TrayWidget* first = window->currentTray();
    ASSERT_NE(first, nullptr);
    window->addDocumentTab();
    TrayWidget* second = window->currentTray();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->parentWidget(), window->trayArea);
    EXPECT_EQ(window->documents[1].tray, second);
    // Showing the window also shows the children that are not explicitly hidden, so the isHidden
    // check below tells that the first tray was really put away. The layout runs before the sizes
    // are compared.
    window->show();
    window->layoutInterface();
    EXPECT_EQ(second->geometry(), QRect(QPoint(0, 0), window->trayArea->size()));
    EXPECT_TRUE(first->isHidden());
}

TEST_F(MainWindowTrayTest, AnEffectGoesOnTopSelectedAndIsOneStep)
{
    apply(new ImageModExposure());
    apply(new ImageModBorderPlain());
    // The third argument asks for the new tile to be selected. Contrast comes after the border yet
    // lands at index 1, beneath it, because the border stays last.
    apply(new ImageModContrast(), false, true);
    EXPECT_EQ(tileLabels(tray()), "Exposure|Contrast|Basic Border");
    EXPECT_EQ(selectedOf(tray()), "1");
    EXPECT_EQ(steps(), 3);
    run("Undo");
    EXPECT_EQ(tileLabels(tray()), "Exposure|Basic Border");
    run("Redo");
    EXPECT_EQ(tileLabels(tray()), "Exposure|Contrast|Basic Border");
}

TEST_F(MainWindowTrayTest, AMaskWithoutAppendReplacesTheUnpinnedTiles)
{
    apply(new ImageModExposure());
    apply(new ImageModContrast());
    // The pin is set on the mod itself. Exposure at index 0 stays unpinned and is the one tile the
    // mask replaces; Contrast keeps its place before the mask.
    tray().trayModAt(1)->pinned = true;
    apply(new ImageModGradientSelector());
    EXPECT_EQ(tileLabels(tray()), "Contrast|Gradient Mask");
    apply(new ImageModGradientSelector(), true);
    EXPECT_EQ(tileLabels(tray()), "Contrast|Gradient Mask|Gradient Mask");
}

TEST_F(MainWindowTrayTest, APresetReplacesTheUnpinnedTilesAndNamesTheTray)
{
    apply(new ImageModExposure());
    apply(new ImageModBorderPlain());
    tray().trayModAt(1)->pinned = true;
    // Exposure goes, the pinned border stays, and the group is unpacked: its two children become
    // separate tiles below the border, not one tile called Warm Evening.
    apply(group("Warm Evening", {new ImageModSaturation(), new ImageModContrast()}));
    EXPECT_EQ(tileLabels(tray()), "Saturation|Contrast|Basic Border");
    EXPECT_EQ(tray().titleText(), GrowString("Warm Evening"));
    EXPECT_EQ(window->trayTitleLabel->text(), "Warm Evening");
    // Three applies give three steps. Setting the pin adds none, and the removal and both arrivals
    // of the preset share one.
    EXPECT_EQ(steps(), 3);

    // Appended, the children join and the name stays, now marked.
    apply(group("Cool", {new ImageModExposure()}), true);
    EXPECT_EQ(tileLabels(tray()), "Saturation|Contrast|Exposure|Basic Border");
    EXPECT_EQ(tray().titleText(), GrowString("Warm Evening*"));
    EXPECT_EQ(window->trayTitleLabel->text(), "Warm Evening*");

    // As a nested tile: one tile of its own.
    apply(group("Cool", {new ImageModExposure()}), true, false, true);
    EXPECT_EQ(tileLabels(tray()), "Saturation|Contrast|Exposure|Cool|Basic Border");
}

TEST_F(MainWindowTrayTest, NothingChangedPushesNoStep)
{
    apply(new ImageModBorderPlain());
    tray().trayModAt(0)->pinned = true;
    const int before = steps();
    // A preset holding only a border: the pinned border stays, nothing else is there.
    apply(group("Frame", {new ImageModBorderPlain(false)}));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(tileLabels(tray()), "Basic Border");
    // Label and name are separate things: the tile reads Basic Border while its mod is called
    // Custom Rounded. The name is checked as well to see that the pinned mod is still the one in
    // place.
    EXPECT_EQ(tray().trayModAt(0)->name, GrowString("Custom Rounded"));
}

TEST_F(MainWindowTrayTest, DeleteAllKeepsThePinnedTileUntilTheSecondPress)
{
    apply(new ImageModExposure());
    apply(new ImageModContrast());
    apply(new ImageModBorderPlain());
    tray().trayModAt(1)->pinned = true;
    // The first press takes the unpinned tiles on both sides of Contrast, the border included.
    // With only a pinned tile left, the second press takes that too.
    window->deleteNodesButtonPressed();
    EXPECT_EQ(tileLabels(tray()), "Contrast");
    window->deleteNodesButtonPressed();
    EXPECT_EQ(tray().tiles().count, 0);
    // Each press is a step of its own, so the first undo brings back Contrast alone and the second
    // brings the other two back to their old positions around it.
    run("Undo");
    EXPECT_EQ(tileLabels(tray()), "Contrast");
    run("Undo");
    EXPECT_EQ(tileLabels(tray()), "Exposure|Contrast|Basic Border");
}

TEST_F(MainWindowTrayTest, BackspaceDeletesTheSelectedTilesInOneStep)
{
    apply(new ImageModExposure());
    apply(new ImageModContrast());
    apply(new ImageModSaturation());
    // setSelected adds to the selection, so the first and third tiles are both selected and the
    // one between them is not.
    tray().tiles().items[0]->setSelected(true);
    tray().tiles().items[2]->setSelected(true);
    const int before = steps();
    // The key goes straight to the window, so the test needs neither focus nor a visible window.
    // sendEvent delivers at once and leaves the event to its owner, which lets the same one be
    // sent twice.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &press);
    EXPECT_EQ(tileLabels(tray()), "Contrast");
    EXPECT_EQ(steps(), before + 1);
    // Nothing selected: nothing deleted, no step.
    QCoreApplication::sendEvent(window.get(), &press);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(MainWindowTrayTest, ToggleOriginalTogglesBypass)
{
    apply(new ImageModExposure());
    apply(new ImageModBorderPlain());
    run("Toggle Original");
    EXPECT_TRUE(tray().isBypassed());
    // Under bypass the flattened list loses Exposure but keeps the border.
    EXPECT_EQ(labelsOf(tray().flattenedMods(true, true)), "Basic Border");
    run("Toggle Original");
    EXPECT_FALSE(tray().isBypassed());
}

TEST_F(MainWindowTrayTest, TheNestCommandsNestAndUnnestAsOneStepEach)
{
    apply(new ImageModExposure());
    apply(new ImageModContrast());
    tray().tiles().items[0]->setSelected(true);
    tray().tiles().items[1]->setSelected(true);
    // Queued before the command, because the nest command opens a dialog and waits for it.
    // Accepting it untouched leaves the tile with the name Nested Tile.
    whenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    run("Nest Selected Tiles");
    EXPECT_EQ(tileLabels(tray()), "Nested Tile");
    // Nothing is selected by hand here: the nest command leaves its new tile selected, and this
    // command works on that.
    run("Unnest Selected Tile");
    EXPECT_EQ(tileLabels(tray()), "Exposure|Contrast");
    run("Undo");
    EXPECT_EQ(tileLabels(tray()), "Nested Tile");
}

TEST_F(MainWindowTrayTest, UndoAndRedoGoToTheCurrentDocumentsTray)
{
    apply(new ImageModExposure());
    window->addDocumentTab();
    apply(new ImageModContrast());
    run("Undo");
    EXPECT_EQ(tray().tiles().count, 0);
    EXPECT_EQ(tileLabels(*window->documents[0].tray), "Exposure");
}

TEST_F(MainWindowTrayTest, RememberPresetIndexLeavesTheIndexForAModOutsideThePresets)
{
    // A value set by hand, so that a reset by the lookup of an unknown mod would show.
    window->currentPresetIndex = 3;
    ImageModExposure stranger;
    window->rememberPresetIndex(&stranger);
    EXPECT_EQ(window->currentPresetIndex, 3);
}

}  // namespace

TEST_F(MainWindowTrayTest, RemixMovesEveryVariationByTenAsOneUndoStep)
{
    addToCurrent(tray(), new ImageModExposure());
    addToCurrent(tray(), new ImageModLightleak());
    addToCurrent(tray(), new ImageMod1958(2));
    // A start that is not a multiple of ten shows that the step adds to the value and does not
    // snap it.
    setVariation("Lightleak", 3.5f);
    tray().clearSelection();
    tray().tiles().items[0]->setSelected(true);  // neither Variation is on the selected tile
    // Bypass is switched on so that the check after the first step can show that a remix switches
    // it off.
    tray().setBypass(true);
    const int before = steps();

    run("Remix Up");
    EXPECT_FLOAT_EQ(variation("Lightleak"), 13.5f);
    EXPECT_FLOAT_EQ(variation("1958"), 10.0f);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FALSE(tray().isBypassed());

    // Two steps down take 20 from each value: 13.5 becomes -6.5 and 10 becomes -10.
    run("Remix Down");
    run("Remix Down");
    EXPECT_FLOAT_EQ(variation("Lightleak"), -6.5f);
    EXPECT_FLOAT_EQ(variation("1958"), -10.0f);  // below the slider's range, kept as it is
    EXPECT_EQ(steps(), before + 3);

    // Each step takes back both looks' values at once.
    run("Undo");
    EXPECT_FLOAT_EQ(variation("Lightleak"), 3.5f);
    EXPECT_FLOAT_EQ(variation("1958"), 0.0f);
    run("Undo");
    EXPECT_FLOAT_EQ(variation("Lightleak"), 13.5f);
    run("Undo");
    EXPECT_FLOAT_EQ(variation("Lightleak"), 3.5f);
    EXPECT_FLOAT_EQ(variation("1958"), 0.0f);
    EXPECT_EQ(steps(), before);
}

TEST_F(MainWindowTrayTest, TheSelectedLooksRemixSliderFollowsTheStep)
{
    addToCurrent(tray(), new ImageModLightleak());
    tray().selectOnly(0);
    // Called directly so that the controls for the selected tile exist before the search below
    // goes through their bindings.
    window->traySelectionChanged();
    DMSlider* remix = nullptr;
    for (int32_t i = 0; i < window->controlBindings.count; ++i)
        if (window->controlBindings[i].parameter->name == GrowString("Variation"))
            remix = qobject_cast<DMSlider*>(window->controlBindings[i].control);
    ASSERT_NE(remix, nullptr);
    EXPECT_FLOAT_EQ(remix->value(), 0.0f);
    // The slider pointer is kept across both steps, so the control has to be updated in place. If
    // the steps rebuilt the controls, this pointer would no longer be the live slider.
    run("Remix Up");
    run("Remix Up");
    EXPECT_FLOAT_EQ(remix->value(), 20.0f);
}

TEST_F(MainWindowTrayTest, RemixStaysInsideTheNestedTileBeingEdited)
{
    addToCurrent(tray(), new ImageModLightleak());
    addToCurrent(tray(), group("Looks", {new ImageMod1958(2)}));
    TrayNode* nestedTile = nullptr;
    // Tiles and mods are walked by the same index, which relies on tile i showing mod i. The
    // compound is searched for, so the test does not depend on where it was placed.
    for (int32_t i = 0; i < tray().tiles().count; ++i)
        if (asCompound(tray().currentMods().items[i]))
            nestedTile = tray().tiles().items[i];
    ASSERT_NE(nestedTile, nullptr);
    // From here currentMods() gives the children of the nested tile, which is why variation()
    // finds 1958 below.
    tray().enterNested(nestedTile);

    run("Remix Up");
    EXPECT_FLOAT_EQ(variation("1958"), 10.0f);
    // Lightleak sits one level up, out of reach of variation() while the nested tile is open, so
    // its value is read through the tray's whole compound.
    GrowArray<ImageMod*> top = tray().trayCompound()->children;
    for (int32_t i = 0; i < top.count; ++i)
        if (top.items[i]->name == GrowString("Lightleak"))
            EXPECT_FLOAT_EQ(top.items[i]->variationParameters().items[0]->asFloat()->value, 0.0f);
}

TEST_F(MainWindowTrayTest, RemixWithoutAVariationPushesNoStep)
{
    // Exposure has no Variation, so the command finds nothing to move and must leave the undo
    // stack alone.
    addToCurrent(tray(), new ImageModExposure());
    const int before = steps();
    run("Remix Up");
    EXPECT_EQ(steps(), before);
}
