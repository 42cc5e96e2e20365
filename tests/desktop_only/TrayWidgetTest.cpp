// The tray's model: the role-tag rule with pinned holders, stage order, the list handed
// to rendering with bypass and the colour profile, clearing and deleting, nested editing,
// the name and its "*", and what a damaged filter file can put in a tray.

#include <algorithm>
#include <vector>

#include <QLabel>

#include <gtest/gtest.h>

#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayNodeLabel.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "mods/FilterFile.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ModRegistry.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/utility/ImageModAspectRatio.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModConstrainSize.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrayFixture.h"

using namespace testsupport;

namespace {

// Checks the tray's model by calling the tray widget directly instead of clicking its buttons.
// Tests fill a fresh tray through the add helpers, change it, then compare labels joined by "|",
// read from the mods, from the tiles or from both, since the two lists have to agree. Tool mods
// live in a compound of their own beside the tray's. Entering a nested tile moves the current list
// and the tiles into it, while trayModAt and trayCompound keep addressing the top level. Adding
// applies the role and stage rules at once, so the order of the calls matters.
ImageModBorderPlain* border(bool rounded = true)
{
    return new ImageModBorderPlain(rounded);
}

// ---- the role-tag rule ----

TEST(TrayWidgetRoles, ASecondBorderReplacesTheFirst)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, border(true));
    const int index = addTo(tray, border(false));
    // The old border leaves index 1 before the new one is placed, so the answer is 1 and not 2.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(tray.trayCompound()->children.count, 2);
    // The name tells the two borders apart. The rounded one is named "Custom Rounded" although its
    // label is "Basic Border", so checks by name and checks by label expect different words.
    EXPECT_EQ(tray.trayModAt(1)->name, GrowString("Custom Straight"));
}

// keptName is the name of the border left at index 1, and answer is what adding the second border
// returns.
struct PinnedCase {
    const char* what;
    bool replacePinned;
    const char* keptName;
    int answer;
};

// Both rows answer 1, first as the index of the border that stayed and then as the index of the
// new one. A caller cannot tell from the index alone whether its mod was taken.
const PinnedCase kPinnedCases[] = {
    {"a pinned border stays and its index is the answer", false, "Custom Rounded", 1},
    {"forced replacement removes the pinned border", true, "Custom Straight", 1},
};

class TrayWidgetPinned : public testing::TestWithParam<PinnedCase> {};

TEST_P(TrayWidgetPinned, PinnedHolderOfTheRole)
{
    const PinnedCase& c = GetParam();
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, border(true));
    // The pin is set on the mod inside the tray, after adding, so it is in force when the second
    // border arrives.
    tray.trayModAt(1)->pinned = true;
    EXPECT_EQ(addTo(tray, border(false), c.replacePinned), c.answer) << c.what;
    EXPECT_EQ(tray.trayCompound()->children.count, 2) << c.what;
    EXPECT_EQ(tray.trayModAt(1)->name, GrowString(c.keptName)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Borders, TrayWidgetPinned, testing::ValuesIn(kPinnedCases));

TEST(TrayWidgetRoles, ASizeModRemovesANestedAspectRatio)
{
    TrayWidget tray;
    addTo(tray, group("Looks", {new ImageModExposure(), new ImageModAspectRatio()}));
    addTo(tray, new ImageModConstrainSize());
    // The size mod and the aspect ratio share a role, and the search for its holder goes into
    // nested tiles. Only the aspect ratio is taken out; "Looks" stays because it still holds
    // Exposure.
    ASSERT_EQ(tray.trayCompound()->children.count, 2);
    const auto* nested = asCompound(tray.trayModAt(0));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(labelsOf(nested->children), "Exposure");
    EXPECT_EQ(tray.trayModAt(1)->label(), GrowString("Maximum Size"));
}

TEST(TrayWidgetRoles, APinnedHolderInsideANestedTileAnswersMinusOne)
{
    TrayWidget tray;
    addTo(tray, group("Looks", {new ImageModAspectRatio()}));
    asCompound(tray.trayModAt(0))->children.items[0]->pinned = true;
    // The holder sits inside "Looks" and has no index at the top level, so the answer is -1 and
    // the new mod is not added.
    EXPECT_EQ(addTo(tray, new ImageModConstrainSize()), -1);
    EXPECT_EQ(tray.trayCompound()->children.count, 1);
}

TEST(TrayWidgetRoles, AToolCropReplacesTheToolsCropAndATrayCropAlike)
{
    TrayWidget tray;
    addTo(tray, new ImageModCrop());  // a crop that came in a filter file
    ImageModCrop crop;
    ImageMod* held = tray.toolMod(&crop, false);
    ASSERT_NE(held, nullptr);
    // The role is held once across tray and tools together: placing the tool's crop empties the
    // tray's list although the new crop goes into the other one.
    EXPECT_EQ(tray.trayCompound()->children.count, 0);
    EXPECT_EQ(tray.toolCompound()->children.count, 1);
    // The pin goes on the mod the tray holds, not on the local crop that was passed in.
    held->pinned = true;
    // A pinned tool crop stays; the one that holds the role is answered.
    EXPECT_EQ(tray.toolMod(&crop, false), held);
    EXPECT_EQ(tray.toolCompound()->children.count, 1);
}

TEST(TrayWidgetRoles, AddingALiveHolderOfTheRoleAddsItsCopy)
{
    TrayWidget tray;
    addTo(tray, border(false));
    ImageMod* live = tray.trayModAt(0);
    // The mod passed in is itself the holder that the role rule removes, so its copy has to be
    // taken before the removal. The old pointer must not be used after this call, which is why the
    // check reads through trayModAt.
    EXPECT_EQ(tray.addModToTray(live, false), 0);
    ASSERT_EQ(tray.trayCompound()->children.count, 1);
    EXPECT_EQ(tray.trayModAt(0)->name, GrowString("Custom Straight"));
}

TEST(TrayWidgetRoles, TheCloneIsAddedAndTheCallerKeepsItsMod)
{
    TrayWidget tray;
    ImageModExposure exposure;
    exposure.parameters[0]->asFloat()->value = 0.25f;
    const int index = tray.addModToTray(&exposure, false);
    ASSERT_EQ(index, 0);
    // A different address shows that the tray keeps its own copy, so the mod on the test's stack
    // is never the tray's to delete.
    EXPECT_NE(tray.trayModAt(0), &exposure);
    EXPECT_EQ(tray.trayModAt(0)->parameters[0]->asFloat()->value, 0.25f);
}

// ---- stage order ----

TEST(TrayWidgetStages, ANewEffectLandsBeforeTheBorder)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, border());
    // The border belongs to a later stage, so Contrast is placed at its index 1 and the border
    // moves to 2.
    EXPECT_EQ(addTo(tray, new ImageModContrast()), 1);
    // The mods and the tiles are separate lists, so each is compared; a change to only one of them
    // would leave tiles standing for the wrong mods.
    EXPECT_EQ(labelsOf(tray.currentMods()), "Exposure|Contrast|Basic Border");
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Basic Border");
}

TEST(TrayWidgetStages, AppendingToTheTrayWhileANestedTileIsOpenKeepsBothInOrder)
{
    TrayWidget tray;
    addTo(tray, group("Looks", {new ImageModExposure()}));
    addTo(tray, border());
    tray.enterNested(tray.tiles().items[0]);
    // The size mod goes in before Contrast, yet ends up after it, because stage order also holds
    // inside a nested tile.
    addToCurrent(tray, new ImageModConstrainSize());
    addToCurrent(tray, new ImageModContrast());
    EXPECT_EQ(labelsOf(tray.currentMods()), "Exposure|Contrast|Maximum Size");
    // addTo works on the top level even while "Looks" is open, so Saturation lands between "Looks"
    // and the border and not among the tiles shown.
    addTo(tray, new ImageModSaturation());
    EXPECT_EQ(labelsOf(tray.trayCompound()->children), "Looks|Saturation|Basic Border");
}

TEST(TrayWidgetStages, ModsOfStagesOutsideTheRangeAreKeptAfterTheOthers)
{
    TrayWidget tray;
    addTo(tray, new OddMod("Late", 7));
    addTo(tray, new OddMod("Early", -3));
    addTo(tray, new ImageModExposure());
    addTo(tray, border());
    // Stages 7 and -3 both go behind the border in the order they were added. They are not sorted
    // by number, or "Early" would come before "Late".
    EXPECT_EQ(labelsOf(tray.currentMods()), "Exposure|Basic Border|Late|Early");
    EXPECT_EQ(tray.tiles().count, 4);
}

// ---- the list handed to rendering ----

struct FlattenCase {
    const char* what;
    bool bypass;
    bool honourBypass;
    bool includeTools;
    const char* mods;
};

// Bypass drops the effect but keeps the crop and the border. It counts only when the caller
// honours it, as the third row shows with bypass on and Exposure still listed.
const FlattenCase kFlattenCases[] = {
    {"bypass on: the crop and the border, crop first", true, true, true, "Crop|Basic Border"},
    {"bypass off: the effect between them", false, true, true, "Crop|Exposure|Basic Border"},
    {"bypass ignored", true, false, true, "Crop|Exposure|Basic Border"},
    {"the tray alone", false, false, false, "Exposure|Basic Border"},
    {"the tray alone under bypass", true, true, false, "Basic Border"},
};

class TrayWidgetFlatten : public testing::TestWithParam<FlattenCase> {};

TEST_P(TrayWidgetFlatten, ListsTheModsInStageOrder)
{
    const FlattenCase& c = GetParam();
    TrayWidget tray;
    ImageModCrop crop;
    // The crop goes into the tools and not into the tray, so includeTools alone decides whether it
    // is listed.
    tray.toolMod(&crop, false);
    addTo(tray, new ImageModExposure());
    addTo(tray, border());
    // Bypass is set after the mods are added, because a tray without an effect refuses it.
    tray.setBypass(c.bypass);
    EXPECT_EQ(tray.isBypassed(), c.bypass);
    EXPECT_EQ(labelsOf(tray.flattenedMods(c.honourBypass, c.includeTools)), c.mods) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Lists, TrayWidgetFlatten, testing::ValuesIn(kFlattenCases));

TEST(TrayWidgetFlatten, ANestedTileStaysOneEntryAndAnEnabledProfileTileComesTwice)
{
    TrayWidget tray;
    tray.setFileColorProfile(createDefaultColorProfileMod());
    addTo(tray, group("Looks", {new ImageModExposure(), new ImageModContrast()}));
    addTo(tray, new ImageModColorProfile(DMColorManager::ProfileSrgb));
    const GrowArray<ImageMod*> mods = tray.flattenedMods(true, true);
    // The profile tile appears once at its own place and once more at the end as the active
    // profile. The file's profile is not listed while the tile is enabled.
    EXPECT_EQ(labelsOf(mods), "Looks|Color Space|Color Space");
    // Both entries are the same pointer, so the list only borrows its mods; deleting every entry
    // would delete this one twice.
    EXPECT_EQ(mods.items[1], tray.trayModAt(1));
    EXPECT_EQ(mods.items[2], tray.trayModAt(1));
}

TEST(TrayWidgetProfile, ADisabledProfileTileFallsBackToTheFilesProfile)
{
    TrayWidget tray;
    // With neither a profile tile nor a file profile the answer is null, which callers have to
    // expect.
    EXPECT_EQ(tray.activeColorProfileMod(), nullptr);
    ImageModColorProfile* fileProfile = createDefaultColorProfileMod();
    tray.setFileColorProfile(fileProfile);
    EXPECT_EQ(tray.activeColorProfileMod(), fileProfile);
    addTo(tray, group("Looks", {new ImageModColorProfile(DMColorManager::ProfileSrgb)}));
    ImageMod* tile = asCompound(tray.trayModAt(0))->children.items[0];
    EXPECT_EQ(tray.activeColorProfileMod(), tile);  // found inside the nested tile
    tile->enabled = false;
    EXPECT_EQ(tray.activeColorProfileMod(), fileProfile);
    EXPECT_EQ(labelsOf(tray.flattenedMods(false, true)), "Looks|Color Space");
    // Both profile mods carry the label "Color Space", so only the pointer shows that the entry is
    // now the file's and not the disabled tile.
    EXPECT_EQ(tray.flattenedMods(false, true).items[1], fileProfile);
}

// ---- clearing and deleting ----

TEST(TrayWidgetClearing, DeleteAllLeavesThePinnedTileAndASecondPressRemovesIt)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, new ImageModContrast());
    addTo(tray, border());
    tray.trayModAt(1)->pinned = true;
    // The delete-all button keeps pinned tiles unless nothing else is left.
    auto pressDeleteAll = [&tray] {
        // The first press finds an unpinned tile, so allPinned is false and clearCurrent is told
        // to keep pins. At the second press only the pinned Contrast is left, allPinned stays true
        // and the pin no longer protects it.
        bool allPinned = true;
        const GrowArray<ImageMod*> mods = tray.currentMods();
        for (int32_t i = 0; i < mods.count; ++i)
            allPinned = allPinned && mods.items[i]->pinned;
        // The undo step has to be taken before the clearing, as it stores the tray as it stands.
        // Two presses therefore give the two steps counted below.
        tray.nodeEnabledWillChange();
        tray.clearCurrent(!allPinned);
    };
    pressDeleteAll();
    EXPECT_EQ(tileLabels(tray), "Contrast");
    pressDeleteAll();
    EXPECT_EQ(tray.tiles().count, 0);
    EXPECT_EQ(tray.undoStack()->undoCount(), 2);
}

TEST(TrayWidgetClearing, ClearTrayKeepsOnlyTopLevelPinnedTilesAndLeavesANestedTile)
{
    TrayWidget tray;
    addTo(tray, group("Looks", {new ImageModExposure(), new ImageModContrast()}));
    addTo(tray, new ImageModSaturation());
    addTo(tray, border());
    // This pin lies inside "Looks" and does not save it; only the pins of top-level tiles count.
    asCompound(tray.trayModAt(0))->children.items[0]->pinned = true;
    tray.trayModAt(2)->pinned = true;
    tray.enterNested(tray.tiles().items[0]);
    // Called while "Looks" is open, it still clears the top level and returns there, unlike
    // clearCurrent, which works on the open list.
    tray.clearTray(true);
    EXPECT_FALSE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Basic Border");
    tray.clearTray(false);
    EXPECT_EQ(tray.tiles().count, 0);
}

TEST(TrayWidgetClearing, ClearingAnEmptyNestedTileLeavesAndDeletesIt)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, group("Looks", {new ImageModContrast()}));
    tray.enterNested(tray.tiles().items[1]);
    // The first call only empties the nested tile and stays inside. The second finds nothing left
    // to clear, so it leaves and removes "Looks" itself.
    tray.clearCurrent(false);
    EXPECT_TRUE(tray.isEditingNested());
    EXPECT_EQ(tray.tiles().count, 0);
    tray.clearCurrent(false);
    EXPECT_FALSE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Exposure");
}

struct DeleteCase {
    const char* what;
    std::vector<int> indices;
    const char* left;
};

// The rows apply to Exposure, Contrast, Saturation and Basic Border at 0 to 3. In the second row,
// deleting index 1 twice in turn would also take Saturation, which moves down to 1 after the first
// deletion. Index 4 is the first one past the end.
const std::vector<DeleteCase> kDeleteCases = {
    {"two tiles in any order", {2, 0}, "Contrast|Basic Border"},
    {"an index listed twice deletes one tile", {1, 1}, "Exposure|Saturation|Basic Border"},
    {"indices outside the tray are skipped", {-1, 4, 9}, "Exposure|Contrast|Saturation|Basic Border"},
    {"every tile", {0, 1, 2, 3}, ""},
};

class TrayWidgetDeleteNodes : public testing::TestWithParam<DeleteCase> {};

TEST_P(TrayWidgetDeleteNodes, DeletesTheTilesAtTheIndices)
{
    const DeleteCase& c = GetParam();
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, new ImageModContrast());
    addTo(tray, new ImageModSaturation());
    addTo(tray, border());
    tray.deleteNodes(GrowArray<int>(c.indices));
    EXPECT_EQ(tileLabels(tray), c.left) << c.what;
    EXPECT_EQ(labelsOf(tray.currentMods()), c.left) << c.what;
    // deleteNodes pushes no undo step of its own, so a caller that wants one has to take it
    // beforehand.
    EXPECT_EQ(tray.undoStack()->undoCount(), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Indices, TrayWidgetDeleteNodes, testing::ValuesIn(kDeleteCases));

TEST(TrayWidgetClearing, RemovingTheNestedTileBeingEditedReturnsToTheTopLevel)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, group("Outer", {group("Inner", {new ImageModContrast()})}));
    tray.enterNested(tray.tiles().items[1]);
    // Entering replaces the tiles, so index 0 here is "Inner" within "Outer" and no longer
    // Exposure.
    tray.enterNested(tray.tiles().items[0]);
    ASSERT_EQ(tileLabels(tray), "Contrast");
    // trayModAt(1) is still "Outer" at the top level although "Inner" is open. Removing it takes
    // the open compound along, so editing has to return to the top.
    tray.removeAndDeleteMod(tray.trayModAt(1));
    EXPECT_FALSE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Exposure");
}

TEST(TrayWidgetClearing, RemoveAndDeleteTakesAToolModOutOfTheTools)
{
    TrayWidget tray;
    ImageModCrop crop;
    ImageMod* held = tray.toolMod(&crop, false);
    // The same call serves tool mods as well as tray mods. The pointer is dead afterwards, so only
    // the count is checked.
    tray.removeAndDeleteMod(held);
    EXPECT_EQ(tray.toolCompound()->children.count, 0);
}

// ---- nested editing ----

TEST(TrayWidgetNested, PathsLeadThroughNestedTiles)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, group("Outer", {new ImageModContrast(), group("Inner", {new ImageModSaturation()})}));
    EXPECT_EQ(tray.editPath().count, 0);
    tray.enterNested(tray.tiles().items[1]);
    tray.enterNested(tray.tiles().items[1]);
    // The path holds one index per level: "Outer" is 1 in the tray and "Inner" is 1 within
    // "Outer", behind Contrast.
    const GrowArray<int> path = tray.editPath();
    ASSERT_EQ(path.count, 2);
    EXPECT_EQ(path.items[0], 1);
    EXPECT_EQ(path.items[1], 1);
    EXPECT_EQ(tileLabels(tray), "Saturation");

    // An empty path names the top level, so following it leaves all nested tiles and counts as
    // success.
    EXPECT_TRUE(tray.enterEditPath(GrowArray<int>()));
    EXPECT_FALSE(tray.isEditingNested());
    EXPECT_TRUE(tray.enterEditPath(path));
    EXPECT_EQ(tileLabels(tray), "Saturation");
}

TEST(TrayWidgetNested, APathThatNoLongerLeadsToCompoundsStopsAtTheDeepestOne)
{
    TrayWidget tray;
    addTo(tray, group("Outer", {new ImageModContrast()}));
    // The first 0 leads into "Outer"; the second points at Contrast, which is no compound, so the
    // walk stops there and answers false. False therefore does not mean that the tray stayed where
    // it was.
    EXPECT_FALSE(tray.enterEditPath(GrowArray<int>(std::vector<int>{0, 0})));
    EXPECT_EQ(tileLabels(tray), "Contrast");  // inside Outer, and the tiles show it
    // A path is followed from the top level and not from the open tile, so a bad first index ends
    // at the top.
    EXPECT_FALSE(tray.enterEditPath(GrowArray<int>(std::vector<int>{5})));
    EXPECT_FALSE(tray.isEditingNested());
}

TEST(TrayWidgetNested, LeavingAnEmptyNestedTileDeletesItAndLeavingAFullOneSelectsIt)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, group("Looks", {new ImageModContrast()}));
    addTo(tray, group("Empty", {}));
    tray.enterNested(tray.tiles().items[1]);
    tray.exitComboButtonPressed();
    EXPECT_FALSE(tray.isEditingNested());
    EXPECT_EQ(selectedOf(tray), "1");

    tray.enterNested(tray.tiles().items[2]);
    // isVisibleTo asks whether the frame would show if the tray did; the tray itself is never
    // shown here, so isVisible would be false either way.
    EXPECT_TRUE(tray.nestedFrame()->isVisibleTo(&tray));
    // "Empty" has no children, so leaving it deletes it, while "Looks" above was kept and
    // selected.
    tray.exitComboButtonPressed();
    EXPECT_EQ(tileLabels(tray), "Exposure|Looks");
    EXPECT_FALSE(tray.nestedFrame()->isVisibleTo(&tray));
}

TEST(TrayWidgetNested, EnteringAnOrdinaryTileDoesNothing)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    tray.enterNested(tray.tiles().items[0]);
    EXPECT_FALSE(tray.isEditingNested());
}

// ---- bypass and selection ----

TEST(TrayWidgetBypass, DeletingTheLastEffectTurnsBypassOff)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, border());
    tray.setBypass(true);
    EXPECT_TRUE(tray.bypassOverlay()->isVisibleTo(&tray));
    tray.deleteNodes(GrowArray<int>(std::vector<int>{0}));
    // Only the border is left, so bypass has no effect to act on and ends together with its
    // overlay.
    EXPECT_FALSE(tray.isBypassed());
    EXPECT_FALSE(tray.bypassOverlay()->isVisibleTo(&tray));
}

TEST(TrayWidgetBypass, BypassNeedsAnEffectAndHidesSelectedEffectsFromTheSelection)
{
    TrayWidget tray;
    addTo(tray, border());
    // A border alone does not count as an effect, so the request is ignored.
    tray.setBypass(true);
    EXPECT_FALSE(tray.isBypassed());

    // Exposure is placed before the border, which makes it tile 0 and the border tile 1.
    addTo(tray, new ImageModExposure());
    tray.tiles().items[0]->setSelected(true);
    tray.tiles().items[1]->setSelected(true);
    EXPECT_EQ(selectedOf(tray), "0,1");
    tray.setBypass(true);
    // Both tiles were selected, but under bypass only the border at 1 is reported, so it also
    // counts as the single selection.
    EXPECT_EQ(selectedOf(tray), "1");
    EXPECT_EQ(tray.singleSelection(), 1);
}

TEST(TrayWidgetSelection, SelectOnlyAndSetNodeEnabledIgnoreIndicesOutsideTheTray)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    addTo(tray, new ImageModContrast());
    tray.selectOnly(1);
    EXPECT_EQ(selectedOf(tray), "1");
    EXPECT_TRUE(tray.trayModAt(1)->selected);
    tray.setNodeEnabled(0, false);
    // There is no tile 7; the call has to pass without touching anything.
    tray.setNodeEnabled(7, false);
    EXPECT_FALSE(tray.trayModAt(0)->enabled);
    // Switching a mod off through the tray also fades the caption of its tile.
    EXPECT_EQ(tray.tiles().items[0]->captionLabel()->captionOpacity(), 0.2f);
    tray.clearSelection();
    // -1 stands for no single selected tile, and the lookups below answer null for an index past
    // the end or below zero.
    EXPECT_EQ(tray.singleSelection(), -1);
    EXPECT_EQ(tray.currentModAt(2), nullptr);
    EXPECT_EQ(tray.trayModAt(-1), nullptr);
}

// ---- name and modified mark ----

TEST(TrayWidgetName, TheMarkFollowsChangesAndRemovingTheLastTileClearsIt)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    EXPECT_EQ(tray.titleText(), GrowString(""));
    tray.setTrayName("Warm Evening");
    EXPECT_EQ(tray.titleText(), GrowString("Warm Evening"));
    // The announcement alone sets the mark; no mod is changed here.
    tray.nodeEnabledWillChange();
    EXPECT_EQ(tray.titleText(), GrowString("Warm Evening*"));
    tray.setTrayName("Warm Evening");
    tray.modAdjusted(tray.trayModAt(0));
    EXPECT_EQ(tray.titleText(), GrowString("Warm Evening*"));

    // Closing the last tile leaves an empty tray, which drops both the title and the modified
    // state.
    tray.nodeWantsClosing(tray.tiles().items[0]);
    EXPECT_EQ(tray.titleText(), GrowString(""));
    EXPECT_FALSE(tray.isModified());
}

TEST(TrayWidgetName, WithoutANameNothingIsMarked)
{
    TrayWidget tray;
    addTo(tray, new ImageModExposure());
    tray.nodeEnabledWillChange();
    // The tray still counts as modified; the title stays empty because there is no name to put the
    // "*" after.
    EXPECT_TRUE(tray.isModified());
    EXPECT_EQ(tray.titleText(), GrowString(""));
}

// ---- what a damaged filter file can put in a tray ----

TEST(TrayWidgetBadInput, DeepNestingEmptyTilesAndUnknownTagsAreShownAndEdited)
{
    TrayWidget tray;
    ImageMod* deep = new ImageModExposure();
    // Each pass wraps the result of the one before, so Exposure ends up 60 compounds deep.
    for (int level = 0; level < 60; ++level)
        deep = group("Level", {deep});
    addTo(tray, deep);
    addTo(tray, group("Empty", {}));
    addTo(tray, new OddMod("Unknown Role", 1, {99, 5}));
    // The two odd mods share the tag 99, and one tile of them remains: the role rule also works
    // for a tag with no known meaning.
    addTo(tray, new OddMod("Unknown Role", 1, {99}));
    EXPECT_EQ(tileLabels(tray), "Level|Empty|Unknown Role");

    // Each step opens tile 0 of the list shown by the step before, so 60 steps reach the innermost
    // compound.
    for (int level = 0; level < 60; ++level)
        tray.enterNested(tray.tiles().items[0]);
    EXPECT_EQ(tray.editPath().count, 60);
    EXPECT_EQ(tileLabels(tray), "Exposure");
    addToCurrent(tray, border());
    // The search by tag starts at the top level and has to go down all 60 levels to find the
    // border, which sits at index 1 behind Exposure.
    EXPECT_EQ(tray.findTrayModByTag(RoleBorder), tray.currentModAt(1));
    // Back to the top first, because the index on the next line is meant for the top-level tiles.
    tray.enterEditPath(GrowArray<int>());
    tray.enterNested(tray.tiles().items[1]);
    EXPECT_EQ(tray.tiles().count, 0);
    tray.exitComboButtonPressed();
    EXPECT_EQ(tileLabels(tray), "Level|Unknown Role");
    tray.clearTray(false);
    EXPECT_EQ(tray.tiles().count, 0);
}

TEST(TrayWidgetBadInput, ANestedTileFromAFilterFileShowsItsTilesOnceInside)
{
    TempFolder folder;
    const std::string path = folder / "nested.lyf";
    {
        GrowArray<ImageMod*> mods;
        mods.push(group("Looks", {new ImageModExposure(), new ImageModContrast()}));
        mods.push(new ImageModSaturation());
        ASSERT_TRUE(writeFilterFile(mods, GrowString(path.c_str())));
        // Writing leaves the mods with the caller, so the test deletes them itself.
        delete mods.items[0];
        delete mods.items[1];
    }
    ModRegistry registry;
    registry.addPrototype(new ImageModExposure());
    registry.addPrototype(new ImageModContrast());
    registry.addPrototype(new ImageModSaturation());
    int32_t status = -1;
    GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), registry.prototypes(), &status);
    ASSERT_EQ(status, FilterFileRead);
    TrayWidget tray;
    for (int32_t i = 0; i < read.count; ++i)
        addTo(tray, read.items[i]);
    EXPECT_EQ(tileLabels(tray), "Looks|Saturation");
    // The list for rendering keeps "Looks" as one entry and does not list its children separately.
    EXPECT_EQ(labelsOf(tray.flattenedMods(false, false)), "Looks|Saturation");
    tray.enterNested(tray.tiles().items[0]);
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast");
    // No tile of the nested tile's own is left showing beside its children's.
    const QList<TrayNode*> made = tray.contentWidget()->findChildren<TrayNode*>();
    // findChildren also returns hidden tiles, so only those not hidden are counted: the two for
    // Exposure and Contrast.
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](TrayNode* t) { return !t->isHidden(); }), 2);
}

}  // namespace
