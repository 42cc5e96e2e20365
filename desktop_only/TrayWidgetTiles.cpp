// The tray's gestures on its tiles: selection, dragging to reorder within the stage
// limits, the tiles' buttons, the tile menu with the shared tile clipboard, and nesting.

#include "desktop_only/TrayWidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "desktop_only/DialogWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/TrayNode.h"
#include "mods/ImageModCompound.h"

namespace {

// The texts double as command names: menuAction finds an action by its text and menuItemChosen
// branches on it, so a changed label has to be changed in showTileMenu and menuItemChosen too.
constexpr const char* kMenuItems[] = {"Reset", "Disable", "Enable", "Copy", "Paste",
                                      "Delete", "Nest", "Un-nest", "Edit Nested"};

// More horizontal travel than this since the press makes a press a drag.
constexpr float kDragThreshold = 8.0f;

int stageOf(const TrayNode* tile)
{
    return tile->mod() ? tile->mod()->stage() : StageEffect;
}

// A message with only "OK", sized to its text and centred on the primary screen.
void showMessage(QWidget* parent, const char* title, const char* message)
{
    DialogWindow dialog(title, message, "OK", QString(), parent);
    dialog.adjustSize();
    centerOnPrimaryScreen(&dialog);
    dialog.exec();
}

} // namespace

void TrayWidget::buildTileMenu()
{
    menu = new QMenu(dialogParent());
    for (const char* text : kMenuItems)
        menu->addAction(QString::fromUtf8(text));
    applyStyleSheet(menu, floatingMenuStyleSheet());
    connect(menu, &QMenu::triggered, this, &TrayWidget::menuItemChosen);
}

QAction* TrayWidget::menuAction(const char* text) const
{
    for (QAction* action : menu->actions())
        if (action->text() == QString::fromUtf8(text))
            return action;
    return nullptr;
}

// rebuildTiles calls this once for each tile it creates; a second call for the same tile would
// make the slots run twice per signal.
void TrayWidget::connectTile(TrayNode* tile)
{
    connect(tile, &TrayNode::nodeCloseRequested, this, &TrayWidget::nodeWantsClosing);
    connect(tile, &TrayNode::nodeEnabledWillChange, this, &TrayWidget::nodeEnabledWillChange);
    connect(tile, &TrayNode::nodeEnabledChanged, this, &TrayWidget::nodeEnabledChanged);
    connect(tile, &TrayNode::nodePressed, this, &TrayWidget::nodeWasPressed);
    connect(tile, &TrayNode::nodeDoubleClicked, this, &TrayWidget::nodeWasDoubleClicked);
    connect(tile, &TrayNode::nodeRightClicked, this, &TrayWidget::nodeWasRightClicked);
    connect(tile, &TrayNode::nodeReleased, this, &TrayWidget::nodeWasReleased);
}

// ---- selection and dragging ----

void TrayWidget::nodeWasPressed(TrayNode* tile)
{
    if (!holdsTile(tile))
        return;
    // Read before clearSelection wipes it; nodeWasReleased uses it to deselect a tile that was
    // already selected, unless the press became a drag.
    const bool wasSelected = tile->isSelected();
    // pressedTile stays null for Ctrl and Shift presses, so mouseMoveEvent cannot start a drag
    // from them.
    pressedTile = nullptr;
    dragStarted = false;
    // Only a plain click on a selected tile deselects it on release; a Shift click on
    // one leaves the selection as it is, and a Ctrl click has toggled it already.
    pressedWasSelected = false;
    const Qt::KeyboardModifiers modifiers = tile->pressModifiers();
    if (modifiers & Qt::ControlModifier) {
        tile->setSelected(!wasSelected);
        emit selectionChanged();
        return;
    }
    // Shift fills the selection from its leftmost to its rightmost tile, the pressed one included:
    // with tile 1 selected, a Shift press on tile 4 selects 1 to 4.
    if (modifiers & Qt::ShiftModifier) {
        if (wasSelected)
            return;
        tile->setSelected(true);
        int first = -1, last = -1;
        for (int32_t i = 0; i < nodes.count; ++i)
            if (nodes.items[i]->isSelected()) {
                if (first < 0)
                    first = i;
                last = i;
            }
        for (int i = first; i >= 0 && i <= last; ++i)
            nodes.items[i]->setSelected(true);
        emit selectionChanged();
        return;
    }
    pressedWasSelected = wasSelected;
    clearSelection();
    tile->setSelected(true);
    pressedTile = tile;
    const int cursorX = tile->mapTo(this, tile->pressPoint()).x();
    // The cursor is in tray coordinates and the tile in those of content, so the offset also takes
    // up the scroll shift. With content at x -50 and a tile at 200 pressed 10 pixels in, cursorX
    // is 160 and the offset 40; a cursor at 180 later puts the tile at 220.
    grabOffset = float(tile->x() - cursorX);
    emit selectionChanged();
}

void TrayWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedTile || !holdsTile(pressedTile))
        return;
    TrayNode* tile = pressedTile;
    const float cursorX = float(event->pos().x());
    if (!dragStarted) {
        // Until the drag starts the tile has not moved, so its x less the offset gives back the
        // cursor at the press. For a press at 160, a cursor at 168 is still a click and one at 169
        // starts the drag.
        if (std::fabs(cursorX - (float(tile->x()) - grabOffset)) <= kDragThreshold)
            return;
        dragStarted = true;
    }
    // A tile cannot pass the middle of a tile of another stage.
    const int stage = stageOf(tile);
    // Both limits hold for the dragged tile's left edge. A tile of a lower stage at 18 and 100
    // wide raises lower to 68, and one of a higher stage at 400, as wide, cuts upper to 350, so a
    // sort by x on release keeps the stages in order.
    int lower = 0;
    int upper = content->width() - tile->width();
    for (int32_t i = 0; i < nodes.count; ++i) {
        const TrayNode* other = nodes.items[i];
        const int otherStage = stageOf(other);
        if (otherStage < stage && other->x() > lower)
            lower = other->x() + other->width() / 2;
        if (otherStage > stage && other->x() < upper)
            upper = other->x() - other->width() / 2;
    }
    const float wanted = cursorX + grabOffset;
    const float placed = wanted >= float(lower) ? std::min(float(upper), wanted) : float(lower);
    tile->raise();
    // Only the widget moves here; edited->children keeps its order until nodeWasReleased.
    tile->move(int(placed), tile->y());
}

void TrayWidget::nodeWasReleased(TrayNode* tile)
{
    if (!holdsTile(tile)) {
        // A tile replaced while it was pressed (a double click into a nested tile).
        pressedTile = nullptr;
        dragStarted = false;
        pressedWasSelected = false;
        return;
    }
    if (dragStarted) {
        // Has to come before the new order is written, so that the undo step holds the old one.
        nodeEnabledWillChange();
        dragStarted = false;
        struct Placed {
            TrayNode* tile;
            int x;
            int order;
        };
        std::vector<Placed> placed;
        for (int32_t i = 0; i < nodes.count; ++i)
            placed.push_back({nodes.items[i], nodes.items[i]->x(), i});
        // Left to right; of two at the same x, the one that came later goes first.
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            // Without the second test a drop exactly on a neighbour's x would have no defined
            // order, as std::sort is not stable; with it such a drop counts as having passed the
            // neighbour.
            return a.x != b.x ? a.x < b.x : a.order > b.order;
        });
        GrowArray<ImageMod*> reordered;
        for (const Placed& p : placed)
            if (p.tile->mod())
                reordered.push(p.tile->mod());
        // The same mods, so nothing is lost if a tile and its compound ever disagree.
        if (reordered.count == edited->children.count)
            edited->children = reordered;
        sortCurrentByStage();
        rebuildTiles();
        emit trayAdjusted();
        pressedWasSelected = false;
    }
    if (holdsTile(tile) && tile->isSelected() && pressedWasSelected) {
        tile->setSelected(false);
        emit selectionChanged();
    }
    // mouseMoveEvent raised the dragged tile above the others; this restores the overlap that
    // placeTiles set, leftmost on top.
    for (int32_t i = nodes.count - 1; i >= 0; --i)
        nodes.items[i]->raise();
    encloser->lower();
    pressedTile = nullptr;
    pressedWasSelected = false;
}

void TrayWidget::nodeWasDoubleClicked(TrayNode* tile)
{
    enterNested(tile);
}

void TrayWidget::nodeWasRightClicked(TrayNode* tile)
{
    showTileMenu(tile);
}

void TrayWidget::mousePressEvent(QMouseEvent* event)
{
    // A right press beside the tiles opens the menu for the selection as it stands; another button
    // clears the selection and ends the bypass.
    if (event->button() == Qt::RightButton) {
        showTileMenu(nullptr);
        return;
    }
    bool anySelected = false;
    for (int32_t i = 0; i < nodes.count && !anySelected; ++i)
        anySelected = nodes.items[i]->isSelected();
    clearSelection();
    if (bypass) {
        setBypass(false);
        emit trayAdjusted();
    }
    if (anySelected)
        emit selectionChanged();
}

void TrayWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's default would handle the double click as another press and run mousePressEvent
    // again.
    event->accept();
}

void TrayWidget::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps the wheel from reaching the parent widget; the tray itself does
    // not scroll by it.
    event->accept();
}

// ---- the tiles' buttons ----

void TrayWidget::nodeWantsClosing(TrayNode* tile)
{
    if (!holdsTile(tile))
        return;
    nodeEnabledWillChange();
    ImageMod* mod = tile->mod();
    // The mod is deleted only after edited has let go of it, and rebuildTiles follows at once so
    // that no tile goes on showing a deleted mod.
    if (mod && edited->removeModRecursive(mod))
        delete mod;
    rebuildTiles();
    updateBypassState();
    emit trayAdjusted();
}

// ---- the tile menu ----

void TrayWidget::showTileMenu(TrayNode* tile)
{
    // A right click on a selected tile keeps the whole selection, so the menu acts on all of it;
    // on an unselected tile it selects just that one.
    if (tile && holdsTile(tile) && !tile->isSelected()) {
        clearSelection();
        tile->setSelected(true);
        emit selectionChanged();
    }
    const GrowArray<int> selection = selectedIndices();
    bool someDisabled = false, someEnabled = false, someNested = false;
    for (int32_t i = 0; i < selection.count; ++i) {
        const TrayNode* chosen = nodes.items[selection.items[i]];
        const ImageMod* mod = chosen->mod();
        someDisabled = someDisabled || (mod && !mod->enabled);
        someEnabled = someEnabled || (mod && mod->enabled);
        someNested = someNested || chosen->tileKind() == TrayNode::NestedTile;
    }
    const bool any = selection.count > 0;
    menuAction("Enable")->setEnabled(someDisabled);
    menuAction("Disable")->setEnabled(someEnabled);
    // One nested tile anywhere in the selection is enough here; unnestSelected asks for exactly
    // one selected tile and otherwise shows a message.
    menuAction("Un-nest")->setEnabled(someNested);
    menuAction("Reset")->setEnabled(true);
    menuAction("Copy")->setEnabled(any);
    menuAction("Delete")->setEnabled(any);
    menuAction("Nest")->setEnabled(any);
    menuAction("Paste")->setEnabled(tileClipboard().count > 0);
    menuAction("Edit Nested")->setEnabled(selection.count == 1 &&
                                          nodes.items[selection.items[0]]->tileKind() == TrayNode::NestedTile);
    // popup returns at once, and the choice arrives later in menuItemChosen, which therefore reads
    // the selection anew.
    menu->popup(QCursor::pos() - QPoint(10, 10));
}

void TrayWidget::menuItemChosen(QAction* action)
{
    if (!action)
        return;
    const QString text = action->text();
    const bool disabling = text == "Disable";
    const bool enabling = text == "Enable";
    if (disabling || enabling) {
        // A snapshot, not a parameter step: the step has to bring the enabled flags back.
        bool pushed = false;
        for (int32_t i = 0; i < nodes.count; ++i) {
            if (!nodes.items[i]->isSelected())
                continue;
            if (!pushed) {
                nodeEnabledWillChange();
                pushed = true;
            }
            nodes.items[i]->setModEnabled(enabling);
        }
    } else if (text == "Delete") {
        bool pushed = false;
        // After a delete i stays put, because the next tile moves into its place: with 1 and 2 of
        // four tiles selected, both are deleted at index 1. It works because rebuildTiles reuses
        // the remaining tiles with their selection.
        for (int32_t i = 0; i < nodes.count;) {
            if (!nodes.items[i]->isSelected() || i >= edited->children.count) {
                ++i;
                continue;
            }
            if (!pushed) {
                nodeEnabledWillChange();
                pushed = true;
            }
            ImageMod* mod = edited->children.items[i];
            edited->children.removeAt(i);
            delete mod;
            rebuildTiles();
            updateBypassState();
        }
    } else if (text == "Reset") {
        for (int32_t i = 0; i < nodes.count; ++i) {
            if (!nodes.items[i]->isSelected() || i >= edited->children.count)
                continue;
            nodeEnabledWillChange();
            ImageMod* old = edited->children.items[i];
            ImageMod* fresh = old->createInstance();
            if (!fresh)
                continue;
            edited->children.removeAt(i);
            delete old;
            rebuildTiles();
            updateBypassState();
            dragStarted = false;
            edited->children.insert(std::min(i, edited->children.count), fresh);
            sortCurrentByStage();
            rebuildTiles();
            // The selected state went with the old tile, so it is set again on the new one.
            if (i < nodes.count)
                nodes.items[i]->setSelected(true);
        }
    } else if (text == "Nest") {
        nodeEnabledWillChange();
        nestSelected();
    } else if (text == "Un-nest") {
        nodeEnabledWillChange();
        unnestSelected();
    } else if (text == "Edit Nested") {
        const GrowArray<int> selection = selectedIndices();
        if (selection.count > 0)
            enterNested(nodes.items[selection.items[0]]);
    } else if (text == "Copy") {
        // Clones are kept, so later edits to the tiles, or their removal, do not change what Paste
        // adds.
        clearTileClipboard();
        for (int32_t i = 0; i < nodes.count; ++i)
            if (nodes.items[i]->isSelected() && nodes.items[i]->mod())
                if (ImageMod* copy = nodes.items[i]->mod()->clone())
                    tileClipboard().push(copy);
    } else if (text == "Paste") {
        if (tileClipboard().count > 0) {
            nodeEnabledWillChange();
            // addMod adds clones, so the clipboard can be pasted again, into any tray.
            const GrowArray<ImageMod*>& clips = tileClipboard();
            for (int32_t i = 0; i < clips.count; ++i)
                addMod(edited, clips.items[i], false, false);
        }
    }
    emit trayAdjusted();
}

// ---- nesting ----

void TrayWidget::nestSelected()
{
    // Replaces the selected effects by one compound holding clones of them. The checks and the
    // name dialog come first, so a refusal or Cancel leaves the tiles as they were.
    const GrowArray<int> selection = selectedIndices();
    GrowArray<ImageMod*> chosen;
    bool nestable = selection.count > 0;
    for (int32_t i = 0; i < selection.count; ++i) {
        ImageMod* mod = currentModAt(selection.items[i]);
        if (!mod || mod->stage() != StageEffect)
            nestable = false;
        else
            chosen.push(mod);
    }
    if (!nestable) {
        showMessage(dialogParent(), "Can't Nest Tiles",
                    "Could not nest selected tiles. One or more tiles must be selected, and sizing, borders, "
                    "watermarks, and other non-central tiles cannot be nested.");
        return;
    }

    GrowString tileName("Nested Tile");
    DialogWindow dialog("Name Nested Tile", "Enter a name for the new nested tile", "Create", "Cancel",
                        dialogParent(), "Name", &tileName);
    dialog.setInputMaxLength(26);
    dialog.adjustSize();
    centerOnPrimaryScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;

    clearSelection();
    if (tileName.length() == 0)
        tileName = "Nested Tile";
    auto* nested = new ImageModCompound(tileName);
    // The clones have to be made before the next loop deletes the originals.
    for (int32_t i = 0; i < chosen.count; ++i)
        if (ImageMod* copy = chosen.items[i]->clone())
            nested->children.push(copy);
    for (int32_t i = 0; i < chosen.count; ++i) {
        if (edited->removeModRecursive(chosen.items[i]))
            delete chosen.items[i];
    }
    // Nothing selected lies before the first selected index, so it still fits after the removals:
    // with 1 and 3 of tiles 0 to 4 nested, 0, 2 and 4 remain and the new tile goes in at 1,
    // between 0 and 2.
    const int at = std::max(0, std::min(selection.items[0], edited->children.count));
    edited->children.insert(at, nested);
    sortCurrentByStage();
    rebuildTiles();
    updateBypassState();
    selectOnly(selection.items[0]);
}

void TrayWidget::unnestSelected()
{
    const GrowArray<int> selection = selectedIndices();
    ImageModCompound* nested = selection.count == 1 ? asCompound(currentModAt(selection.items[0])) : nullptr;
    if (!nested) {
        showMessage(this, "Can't Unnest Tile", "You must select one nested tile to unnest.");
        return;
    }
    const int at = selection.items[0];
    edited->children.removeAt(at);
    GrowArray<ImageMod*> moved;
    // The children are moved, not cloned, and keep their order: from a nested tile at 2, the first
    // goes to 2, the second to 3, and so on.
    for (int k = 0; nested->children.count > 0; ++k) {
        ImageMod* child = nested->children.items[0];
        nested->children.removeAt(0);
        edited->children.insert(std::min(edited->children.count, at + k), child);
        moved.push(child);
    }
    clearSelection();
    sortCurrentByStage();
    rebuildTiles();
    updateBypassState();
    // The moved children now belong to edited and the compound is empty, so deleting it cannot
    // take them along; it waits until rebuildTiles has dropped its tile.
    delete nested;
    // The tiles that came out of the nested one (stage order may have moved some of them).
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->setSelected(moved.indexOf(nodes.items[i]->mod()) >= 0);
}
