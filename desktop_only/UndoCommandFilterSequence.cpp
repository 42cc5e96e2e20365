/*
 * Holds copies of a tray's tiles and tool mods and exchanges them with the current ones, so undo
 * and redo are the same operation. For the tiles and then for the tools, undo first snapshots what
 * is live, clears it, adds each stored snapshot again and copies the snapshot's state onto the mod
 * that was added for it. The fresh snapshots then replace the used ones, ready for the opposite
 * step.
 */
#include "desktop_only/UndoCommandFilterSequence.h"

#include "desktop_only/TrayWidget.h"
#include "mods/ImageModCompound.h"

namespace {

// The caller owns the copies. A mod whose clone is null is left out, so the list can be shorter
// than the one it was made from.
GrowArray<ImageMod*> snapshotsOf(const GrowArray<ImageMod*>& mods)
{
    GrowArray<ImageMod*> list;
    for (int32_t i = 0; i < mods.count; ++i)
        if (ImageMod* copy = undoSnapshotOf(*mods.items[i]))
            list.push(copy);
    return list;
}

void deleteAll(GrowArray<ImageMod*>& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        delete list.items[i];
    list.count = 0;
}

// Compares addresses, not contents: the question is whether this very object was there before.
bool listed(const GrowArray<ImageMod*>& list, const ImageMod* mod)
{
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] == mod)
            return true;
    return false;
}

// Copies the snapshot onto the mod that was added for it and gives it back its data.
void restoreInto(ImageMod* added, const ImageMod& snapshot)
{
    // The reload has to come second: the snapshot gave up its resources when it was made, so the
    // copied state arrives without them.
    added->copyFrom(snapshot);
    added->reloadResources();
}

// Compares position by position, so unlike mods that merely changed places count as a difference.
bool sameMods(const GrowArray<ImageMod*>& snapshots, const GrowArray<ImageMod*>& live)
{
    if (snapshots.count != live.count)
        return false;
    for (int32_t i = 0; i < live.count; ++i) {
        const ImageMod* a = snapshots.items[i];
        const ImageMod* b = live.items[i];
        if (a->label() != b->label() || !a->equals(*b))
            return false;
    }
    return true;
}

} // namespace

ImageMod* undoSnapshotOf(const ImageMod& mod)
{
    ImageMod* copy = mod.clone();
    if (copy)
        copy->releaseResources();
    return copy;
}

UndoCommandFilterSequence::UndoCommandFilterSequence(TrayWidget* tray) : tray(tray)
{
    // Without a tray both lists stay empty, matchesTray answers true and undo succeeds without
    // doing anything.
    if (!tray)
        return;
    traySnapshots = snapshotsOf(tray->flattenedMods(false, false));
    toolSnapshots = snapshotsOf(tray->toolMods());
}

UndoCommandFilterSequence::~UndoCommandFilterSequence()
{
    deleteAll(traySnapshots);
    deleteAll(toolSnapshots);
}

bool UndoCommandFilterSequence::matchesTray() const
{
    // Must ask for the mods with the same arguments as the constructor, or an unchanged tray could
    // seem different.
    return !tray || (sameMods(traySnapshots, tray->flattenedMods(false, false)) &&
                     sameMods(toolSnapshots, tray->toolMods()));
}

bool UndoCommandFilterSequence::undo()
{
    if (!tray)
        return true;

    // Taken before the clear, while the mods to be kept for the opposite step still exist.
    GrowArray<ImageMod*> replacedTray = snapshotsOf(tray->flattenedMods(false, false));
    tray->clearTray(false);
    for (int32_t i = 0; i < traySnapshots.count; ++i) {
        ImageMod* snapshot = traySnapshots.items[i];
        // Noted afresh before each add, so that the test below can tell a newly added mod from one
        // that was already there.
        const GrowArray<ImageMod*> before = tray->trayCompound()->children;
        const int index = tray->addModToTray(snapshot, false);
        ImageMod* added = tray->trayModAt(index);
        // A pinned holder of the same role (in the tools, say) refused it: the tray stays
        // as it is rather than taking the snapshot onto another mod.
        if (added && !listed(before, added))
            restoreInto(added, *snapshot);
        // From here until the assignment after the loop, traySnapshots still holds pointers to
        // deleted snapshots, so nothing may read them in between.
        delete snapshot;
    }
    traySnapshots = replacedTray;

    GrowArray<ImageMod*> replacedTools = snapshotsOf(tray->toolMods());
    tray->clearToolMods(false);
    for (int32_t i = 0; i < toolSnapshots.count; ++i) {
        ImageMod* snapshot = toolSnapshots.items[i];
        const GrowArray<ImageMod*> before = tray->toolCompound()->children;
        ImageMod* added = tray->toolMod(snapshot, false);
        if (added && !listed(before, added))
            restoreInto(added, *snapshot);
        delete snapshot;
    }
    // The list takes over the new snapshots; the old ones were deleted one by one in the loop.
    toolSnapshots = replacedTools;
    return true;
}
