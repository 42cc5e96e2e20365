// The tray's strip offscreen: where tiles go, selection with Ctrl and Shift, dragging
// within the stage limits, the tile menu and its clipboard, nesting with its dialogs, the
// tiles' own buttons, and the scroll bar of a long tray.

#include <ostream>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "desktop_only/DMPushButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/TrayNode.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/qt/qtCustomScrollBar.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModCrop.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TrayFixture.h"

using namespace testsupport;

namespace {

constexpr int kFaceY = 40;  // below the buttons

// A tray on screen, 1000 x 90, as the main window lays it out.
class TrayStrip : public testing::Test {
protected:
    // The centring and scroll bar numbers in the tests count on this width of 1000. A test that
    // needs another width resizes the tray itself.
    void SetUp() override
    {
        tray.resize(1000, 90);
        tray.show();
    }
    // The clipboard is shared by trays and outlives each fixture, so tiles copied in one test
    // would enable Paste in the next if they were not cleared here.
    void TearDown() override { clearTileClipboard(); }

    // Looks the tile up in the level being edited: after enterNested, index 0 means the first
    // child, not the first tile of the outer tray. There is no bounds check, so a test must know
    // how many tiles there are.
    TrayNode* tile(int index) { return tray.tiles().items[index]; }
    UndoStack& stack() { return *tray.undoStack(); }

    // Sends press and release as two events at the same point, because selection may change on
    // either one. The point is given in the tile's own coordinates, so it holds wherever the tile
    // sits.
    void click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(tile(index), Qt::LeftButton, modifiers, QPoint(40, kFaceY));
        QTest::mouseRelease(tile(index), Qt::LeftButton, modifiers, QPoint(40, kFaceY));
    }

    // Press a tile, move the pointer by dx pixels, release there.
    void drag(int index, int dx)
    {
        TrayNode* t = tile(index);
        const QPoint start(40, kFaceY);
        // The path is kept in tray coordinates because the tile moves under the pointer during a
        // drag; a point fixed in the tile would move along with it.
        const QPoint startInTray = t->mapTo(&tray, start);
        QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, start);
        // Four moves with integer division, the last one landing exactly on dx: for dx 9 the
        // offsets are 2, 4, 6 and 9. A threshold of a few pixels is thus crossed part of the way,
        // as with a real pointer.
        for (int step = 1; step <= 4; ++step) {
            // Mapped back into the tile at each step, since the previous move may have shifted it.
            const QPoint at = t->mapFrom(&tray, startInTray + QPoint(dx * step / 4, 0));
            // A move event has no button of its own, so the first button argument is NoButton; the
            // held left button goes into the second, which is how a drag differs from hovering.
            QMouseEvent move(QEvent::MouseMove, at, t->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(t, &move);
        }
        // Mapped once more, because the last move may also have shifted the tile.
        const QPoint end = t->mapFrom(&tray, startInTray + QPoint(dx, 0));
        QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, end);
    }

    // Triggers a menu item directly, without opening the menu. With an unknown text the ASSERT
    // leaves only this helper, and the calling test runs on with the failure recorded. Items that
    // open a modal dialog need whenModalShows set up before this call.
    void choose(const char* item)
    {
        QAction* action = tray.menuAction(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        tray.tileMenu()->hide();
    }

    // Positions are relative to the tiles' parent, so they do not change when the content is
    // centred or scrolled.
    std::vector<int> tileXs()
    {
        std::vector<int> xs;
        for (int32_t i = 0; i < tray.tiles().count; ++i)
            xs.push_back(tile(i)->x());
        return xs;
    }

    TrayWidget tray;
};

// ---- where tiles go ----

struct PlacementCase {
    const char* what;
    // Factories instead of objects: the table is static, and each test has to build mods of its
    // own to hand to a tray.
    std::vector<ImageMod* (*)()> mods;
    bool nested;  // edit the first tile, a nested one holding the rest
    std::vector<int> xs;
    // The last tile's x plus its width of 92 plus a margin of 20, so 388 + 92 + 20 = 500 for the
    // first case. Inside a nested tile the margin is 56: 114 + 92 + 56 = 262. With no tiles it is
    // 100.
    int contentWidth;
};

// googletest prints a parameter with this operator when a case is listed or fails; without it the
// struct would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const PlacementCase& c)
{
    return os << c.what;
}

ImageMod* exposure() { return new ImageModExposure(); }
ImageMod* contrast() { return new ImageModContrast(); }
ImageMod* saturation() { return new ImageModSaturation(); }
ImageMod* toneCurve() { return new ImageModToneCurve(); }
ImageMod* plainBorder() { return new ImageModBorderPlain(); }
ImageMod* mask() { return new ImageModGradientSelector(); }
ImageMod* crop() { return new ImageModCrop(); }

// Neighbours within a stage are 90 apart, the width of 92 less the overlap of 2; across a stage
// boundary they are 100 apart. Crop, exposure and border are three stages, hence 18, 118, 218.
const std::vector<PlacementCase> kPlacements = {
    // 18, then each 2 pixels into the one before; 10 more between the stages.
    {"five tiles of two stages", {exposure, contrast, saturation, toneCurve, plainBorder}, false,
     {18, 108, 198, 288, 388}, 500},
    {"a mask lies 9 pixels over the tile it limits", {mask, exposure}, false, {18, 108}, 220},
    {"a crop, an effect and a border: two gaps", {crop, exposure, plainBorder}, false, {18, 118, 218}, 330},
    {"inside a nested tile the first starts at 24", {exposure, contrast}, true, {24, 114}, 262},
    {"no tiles", {}, false, {}, 100},
};

class TrayPlacement : public TrayStrip, public testing::WithParamInterface<PlacementCase> {};

// The same expectations serve both levels: after enterNested, tiles() and the content widget
// describe the children, so only the setup differs.
TEST_P(TrayPlacement, TilesSitAtTheirPlaces)
{
    const PlacementCase& c = GetParam();
    if (c.nested) {
        auto* holder = new ImageModCompound(GrowString("Looks"));
        // The holder is filled before it is added, so the tray receives it with its children
        // already in place.
        for (auto make : c.mods)
            holder->children.push(make());
        addTo(tray, holder);
        tray.enterNested(tile(0));
    } else {
        for (auto make : c.mods)
            addTo(tray, make());
    }
    EXPECT_EQ(tileXs(), c.xs) << c.what;
    for (int32_t i = 0; i < tray.tiles().count; ++i)
        EXPECT_EQ(tile(i)->y(), 3);
    EXPECT_EQ(tray.contentWidget()->width(), c.contentWidth) << c.what;
    // Narrower than the tray: centred, no scroll bar.
    EXPECT_EQ(tray.contentWidget()->geometry(),
              QRect((1000 - c.contentWidth) / 2, 4, c.contentWidth, 77)) << c.what;
    // isVisibleTo asks whether the bar would show if the tray did, so the answer does not depend
    // on the state of the window.
    EXPECT_FALSE(tray.scrollBar()->isVisibleTo(&tray));
}

INSTANTIATE_TEST_SUITE_P(Strip, TrayPlacement, testing::ValuesIn(kPlacements));

// Both rectangles are derived from the effect tiles alone. Crop is at 18, the effects at 118 and
// 208, the border at 308, so the overlay starts at 118 and ends at 208 + 92 = 300.
TEST_F(TrayStrip, TheBypassOverlayAndTheNestedFrameSpanTheEffects)
{
    addTo(tray, crop());
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, plainBorder());
    tray.setBypass(true);
    EXPECT_EQ(tray.bypassOverlay()->geometry(), QRect(118, 3, 208 - 118 + 92, 65));
    EXPECT_TRUE(tray.bypassOverlay()->isVisibleTo(&tray));

    // The border is put between the two effects on purpose: inside the nested tile it must still
    // move behind them, or the frame would have to span it too.
    addTo(tray, group("Looks", {exposure(), plainBorder(), contrast()}));
    tray.setBypass(false);
    // The nested tile joined the effects, ahead of the border: crop 0, exposure 1, contrast 2,
    // Looks 3.
    tray.enterNested(tile(3));
    // Exposure 24..116, Contrast 114..206, the border after a gap.
    EXPECT_EQ(tray.nestedFrame()->geometry(), QRect(24 - 6, -3, 206 - 24 + 42, 77));
    // The frame is 206 - 24 + 42 = 224 wide, so a button 36 wide starts at 188 and ends flush with
    // the frame's width.
    EXPECT_EQ(tray.exitNestedButton()->geometry(), QRect(206 - 24 + 42 - 36, 0, 36, 74));
}

// ---- selection ----

TEST_F(TrayStrip, APlainClickSelectsOneTileAndCtrlToggles)
{
    for (int i = 0; i < 4; ++i)
        addTo(tray, exposure());
    QSignalSpy changed(&tray, &TrayWidget::selectionChanged);
    click(1);
    EXPECT_EQ(selectedOf(tray), "1");
    click(3, Qt::ControlModifier);
    EXPECT_EQ(selectedOf(tray), "1,3");
    click(1, Qt::ControlModifier);
    EXPECT_EQ(selectedOf(tray), "3");
    click(0);
    EXPECT_EQ(selectedOf(tray), "0");
    EXPECT_EQ(changed.count(), 4);
}

// Each case starts with tiles 1 and 4 of six selected; clicked is the tile then pressed with
// Shift.
struct ShiftCase {
    const char* what;
    int clicked;
    const char* selected;
};

std::ostream& operator<<(std::ostream& os, const ShiftCase& c)
{
    return os << c.what;
}

const ShiftCase kShiftCases[] = {
    {"inside the range", 2, "1,2,3,4"},
    {"after the range", 5, "1,2,3,4,5"},
    {"before the range", 0, "0,1,2,3,4"},
};

class TrayShiftClick : public TrayStrip, public testing::WithParamInterface<ShiftCase> {};

// The range runs from the lowest to the highest index among the selected tiles and the pressed
// one. With 1 and 4 selected, pressing 0 gives 0 to 4, and pressing 2 fills the gap without
// shortening the range.
TEST_P(TrayShiftClick, ShiftSelectsFromTheFirstToTheLastSelected)
{
    const ShiftCase& c = GetParam();
    for (int i = 0; i < 6; ++i)
        addTo(tray, exposure());
    click(1);
    click(4, Qt::ControlModifier);
    // Only a press, no release: the range has to be selected by the press itself.
    QTest::mousePress(tile(c.clicked), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, kFaceY));
    EXPECT_EQ(selectedOf(tray), c.selected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Ranges, TrayShiftClick, testing::ValuesIn(kShiftCases));

// A plain click on a selected tile deselects it on release, so a release that ignored the
// modifiers would undo what the press did. The Shift click also leaves tile 1 alone, although it
// lies between the selected 0 and 2.
TEST_F(TrayStrip, AShiftOrCtrlClickIsNeverTakenForAPlainClickOnASelectedTile)
{
    for (int i = 0; i < 3; ++i)
        addTo(tray, exposure());
    click(0);
    click(2, Qt::ControlModifier);
    click(2, Qt::ShiftModifier);  // already selected: nothing happens, on release neither
    EXPECT_EQ(selectedOf(tray), "0,2");
    click(1, Qt::ControlModifier);
    click(1, Qt::ControlModifier);
    EXPECT_EQ(selectedOf(tray), "0,2");
}

// The content is 118 + 92 + 20 = 230 wide and centred at x 385, so the point 5, 45 hits the tray
// itself and no tile.
TEST_F(TrayStrip, APressOnTheEmptyStripDeselectsAndTurnsBypassOff)
{
    addTo(tray, exposure());
    addTo(tray, plainBorder());
    click(1);
    tray.setBypass(true);
    QSignalSpy adjusted(&tray, &TrayWidget::trayAdjusted);
    QSignalSpy changed(&tray, &TrayWidget::selectionChanged);
    QTest::mouseClick(&tray, Qt::LeftButton, Qt::NoModifier, QPoint(5, 45));
    EXPECT_EQ(selectedOf(tray), "");
    EXPECT_FALSE(tray.isBypassed());
    EXPECT_FALSE(tray.bypassOverlay()->isVisibleTo(&tray));
    // One press ends both states, and each is reported once by its own signal.
    EXPECT_EQ(adjusted.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // Nothing selected and no bypass: nothing to tell.
    QTest::mouseClick(&tray, Qt::LeftButton, Qt::NoModifier, QPoint(5, 45));
    EXPECT_EQ(adjusted.count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

// ---- dragging ----

struct ClickDragCase {
    const char* what;
    int dx;
    bool wasSelected;
    const char* order;
    const char* selected;
    int steps;
};

std::ostream& operator<<(std::ostream& os, const ClickDragCase& c)
{
    return os << c.what;
}

// The boundary between click and drag lies between 8 and 9 pixels. The boundary for a new order is
// the neighbour's left edge at 108: the tile starts at 18, so dx 80 takes it to 98 and dx 100 to
// 118.
const ClickDragCase kClickDrags[] = {
    {"8 pixels on a selected tile is a click and deselects it", 8, true, "Exposure|Contrast|Saturation", "", 0},
    {"8 pixels back on a selected tile too", -8, true, "Exposure|Contrast|Saturation", "", 0},
    {"8 pixels on an unselected tile selects it", 8, false, "Exposure|Contrast|Saturation", "0", 0},
    {"9 pixels is a drag, which keeps the selection", 9, true, "Exposure|Contrast|Saturation", "0", 1},
    {"short of the next tile's left edge keeps the order", 80, false, "Exposure|Contrast|Saturation", "0", 1},
    {"past the next tile's left edge reorders", 100, false, "Contrast|Exposure|Saturation", "1", 1},
};

class TrayClickOrDrag : public TrayStrip, public testing::WithParamInterface<ClickDragCase> {};

// A drag that changes no order still counts as one undo step, while a click leaves none. After a
// reorder the selection follows the tile, so it reads 1 instead of 0.
TEST_P(TrayClickOrDrag, SmallMovesAreClicks)
{
    const ClickDragCase& c = GetParam();
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, saturation());
    if (c.wasSelected)
        click(0);
    drag(0, c.dx);
    EXPECT_EQ(tileLabels(tray), c.order) << c.what;
    EXPECT_EQ(selectedOf(tray), c.selected) << c.what;
    EXPECT_EQ(stack().undoCount(), c.steps) << c.what;
    // Whatever happened, the tiles must end on their regular places and not where the pointer let
    // go.
    EXPECT_EQ(tileXs(), (std::vector<int>{18, 108, 198})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Moves, TrayClickOrDrag, testing::ValuesIn(kClickDrags));

// The moves are sent by hand instead of through drag, so that the tile's position can be checked
// while it is still held.
TEST_F(TrayStrip, ADragStopsHalfATileBeforeABorderAndUndoPutsItBack)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, saturation());
    addTo(tray, plainBorder());
    ASSERT_EQ(tileXs(), (std::vector<int>{18, 108, 198, 298}));

    // Held at the far right: the border's x minus half its width.
    TrayNode* dragged = tile(0);
    const QPoint start(40, kFaceY);
    const QPoint startInTray = dragged->mapTo(&tray, start);
    QTest::mousePress(dragged, Qt::LeftButton, Qt::NoModifier, start);
    // Moves of 20 and 200 would put the tile at 38 and 218, within its limit; 600 would put it at
    // 618, so the last move has to be held back.
    for (int dx : {20, 200, 600}) {
        const QPoint at = dragged->mapFrom(&tray, startInTray + QPoint(dx, 0));
        QMouseEvent move(QEvent::MouseMove, at, dragged->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(dragged, &move);
    }
    // The limit is 298 - 46 = 252. That is past Saturation at 198, so the tile can still become
    // the last effect but cannot pass the border.
    EXPECT_EQ(dragged->x(), 298 - 46);
    // The spy is created after the moves, so it counts only what the release sends.
    QSignalSpy adjusted(&tray, &TrayWidget::trayAdjusted);
    // The press point in the tile's own coordinates, so the pointer lets go over the tile where it
    // was stopped, not 600 pixels out.
    QTest::mouseRelease(dragged, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(tileLabels(tray), "Contrast|Saturation|Exposure|Basic Border");
    EXPECT_EQ(adjusted.count(), 1);

    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Saturation|Basic Border");
}

// The stage limit also works to the left. The order stays as it was, yet the gesture was a drag
// and still leaves one undo step.
TEST_F(TrayStrip, ABorderCannotBeDraggedBeforeTheEffects)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, plainBorder());
    drag(2, -400);
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Basic Border");
    EXPECT_EQ(stack().undoCount(), 1);
}

// ---- the tiles' buttons ----

TEST_F(TrayStrip, TheCloseButtonRemovesTheTileInOneStep)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    QSignalSpy adjusted(&tray, &TrayWidget::trayAdjusted);
    QTest::mouseClick(tile(0)->closeButton(), Qt::LeftButton);
    EXPECT_EQ(tileLabels(tray), "Contrast");
    EXPECT_EQ(adjusted.count(), 1);
    EXPECT_TRUE(tray.isModified());
    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast");
}

// Undo has to restore both the mod's flag and the button that shows it. Mod and tile are looked up
// again afterwards, so the test does not depend on either surviving the undo as the same object.
TEST_F(TrayStrip, TheDisableButtonIsOneStepThatBringsTheFlagBack)
{
    addTo(tray, exposure());
    QSignalSpy adjusted(&tray, &TrayWidget::trayAdjusted);
    QTest::mouseClick(tile(0)->disableButton(), Qt::LeftButton);
    EXPECT_FALSE(tray.trayModAt(0)->enabled);
    EXPECT_EQ(adjusted.count(), 1);
    stack().undo();
    EXPECT_TRUE(tray.trayModAt(0)->enabled);
    EXPECT_FALSE(tile(0)->disableButton()->isChecked());
}

TEST_F(TrayStrip, DoubleClickEntersANestedTileAndTheExitButtonLeavesIt)
{
    addTo(tray, exposure());
    addTo(tray, group("Looks", {contrast(), saturation()}));
    QSignalSpy adjusted(&tray, &TrayWidget::trayAdjusted);
    QTest::mouseDClick(tile(1), Qt::LeftButton, Qt::NoModifier, QPoint(40, kFaceY));
    // The double click has already swapped the tiles, so the button comes up over a child that was
    // never pressed. This release must neither select it nor send trayAdjusted a second time.
    QTest::mouseRelease(tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(40, kFaceY));
    EXPECT_TRUE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Contrast|Saturation");
    EXPECT_EQ(adjusted.count(), 1);
    QTest::mouseClick(tray.exitNestedButton(), Qt::LeftButton);
    EXPECT_FALSE(tray.isEditingNested());
    // Leaving selects the nested tile that was being edited, which is at index 1 of the outer
    // tray.
    EXPECT_EQ(selectedOf(tray), "1");
    EXPECT_EQ(adjusted.count(), 2);
}

// ---- the tile menu ----

struct MenuCase {
    const char* what;
    std::vector<int> selected;
    bool disableSecond;
    bool clipboard;
    // The texts in menu order, since the comparison is between whole lists.
    std::vector<const char*> enabled;
};

std::ostream& operator<<(std::ostream& os, const MenuCase& c)
{
    return os << c.what;
}

// Disable needs an enabled tile in the selection and Enable a disabled one, so a mixed selection
// offers both. Un-nest is offered as soon as a nested tile is among those selected, but Edit
// Nested needs it to be the only one. Paste depends on the clipboard, and Reset is available even
// with nothing selected.
const std::vector<MenuCase> kMenus = {
    {"nothing selected", {}, false, false, {"Reset"}},
    {"one enabled tile", {0}, false, false, {"Reset", "Disable", "Copy", "Delete", "Nest"}},
    {"an enabled and a disabled tile", {0, 1}, true, false,
     {"Reset", "Disable", "Enable", "Copy", "Delete", "Nest"}},
    {"one nested tile", {2}, false, false,
     {"Reset", "Disable", "Copy", "Delete", "Nest", "Un-nest", "Edit Nested"}},
    {"two with a nested one", {1, 2}, false, true,
     {"Reset", "Disable", "Copy", "Paste", "Delete", "Nest", "Un-nest"}},
};

class TrayMenu : public TrayStrip, public testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenu, ItemsFollowTheSelection)
{
    const MenuCase& c = GetParam();
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, group("Looks", {saturation()}));
    if (c.disableSecond)
        tray.setNodeEnabled(1, false);
    // Selected directly instead of by clicks, so these cases do not depend on the mouse handling
    // tested above.
    for (int index : c.selected)
        tile(index)->setSelected(true);
    if (c.clipboard)
        tileClipboard().push(new ImageModExposure());
    // No tile is passed, so the menu opens for the selection as it was set.
    tray.showTileMenu(nullptr);
    std::vector<std::string> enabled;
    for (QAction* action : tray.tileMenu()->actions())
        if (action->isEnabled())
            enabled.push_back(action->text().toStdString());
    tray.tileMenu()->hide();
    EXPECT_EQ(enabled, std::vector<std::string>(c.enabled.begin(), c.enabled.end())) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Selections, TrayMenu, testing::ValuesIn(kMenus));

TEST_F(TrayStrip, TheMenuHasItsNineItemsInTheFloatingSheet)
{
    std::vector<std::string> texts;
    for (QAction* action : tray.tileMenu()->actions())
        texts.push_back(action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Reset", "Disable", "Enable", "Copy", "Paste", "Delete", "Nest",
                                               "Un-nest", "Edit Nested"}));
    // A plain text search: the spacing of the four numbers and the semicolon have to match
    // exactly.
    EXPECT_TRUE(tray.tileMenu()->styleSheet().contains("floating_menu_bg_plain.png) 8 8 8 8;"));
}

TEST_F(TrayStrip, ARightClickOnAnUnselectedTileSelectsItAlone)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    click(0);
    // The call returns with the menu still open, so the menu must be shown without blocking; a
    // nested event loop here would stop the test.
    QTest::mousePress(tile(1), Qt::RightButton, Qt::NoModifier, QPoint(40, kFaceY));
    EXPECT_EQ(selectedOf(tray), "1");
    EXPECT_TRUE(tray.tileMenu()->isVisible());
    tray.tileMenu()->hide();
}

// Two tiles change in a single undo step, and the unselected one between them stays enabled. Redo
// has to switch the flag off again as well.
TEST_F(TrayStrip, DisableFromTheMenuIsUndoneWithItsFlag)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, saturation());
    click(0);
    click(2, Qt::ControlModifier);
    choose("Disable");
    EXPECT_FALSE(tray.trayModAt(0)->enabled);
    EXPECT_TRUE(tray.trayModAt(1)->enabled);
    EXPECT_FALSE(tray.trayModAt(2)->enabled);
    EXPECT_EQ(stack().undoCount(), 1);
    stack().undo();
    EXPECT_TRUE(tray.trayModAt(0)->enabled);
    EXPECT_TRUE(tray.trayModAt(2)->enabled);
    stack().redo();
    EXPECT_FALSE(tray.trayModAt(2)->enabled);
}

// The selection has a gap and crosses stages, so undo must put three tiles back around the one
// that stayed, in the old order.
TEST_F(TrayStrip, DeleteFromTheMenuRemovesTheSelectionInOneStep)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, saturation());
    addTo(tray, plainBorder());
    click(0);
    click(1, Qt::ControlModifier);
    click(3, Qt::ControlModifier);
    choose("Delete");
    EXPECT_EQ(tileLabels(tray), "Saturation");
    EXPECT_EQ(stack().undoCount(), 1);
    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Saturation|Basic Border");
}

TEST_F(TrayStrip, ResetGivesTheDefaultsBackAndKeepsTheTileSelected)
{
    addTo(tray, exposure());
    addTo(tray, contrast());
    // Written straight into the mod, past the undo stack. Reset must therefore store the value it
    // finds at that moment for undo to return 0.1.
    tray.trayModAt(1)->parameters[0]->asFloat()->value = 0.1f;
    click(1);
    choose("Reset");
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast");
    EXPECT_NE(tray.trayModAt(1)->parameters[0]->asFloat()->value, 0.1f);
    EXPECT_EQ(selectedOf(tray), "1");
    stack().undo();
    // An exact comparison is fine here, as the value is stored and restored without any
    // arithmetic.
    EXPECT_EQ(tray.trayModAt(1)->parameters[0]->asFloat()->value, 0.1f);
}

TEST_F(TrayStrip, CopiesPasteAsClonesIntoAnotherTrayAndReplaceItsBorder)
{
    addTo(tray, exposure());
    // This variant is labelled Custom Straight and plainBorder's is Basic Border, so the labels
    // tell whose border is in the tray.
    addTo(tray, new ImageModBorderPlain(false));
    click(0);
    click(1, Qt::ControlModifier);
    choose("Copy");
    ASSERT_EQ(tileClipboard().count, 2);

    TrayWidget other;
    other.resize(1000, 90);
    other.show();
    addTo(other, contrast());
    addTo(other, plainBorder());
    // The effect goes behind the other tray's effects, but the border takes the place of the one
    // already there. All of it is one undo step.
    other.menuAction("Paste")->trigger();
    EXPECT_EQ(tileLabels(other), "Contrast|Exposure|Custom Straight");
    EXPECT_EQ(other.undoStack()->undoCount(), 1);
    // The clipboard keeps its own copies: a second paste adds again.
    EXPECT_NE(other.trayModAt(1), tileClipboard().items[0]);
    other.menuAction("Paste")->trigger();
    EXPECT_EQ(tileLabels(other), "Contrast|Exposure|Exposure|Custom Straight");
    // One undo for each paste; the second also has to bring back the border that the first paste
    // replaced.
    other.undoStack()->undo();
    other.undoStack()->undo();
    EXPECT_EQ(tileLabels(other), "Contrast|Basic Border");
}

// ---- nesting ----

TEST_F(TrayStrip, NestWithABorderSelectedShowsCantNestTiles)
{
    addTo(tray, exposure());
    addTo(tray, plainBorder());
    click(0);
    click(1, Qt::ControlModifier);
    QString title, text;
    // Registered before the item is triggered, because the dialog holds up choose until it is
    // closed. The captured locals are filled by the time choose returns.
    whenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* dialog = qobject_cast<DialogWindow*>(modal);
        if (dialog) {
            text = dialog->ui.dialogText->text();
            EXPECT_TRUE(dialog->ui.cancelButton->isHidden());
        }
        // Closed even if it is not the expected kind of dialog; otherwise choose would not return.
        modal->close();
    });
    choose("Nest");
    EXPECT_EQ(title, "Can't Nest Tiles");
    EXPECT_EQ(text, "Could not nest selected tiles. One or more tiles must be selected, and sizing, borders, "
                    "watermarks, and other non-central tiles cannot be nested.");
    EXPECT_EQ(tileLabels(tray), "Exposure|Basic Border");
}

struct NestNameCase {
    const char* what;
    const char* typed;  // null: cancel
    const char* tiles;
};

std::ostream& operator<<(std::ostream& os, const NestNameCase& c)
{
    return os << c.what;
}

// The empty case clears the field, which starts out as Nested Tile, so its result comes from a
// fallback for empty names and not from the preset text.
const NestNameCase kNestNames[] = {
    {"an empty name nests as Nested Tile", "", "Exposure|Nested Tile|Basic Border"},
    {"a name of its own", "Moody", "Exposure|Moody|Basic Border"},
    {"cancel leaves the tiles", nullptr, "Exposure|Contrast|Saturation|Basic Border"},
};

class TrayNestNames : public TrayStrip, public testing::WithParamInterface<NestNameCase> {};

TEST_P(TrayNestNames, TheNameDialogNamesTheNestedTile)
{
    const NestNameCase& c = GetParam();
    addTo(tray, exposure());
    addTo(tray, contrast());
    addTo(tray, saturation());
    addTo(tray, plainBorder());
    click(1);
    click(2, Qt::ControlModifier);
    QString title, preset;
    int maxLength = 0;
    // The checks after choose need what the dialog held, so it is copied out here while the dialog
    // is open.
    whenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* dialog = qobject_cast<DialogWindow*>(modal);
        ASSERT_NE(dialog, nullptr);
        preset = dialog->ui.inputField->text();
        maxLength = dialog->ui.inputField->maxLength();
        if (c.typed) {
            dialog->ui.inputField->setText(c.typed);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    choose("Nest");
    EXPECT_EQ(title, "Name Nested Tile");
    EXPECT_EQ(preset, "Nested Tile");
    EXPECT_EQ(maxLength, 26);
    EXPECT_EQ(tileLabels(tray), c.tiles) << c.what;
    // After a cancel tile 1 is still the plain Contrast, so there is no compound to inspect and no
    // nesting to undo.
    if (!c.typed)
        return;
    EXPECT_EQ(selectedOf(tray), "1");
    EXPECT_EQ(tile(1)->tileKind(), TrayNode::NestedTile);
    EXPECT_EQ(labelsOf(asCompound(tray.trayModAt(1))->children), "Contrast|Saturation");
    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Saturation|Basic Border");
}

INSTANTIATE_TEST_SUITE_P(Names, TrayNestNames, testing::ValuesIn(kNestNames));

// Calls unnestSelected directly instead of through the menu. One of the two selected tiles is
// nested, but un-nesting takes exactly one tile, so the tray stays as it was.
TEST_F(TrayStrip, UnnestWithTwoTilesSelectedShowsCantUnnestTile)
{
    addTo(tray, exposure());
    addTo(tray, group("Looks", {contrast()}));
    click(0);
    click(1, Qt::ControlModifier);
    QString title;
    whenModalShows([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    tray.unnestSelected();
    EXPECT_EQ(title, "Can't Unnest Tile");
    EXPECT_EQ(tileLabels(tray), "Exposure|Looks");
}

// The children go to their own stages: the two effects take the nested tile's place ahead of Tone
// Curve, while the border moves to the end. The selection therefore reads 1, 2, 4 and skips Tone
// Curve at 3.
TEST_F(TrayStrip, UnnestPutsTheChildrenInPlaceAndSelectsThem)
{
    addTo(tray, exposure());
    addTo(tray, group("Looks", {contrast(), plainBorder(), saturation()}));
    addTo(tray, toneCurve());
    click(1);
    choose("Un-nest");
    EXPECT_EQ(tileLabels(tray), "Exposure|Contrast|Saturation|Tone Curve|Basic Border");
    EXPECT_EQ(selectedOf(tray), "1,2,4");
    stack().undo();
    EXPECT_EQ(tileLabels(tray), "Exposure|Looks|Tone Curve");
}

TEST_F(TrayStrip, EditNestedEntersTheSelectedNestedTile)
{
    addTo(tray, group("Looks", {contrast()}));
    click(0);
    choose("Edit Nested");
    EXPECT_TRUE(tray.isEditingNested());
    EXPECT_EQ(tileLabels(tray), "Contrast");
}

// Emptying a nested tile does not leave it by itself; the frame falls back to the width of 100
// used for a tray without tiles. Only on leaving is the empty nested tile dropped from the outer
// tray.
TEST_F(TrayStrip, DeletingTheLastTileOfANestedTileLeavesItEmptyUntilTheExitButton)
{
    addTo(tray, exposure());
    addTo(tray, group("Looks", {contrast()}));
    tray.enterNested(tile(1));
    QTest::mouseClick(tile(0)->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(tray.isEditingNested());
    EXPECT_EQ(tray.tiles().count, 0);
    EXPECT_EQ(tray.nestedFrame()->geometry(), QRect(0, -3, 100, 77));
    QTest::mouseClick(tray.exitNestedButton(), Qt::LeftButton);
    EXPECT_EQ(tileLabels(tray), "Exposure");
}

// ---- a long tray ----

TEST_F(TrayStrip, ThirtyTilesShowTheScrollBarAndDeletingMostCentresThemAgain)
{
    for (int i = 0; i < 30; ++i)
        addTo(tray, exposure());
    // The first tile's x, 29 steps of 90, the last tile's width and the right margin: 2740 in all.
    const int contentWidth = 18 + 29 * 90 + 92 + 20;
    EXPECT_EQ(tray.contentWidget()->width(), contentWidth);
    EXPECT_EQ(tray.contentWidget()->x(), 0);
    qtCustomScrollBar* bar = tray.scrollBar();
    EXPECT_TRUE(bar->isVisibleTo(&tray));
    EXPECT_TRUE(bar->isHorizontal());
    EXPECT_EQ(bar->geometry(), QRect(4, 4 + 77 - 4, 992, 12));
    // The furthest the content can move: 2740 - 1000 = 1740. Whole numbers of this size are exact
    // in a float, so EXPECT_EQ is enough.
    EXPECT_EQ(bar->maximum(), float(contentWidth - 1000));
    // The page is the visible share of the content applied to the scroll range: 1000 / 2740 of
    // 1740, about 635.
    EXPECT_FLOAT_EQ(bar->page(), 1000.0f / float(contentWidth) * float(contentWidth - 1000));

    // Scrolled away from the start first, so the deletion below also shows that an old offset is
    // given up once everything fits.
    bar->setPosition(300, true);
    EXPECT_EQ(tray.contentWidget()->x(), -300);

    GrowArray<int> most;
    for (int i = 0; i < 27; ++i)
        most.push(i);
    // Three tiles remain, so the content is 18 + 180 + 92 + 20 = 310 wide and sits centred at x
    // 345.
    tray.deleteNodes(most);
    EXPECT_EQ(tray.contentWidget()->width(), 18 + 2 * 90 + 92 + 20);
    EXPECT_EQ(tray.contentWidget()->x(), (1000 - 310) / 2);
    EXPECT_FALSE(bar->isVisibleTo(&tray));
}

// Six tiles need 18 + 450 + 92 + 20 = 580 pixels, which fit in 1000 but not in 300, so the resize
// alone must bring up the scroll bar.
TEST_F(TrayStrip, ANarrowerTrayScrollsWhatItCannotShow)
{
    for (int i = 0; i < 6; ++i)
        addTo(tray, exposure());
    tray.resize(300, 90);
    EXPECT_TRUE(tray.scrollBar()->isVisibleTo(&tray));
    // Far past the end on purpose: the position must be held at 580 - 300 = 280, which puts the
    // content at -280.
    tray.scrollBar()->setPosition(10000, true);
    EXPECT_EQ(tray.contentWidget()->x(), -(tray.contentWidget()->width() - 300));
    tray.resize(1000, 90);
    EXPECT_FALSE(tray.scrollBar()->isVisibleTo(&tray));
    // The content is centred again, at (1000 - 580) / 2 = 210, instead of keeping its negative
    // offset.
    EXPECT_GT(tray.contentWidget()->x(), 0);
}

}  // namespace
