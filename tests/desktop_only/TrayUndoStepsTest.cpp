// The tray's undo steps: snapshots of the whole tray and the parameters of one tile,
// restored, redone, and dropped when they no longer apply.

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoCommandAdjustFilter.h"
#include "desktop_only/UndoCommandFilterSequence.h"
#include "desktop_only/UndoStack.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/TrayFixture.h"

using namespace testsupport;

namespace {

float amountOf(const ImageMod* mod)
{
    return mod->parameters[0]->asFloat()->value;
}

void setAmount(ImageMod* mod, float value)
{
    mod->parameters[0]->asFloat()->value = value;
}

// A parameter control's edit: the step first, then the value.
void adjust(TrayWidget& tray, float value)
{
    tray.pushAdjustUndo();
    setAmount(tray.currentModAt(tray.singleSelection()), value);
}

class TrayUndo : public testing::Test {
protected:
    void SetUp() override
    {
        addTo(tray, new ImageModExposure());
        addTo(tray, new ImageModContrast());
        addTo(tray, new ImageModBorderPlain());
    }
    UndoStack& stack() { return *tray.undoStack(); }
    TrayWidget tray;
};

TEST_F(TrayUndo, ASnapshotBringsBackOrderValuesFlagsAndTheToolMods)
{
    ImageModCrop crop;
    tray.toolMod(&crop, false);
    setAmount(tray.trayModAt(0), 0.5f);
    tray.trayModAt(1)->enabled = false;
    tray.trayModAt(2)->pinned = true;

    tray.nodeEnabledWillChange();
    tray.clearTray(false);
    tray.clearToolMods(false);
    addTo(tray, new ImageModSaturation());

    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Basic Border");
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 0.5f);
    EXPECT_FALSE(tray.trayModAt(1)->enabled);
    EXPECT_TRUE(tray.trayModAt(2)->pinned);
    EXPECT_EQ(labelsOf(tray.toolMods()), "Crop");

    stack().redo();
    EXPECT_EQ(tileLabels(tray), "Saturation");
    EXPECT_EQ(tray.toolMods().count, 0);
    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Basic Border");
}

TEST_F(TrayUndo, ARestoredSnapshotLeavesANestedTileAndKeepsTheFilesProfile)
{
    addTo(tray, group("Looks", {new ImageModSaturation()}));
    tray.enterNested(tray.tiles().items[2]);
    tray.nodeEnabledWillChange();
    tray.clearCurrent(false);
    stack().undo();
    EXPECT_FALSE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Looks|Basic Border");
}

TEST_F(TrayUndo, ASnapshotRefusedByAPinnedToolHolderLeavesTheTrayWithoutIt)
{
    // A crop tile from a filter file is in the snapshot; then a tool places a crop and it
    // is pinned, so the restored tray cannot take the tile back.
    addTo(tray, new ImageModCrop());
    tray.nodeEnabledWillChange();
    ImageModCrop crop;
    tray.toolMod(&crop, false)->pinned = true;
    ASSERT_EQ(tray.findTrayModByTag(RoleCrop), nullptr);

    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Basic Border");
    EXPECT_EQ(tray.findTrayModByTag(RoleCrop), nullptr);
    EXPECT_EQ(tray.toolMods().count, 0);  // the tools as they were: empty
}

TEST_F(TrayUndo, ASnapshotRefusedByAPinnedTileIsNotCopiedOntoThatTile)
{
    // Two borders at the top level: one that came out of a nested tile, pinned, and one
    // after it.
    addTo(tray, group("Looks", {new ImageModBorderPlain(false)}));
    tray.selectOnly(2);
    tray.unnestSelected();
    ASSERT_EQ(tileLabels(tray), "Exposure|Contrast|Custom Straight|Basic Border");
    tray.trayModAt(2)->pinned = true;
    tray.nodeEnabledWillChange();

    stack().undo();
    // The second border is refused by the pinned first, which stays what it was.
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Custom Straight");
    EXPECT_TRUE(tray.trayModAt(2)->pinned);
    EXPECT_EQ(tray.trayModAt(2)->name, GrowString("Custom Straight"));
}

TEST_F(TrayUndo, AParameterStepRestoresTheValueAndSelectsTheTile)
{
    tray.selectOnly(0);
    adjust(tray, 0.3f);
    tray.clearSelection();
    stack().undo();
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 1.0f);
    EXPECT_EQ(selectedOf(tray), "0");
    stack().redo();
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 0.3f);
}

TEST_F(TrayUndo, AParameterStepWithTwoTilesSelectedIsNotKept)
{
    tray.selectOnly(0);
    adjust(tray, 0.3f);
    tray.tiles().items[1]->setSelected(true);
    tray.pushAdjustUndo();
    EXPECT_EQ(stack().undoCount(), 1);
    stack().undo();  // undoes the previous step
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 1.0f);
}

struct StaleCase {
    const char* what;
    int selected;
    std::vector<int> deleted;
    const char* left;
};

std::ostream& operator<<(std::ostream& os, const StaleCase& c)
{
    return os << c.what;
}

const StaleCase kStaleCases[] = {
    {"another mod at the index", 0, {0}, "Contrast|Basic Border"},
    {"the index past the end", 2, {1, 2}, "Exposure"},
};

class TrayUndoStale : public TrayUndo, public testing::WithParamInterface<StaleCase> {};

// The tile of the step was deleted later (by a change that kept no step of its own): the
// step does not apply its values to whatever now sits there, and is gone.
TEST_P(TrayUndoStale, AStaleParameterStepIsDropped)
{
    const StaleCase& c = GetParam();
    tray.selectOnly(c.selected);
    tray.pushAdjustUndo();
    ASSERT_EQ(stack().undoCount(), 1);
    tray.deleteNodes(GrowArray<int>(c.deleted));
    setAmount(tray.trayModAt(0), 0.4f);
    stack().undo();
    EXPECT_EQ(stack().undoCount(), 0) << c.what;
    EXPECT_EQ(stack().redoCount(), 0) << c.what;
    EXPECT_EQ(tileLabels(tray), c.left) << c.what;
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 0.4f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tiles, TrayUndoStale, testing::ValuesIn(kStaleCases));

TEST_F(TrayUndo, AParameterStepOnANestedTileReentersIt)
{
    addTo(tray, group("Looks", {new ImageModSaturation(), new ImageModExposure()}));
    tray.enterNested(tray.tiles().items[2]);
    tray.selectOnly(1);
    adjust(tray, 0.7f);
    tray.exitComboButtonPressed();
    ASSERT_FALSE(tray.isEditingNested());

    stack().undo();
    EXPECT_TRUE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Saturation|Exposure");
    EXPECT_EQ(selectedOf(tray), "1");
    EXPECT_EQ(amountOf(tray.currentModAt(1)), 1.0f);
}

TEST_F(TrayUndo, AParameterStepWhosePathIsGoneIsDropped)
{
    addTo(tray, group("Looks", {new ImageModExposure()}));
    tray.enterNested(tray.tiles().items[2]);
    tray.selectOnly(0);
    adjust(tray, 0.7f);
    tray.exitComboButtonPressed();
    // The nested tile is replaced by a plain Exposure at the same place.
    tray.deleteNodes(GrowArray<int>(std::vector<int>{2}));
    addTo(tray, new ImageModSaturation());
    stack().undo();
    EXPECT_EQ(stack().redoCount(), 0);
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 1.0f);
}

TEST_F(TrayUndo, TheCropTileIsNotSelectedByItsParameterStep)
{
    addTo(tray, new ImageModCrop());
    tray.selectOnly(0);
    ASSERT_TRUE(tray.currentModAt(0)->hasRoleTag(RoleCrop));
    tray.pushAdjustUndo();
    tray.clearSelection();
    stack().undo();
    EXPECT_EQ(selectedOf(tray), "");
}

TEST_F(TrayUndo, ParameterStepsKeepTheEntryObjectsOfTheMod)
{
    tray.selectOnly(1);
    ModParameter* entry = tray.trayModAt(1)->parameters[0];
    adjust(tray, 0.2f);
    stack().undo();
    EXPECT_EQ(tray.trayModAt(1)->parameters[0], entry);
    EXPECT_EQ(entry->asFloat()->value, 1.0f);
}

}  // namespace

namespace {

TEST_F(TrayUndo, ASnapshotOfAChangeThatChangedNothingIsNotPushed)
{
    tray.trayModAt(2)->pinned = true;
    auto* snapshot = new UndoCommandFilterSequence(&tray);
    EXPECT_TRUE(snapshot->matchesTray());
    // Refused: the pinned border stays.
    addTo(tray, new ImageModBorderPlain(false));
    tray.pushSnapshotIfChanged(snapshot);
    EXPECT_EQ(stack().undoCount(), 0);
    EXPECT_FALSE(tray.isModified());

    snapshot = new UndoCommandFilterSequence(&tray);
    setAmount(tray.trayModAt(0), 0.6f);
    EXPECT_FALSE(snapshot->matchesTray());
    tray.pushSnapshotIfChanged(snapshot);
    EXPECT_EQ(stack().undoCount(), 1);
    EXPECT_TRUE(tray.isModified());
    stack().undo();
    EXPECT_EQ(amountOf(tray.trayModAt(0)), 1.0f);
}

TEST_F(TrayUndo, ASnapshotSeesOrderPinsAndToolModsChange)
{
    UndoCommandFilterSequence pinned(&tray);
    tray.trayModAt(0)->pinned = true;
    EXPECT_FALSE(pinned.matchesTray());

    UndoCommandFilterSequence tools(&tray);
    ImageModCrop crop;
    tray.toolMod(&crop, false);
    EXPECT_FALSE(tools.matchesTray());

    UndoCommandFilterSequence order(&tray);
    ImageMod* first = tray.trayCompound()->children.items[0];
    tray.trayCompound()->children.items[0] = tray.trayCompound()->children.items[1];
    tray.trayCompound()->children.items[1] = first;
    EXPECT_FALSE(order.matchesTray());
}

}  // namespace
