// The model side of the tray: adding under the role-tag rule, stage order, the list
// handed to rendering, removing, nested editing, bypass and the modified mark.
// The strip and its gestures are in TrayWidgetTiles.cpp and TrayWidgetLayout.cpp.

#include "desktop_only/TrayWidget.h"

#include <algorithm>

#include <QLabel>
#include <QMenu>

#include "desktop_only/TrayNode.h"
#include "desktop_only/UndoCommandAdjustFilter.h"
#include "desktop_only/UndoCommandFilterSequence.h"
#include "desktop_only/UndoStack.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "mods/ImageModCompound.h"

namespace {

// The first mod of the list (depth first) carrying one of the tags, trying the tags in
// their order.
ImageMod* firstHolder(const GrowArray<ImageMod*>& list, const GrowArray<int32_t>& tags)
{
    // Tag order outranks list position: a holder of the first tag at the end of the list is found
    // before a holder of the second tag at the front.
    for (int32_t t = 0; t < tags.count; ++t)
        if (ImageMod* found = findModByTag(list, tags.items[t]))
            return found;
    return nullptr;
}

// Compares addresses only and never reads through mod, so it can be asked about a mod that may
// already be deleted. A compound does not count as containing itself.
bool containsMod(const ImageModCompound* compound, const ImageMod* mod)
{
    for (int32_t i = 0; i < compound->children.count; ++i) {
        const ImageMod* child = compound->children.items[i];
        if (child == mod)
            return true;
        if (const ImageModCompound* nested = asCompound(child))
            if (containsMod(nested, mod))
                return true;
    }
    return false;
}

void deleteChildren(ImageModCompound* compound, bool keepPinned)
{
    GrowArray<ImageMod*> kept;
    for (int32_t i = 0; i < compound->children.count; ++i) {
        ImageMod* child = compound->children.items[i];
        // Only direct children are asked for their pin, so a pinned mod inside an unpinned nested
        // tile goes with that tile.
        if (keepPinned && child->pinned)
            kept.push(child);
        else
            delete child;
    }
    compound->children = kept;
}

} // namespace

GrowArray<ImageMod*>& tileClipboard()
{
    // Never destroyed: the clones must outlive every tray, and an exit-time destructor
    // could run after resources that some mods release.
    static auto* clipboard = new GrowArray<ImageMod*>();
    return *clipboard;
}

void clearTileClipboard()
{
    GrowArray<ImageMod*>& clipboard = tileClipboard();
    for (int32_t i = 0; i < clipboard.count; ++i)
        delete clipboard.items[i];
    // Without the reset, the next call would delete the same clones again.
    clipboard.count = 0;
}

TrayWidget::TrayWidget(QWidget* parent)
    : QWidget(parent),
      tray(new ImageModCompound(GrowString("Compound Filter"))),
      tool(new ImageModCompound(GrowString("Compound Filter"))),
      undo(new UndoStack())
{
    // From here on edited points to a live compound; the methods below use it without a null
    // check, so it has to be moved away before its compound is deleted.
    edited = tray;
    buildStrip();
    buildTileMenu();
    rebuildTiles();
}

TrayWidget::~TrayWidget()
{
    // The menu's parent is the tray's parent, so it would not go with this widget. If that parent
    // has deleted it already, the QPointer is null and the delete does nothing.
    delete menu;
    delete undo;
    edited = tray;
    // The tile widgets are children and go later, in the QWidget destructor, after their mods.
    // That works because the tray's tiles do not own their mods and so do not touch them when
    // destroyed.
    nodes.count = 0;
    pressedTile = nullptr;
    delete tray;
    delete tool;
    delete fileProfile;
}

// ---- adding ----

int TrayWidget::addMod(ImageModCompound* target, const ImageMod* mod, bool replacePinned, bool randomize)
{
    if (!target || !mod)
        return -1;
    // Cloned before anything is deleted: the mod handed in may be one of the holders.
    ImageMod* copy = mod->clone();
    if (!copy)
        return -1;
    bool removed = false;
    // A mod without role tags skips all of this, so several of the same sort can stand side by
    // side.
    if (copy->roleTags.count > 0) {
        const GrowArray<int32_t>& tags = copy->roleTags;
        // Each pass searches again from the start, because deleting a nested holder can take other
        // holders with it. The loop ends when no holder is left, or at a pinned one that may not
        // be replaced.
        for (ImageMod* holder = firstHolder(tray->children, tags); holder && (replacePinned || !holder->pinned);
             holder = firstHolder(tray->children, tags)) {
            detachFromTray(holder);
            delete holder;
            removed = true;
        }
        // Tool mods have no tiles and are not entered for editing, so they need no detachFromTray.
        for (ImageMod* holder = firstHolder(tool->children, tags); holder && (replacePinned || !holder->pinned);
             holder = firstHolder(tool->children, tags)) {
            tool->removeModRecursive(holder);
            delete holder;
            removed = true;
        }
        // With replacePinned both loops run until no holder is left, so a holder found here is a
        // pinned one that blocks the new mod, and the clone is thrown away.
        ImageMod* kept = firstHolder(tray->children, tags);
        if (!kept)
            kept = firstHolder(tool->children, tags);
        if (kept) {
            delete copy;
            // A holder removed before the pinned one was met may have had a tile.
            if (removed)
                rebuildTiles();
            return target->children.indexOf(kept);
        }
    }
    target->children.push(copy);
    if (randomize)
        copy->randomizeVariation();
    sortByStage(target);
    if (edited != target)
        sortByStage(edited);
    rebuildTiles();
    // Looked up after sorting, since the clone may have moved. Added to a StageCrop and a
    // StageOutput mod, another StageCrop clone is pushed at index 2 and ends at 1.
    return target->children.indexOf(copy);
}

int TrayWidget::addModToTray(const ImageMod* mod, bool replacePinned)
{
    return addMod(tray, mod, replacePinned, false);
}

int TrayWidget::addModToCurrent(const ImageMod* mod, bool replacePinned, bool randomize)
{
    return addMod(edited, mod, replacePinned, randomize);
}

ImageMod* TrayWidget::toolMod(const ImageMod* mod, bool replacePinned)
{
    const int index = addMod(tool, mod, replacePinned, false);
    // When a pinned holder stayed in the tray compound, addMod answers -1 and this gives null,
    // although the role is taken.
    return index >= 0 && index < tool->children.count ? tool->children.items[index] : nullptr;
}

// ---- reading ----

GrowArray<ImageMod*> TrayWidget::flattenedMods(bool honourBypass, bool includeToolMods) const
{
    GrowArray<ImageMod*> list;
    if (includeToolMods) {
        list.append(tool->children);
        if (ImageMod* profile = activeColorProfileMod())
            list.push(profile);
    }
    // Reads the top level even while a nested tile is being edited, so the render list does not
    // shrink to that tile. Disabled mods are listed too.
    for (int32_t i = 0; i < tray->children.count; ++i) {
        ImageMod* mod = tray->children.items[i];
        if (honourBypass && bypass && mod->stage() == StageEffect)
            continue;
        list.push(mod);
    }
    return sortModsByStage(list);
}

GrowArray<ImageMod*> TrayWidget::currentMods() const
{
    return edited->children;
}

GrowArray<ImageMod*> TrayWidget::toolMods() const
{
    return tool->children;
}

ImageMod* TrayWidget::trayModAt(int index) const
{
    return index >= 0 && index < tray->children.count ? tray->children.items[index] : nullptr;
}

ImageMod* TrayWidget::currentModAt(int index) const
{
    return index >= 0 && index < edited->children.count ? edited->children.items[index] : nullptr;
}

int TrayWidget::indexInCurrent(const ImageMod* mod) const
{
    for (int32_t i = 0; i < edited->children.count; ++i)
        if (edited->children.items[i] == mod)
            return i;
    return -1;
}

ImageMod* TrayWidget::findTrayModByTag(int tag) const
{
    return findModByTag(tray->children, tag);
}

ImageMod* TrayWidget::activeColorProfileMod() const
{
    ImageMod* tile = findTrayModByTag(RoleColorProfile);
    if (tile && tile->enabled)
        return tile;
    return fileProfile;
}

GrowString TrayWidget::titleText() const
{
    GrowString text = name;
    if (name.length() > 0 && modified)
        text += "*";
    return text;
}

// ---- selection ----

GrowArray<int> TrayWidget::selectedIndices() const
{
    GrowArray<int> indices;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const TrayNode* tile = nodes.items[i];
        if (!tile->isSelected())
            continue;
        // The tile keeps its selected flag, so it counts again once bypass is off.
        if (bypass && tile->mod() && tile->mod()->stage() == StageEffect)
            continue;
        indices.push(i);
    }
    return indices;
}

int TrayWidget::singleSelection() const
{
    // With an effect tile and one tile of another stage selected, bypass leaves only the second,
    // and its index is the answer.
    const GrowArray<int> indices = selectedIndices();
    return indices.count == 1 ? indices.items[0] : -1;
}

void TrayWidget::selectOnly(int index)
{
    // An index that matches no tile, such as -1, deselects everything. No selectionChanged is
    // emitted here.
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->setSelected(i == index);
}

void TrayWidget::clearSelection()
{
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->setSelected(false);
}

void TrayWidget::setNodeEnabled(int index, bool enabled)
{
    if (index < 0 || index >= nodes.count)
        return;
    nodes.items[index]->setModEnabled(enabled);
}

// ---- removing ----

void TrayWidget::clearTray(bool keepPinned)
{
    // Comes first because the nested compound being edited may be among those deleted next.
    edited = tray;
    deleteChildren(tray, keepPinned);
    sortCurrentByStage();
    rebuildTiles();
    updateBypassState();
}

void TrayWidget::clearToolMods(bool keepPinned)
{
    // No tiles are rebuilt, as tool mods have none.
    deleteChildren(tool, keepPinned);
}

void TrayWidget::clearCurrent(bool keepPinned)
{
    if (edited != tray && edited->children.count == 0) {
        ImageModCompound* empty = edited;
        // The path must be read while the empty tile is still in the tray. Dropping its last index
        // gives the parent, so {2, 0} becomes {2}. In this branch keepPinned plays no part.
        GrowArray<int> path = editPath();
        if (path.count > 0)
            path.removeAt(path.count - 1);
        enterEditPath(path);
        edited->children.removeAt(edited->children.indexOf(empty));
        tray->removeModRecursive(empty);
        delete empty;
        rebuildTiles();
        updateBypassState();
        return;
    }
    deleteChildren(edited, keepPinned);
    rebuildTiles();
    updateBypassState();
}

void TrayWidget::deleteNodes(const GrowArray<int>& indices)
{
    GrowArray<int> sorted = indices;
    std::sort(sorted.items, sorted.items + sorted.count);
    bool removed = false;
    // Goes from the highest index down, so each removal leaves the remaining indices valid. Listed
    // as 3, 1, 3 they sort to 1, 3, 3: child 3 is deleted once, its repeat is skipped, then child
    // 1 goes. Pins are not considered.
    for (int32_t i = sorted.count - 1; i >= 0; --i) {
        const int index = sorted.items[i];
        // Each index names one tile, however often it is listed.
        if (i + 1 < sorted.count && sorted.items[i + 1] == index)
            continue;
        if (index < 0 || index >= edited->children.count)
            continue;
        ImageMod* mod = edited->children.items[index];
        edited->children.removeAt(index);
        delete mod;
        removed = true;
    }
    if (removed) {
        rebuildTiles();
        updateBypassState();
    }
}

void TrayWidget::removeAndDeleteMod(ImageMod* mod)
{
    if (!mod)
        return;
    const bool inTool = tool->removeModRecursive(mod);
    // This check must come before detachFromTray, which looks into the mod and so needs it to be
    // alive.
    const bool inTray = containsMod(tray, mod);
    if (inTray) {
        detachFromTray(mod);
        // The tiles are rebuilt while the mod still exists, so no tile is left pointing to a
        // deleted one.
        rebuildTiles();
    }
    // A mod found in neither was deleted already (by an undo that cleared the tools).
    if (inTool || inTray)
        delete mod;
}

void TrayWidget::detachFromTray(ImageMod* mod)
{
    if (edited != tray) {
        const ImageModCompound* doomed = asCompound(mod);
        // Editing falls back to the top level, not to the nearest surviving parent. The tiles are
        // left as they are, so callers rebuild them.
        if (doomed == edited || (doomed && containsMod(doomed, edited)))
            edited = tray;
    }
    tray->removeModRecursive(mod);
}

// ---- stage order ----

void TrayWidget::sortCurrentByStage()
{
    sortByStage(edited);
}

void TrayWidget::sortByStage(ImageModCompound* compound)
{
    if (!compound)
        return;
    // One pass per stage, each in list order, keeps the user's order within a stage: StageOutput
    // X, StageCrop Y, StageOutput Z becomes Y, X, Z. Every mod lands in exactly one pass, so none
    // is lost or doubled.
    GrowArray<ImageMod*> sorted;
    for (int32_t stage = StageCrop; stage <= StageOutput; ++stage)
        for (int32_t i = 0; i < compound->children.count; ++i)
            if (compound->children.items[i]->stage() == stage)
                sorted.push(compound->children.items[i]);
    // A mod of any other stage is kept, after the others, rather than lost.
    for (int32_t i = 0; i < compound->children.count; ++i) {
        const int32_t stage = compound->children.items[i]->stage();
        if (stage < StageCrop || stage > StageOutput)
            sorted.push(compound->children.items[i]);
    }
    compound->children = sorted;
}

// ---- nested editing ----

bool TrayWidget::isEditingNested() const
{
    return edited != tray;
}

void TrayWidget::enterNested(TrayNode* tile)
{
    // The pointer is looked up among the current tiles before it is used, so a tile that has since
    // been replaced is ignored.
    if (!holdsTile(tile))
        return;
    ImageModCompound* nested = asCompound(tile->mod());
    if (!nested)
        return;
    // Done while nodes still shows the level being left, so its mods lose their selected flags as
    // well.
    clearSelection();
    edited = nested;
    // A nested tile read from a file may hold its mods in any order.
    sortCurrentByStage();
    rebuildTiles();
    emit trayAdjusted();
}

void TrayWidget::exitComboButtonPressed()
{
    if (edited == tray)
        return;
    // The compound and whether it has children are noted now, because enterEditPath changes
    // edited.
    ImageModCompound* nested = edited;
    GrowArray<int> path = editPath();
    const bool hasChildren = nested->children.count > 0;
    if (path.count == 0) {
        // The nested tile is no longer in the tray: there is nothing to return to.
        edited = tray;
        rebuildTiles();
        emit trayAdjusted();
        return;
    }
    // For path {2, 0}, last is 0, the child's place in its parent, and {2} is the path entered.
    const int last = path.items[path.count - 1];
    path.removeAt(path.count - 1);
    enterEditPath(path);
    if (hasChildren) {
        selectOnly(last);
    } else {
        // An empty nested tile is dropped on leaving. By now edited is its parent, and
        // enterEditPath has already built a tile for it, hence the second rebuild.
        edited->children.removeAt(edited->children.indexOf(nested));
        delete nested;
        rebuildTiles();
        updateBypassState();
    }
    emit trayAdjusted();
}

GrowArray<int> TrayWidget::findCompoundPath(const ImageModCompound* root, const ImageModCompound* target)
{
    GrowArray<int> path;
    if (!root || !target)
        return path;
    // Direct children are tried before any nested compound is searched. An empty path means not
    // found, and also results when target is root itself.
    for (int32_t i = 0; i < root->children.count; ++i)
        if (root->children.items[i] == target) {
            path.push(i);
            return path;
        }
    for (int32_t i = 0; i < root->children.count; ++i) {
        const ImageModCompound* nested = asCompound(root->children.items[i]);
        if (!nested)
            continue;
        GrowArray<int> inner = findCompoundPath(nested, target);
        if (inner.count > 0) {
            // The outer index goes in front: a target that is child 0 of the compound at 2 gives
            // {2, 0}.
            path.push(i);
            path.append(inner);
            return path;
        }
    }
    return path;
}

GrowArray<int> TrayWidget::editPath() const
{
    // Empty at the top level, but also when edited can no longer be found under the tray; compare
    // edited with tray to tell the two apart.
    return edited == tray ? GrowArray<int>() : findCompoundPath(tray, edited);
}

bool TrayWidget::enterEditPath(const GrowArray<int>& path)
{
    edited = tray;
    bool walked = true;
    for (int32_t i = 0; i < path.count; ++i) {
        const int index = path.items[i];
        // A bad index or a mod that is not a compound ends the walk. For {1, 4}, when child 4 is a
        // plain mod, the compound at 1 stays the one edited and the answer is false.
        ImageModCompound* next =
            index >= 0 && index < edited->children.count ? asCompound(edited->children.items[index]) : nullptr;
        if (!next) {
            walked = false;
            break;
        }
        edited = next;
    }
    // Sorting waits until the walk is over, since the path's indices refer to the order the
    // children had before.
    sortCurrentByStage();
    // Also after a walk that stopped short, so the tiles show the compound now edited.
    rebuildTiles();
    return walked;
}

// ---- state ----

void TrayWidget::setBypass(bool on)
{
    bypass = on;
    // May switch bypass straight off again when there is no effect to bypass, so the overlay
    // follows the member and not the argument.
    updateBypassState();
    overlay->setVisible(bypass);
    if (bypass)
        overlay->raise();
}

void TrayWidget::updateBypassState()
{
    bool effects = false;
    // Looks at direct children only; a nested tile counts by its own stage.
    for (int32_t i = 0; i < edited->children.count && !effects; ++i)
        effects = edited->children.items[i]->stage() == StageEffect;
    if (!effects)
        bypass = false;
    if (!bypass)
        overlay->hide();
}

void TrayWidget::setFileColorProfile(ImageModColorProfile* profile)
{
    // Setting the same profile again must not delete it, or the member would point to freed
    // memory. Null is accepted and just drops the old profile.
    if (profile == fileProfile)
        return;
    delete fileProfile;
    fileProfile = profile;
}

void TrayWidget::setTrayName(const GrowString& text)
{
    name = text;
    modified = false;
}

void TrayWidget::modAdjusted(ImageMod*)
{
    modified = true;
}

void TrayWidget::pushAdjustUndo()
{
    if (!undo)
        return;
    modified = true;
    // The step is created from the tray as it stands, so this has to run before the value changes.
    undo->push(new UndoCommandAdjustFilter(this));
}

void TrayWidget::nodeEnabledWillChange()
{
    if (!undo)
        return;
    modified = true;
    undo->push(new UndoCommandFilterSequence(this));
}

void TrayWidget::pushSnapshotIfChanged(UndoCommandFilterSequence* snapshot)
{
    if (!snapshot)
        return;
    // The snapshot is used up on every path, either deleted or handed to the undo stack, so the
    // caller must not touch it afterwards.
    if (!undo || snapshot->matchesTray()) {
        delete snapshot;
        return;
    }
    modified = true;
    undo->push(snapshot);
}

void TrayWidget::nodeEnabledChanged()
{
    emit trayAdjusted();
}

// ---- helpers ----

bool TrayWidget::holdsTile(const TrayNode* tile) const
{
    return tile && tileIndex(tile) >= 0;
}

int TrayWidget::tileIndex(const TrayNode* tile) const
{
    // Compares addresses without looking into the tile, which lets holdsTile test a pointer that
    // may be stale.
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i] == tile)
            return i;
    return -1;
}

QWidget* TrayWidget::dialogParent() const
{
    // The cast is needed because a dialog takes a non-const parent while this method is const.
    return parentWidget() ? parentWidget() : const_cast<TrayWidget*>(this);
}
