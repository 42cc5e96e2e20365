/*
 * Keeps what a brush stroke replaced on a painted mask. The constructor copies the whole mask
 * under its painting lock, record compares that copy with the mask and keeps the differing box,
 * and undo exchanges the box with the mask, so redo is the same call.
 */
#include "desktop_only/UndoCommandPaintControl.h"

#include <mutex>

#include "mods/ImageModImageSelector.h"
#include "mods/PaintedMaskBrush.h"

UndoCommandPaintControl::UndoCommandPaintControl(std::shared_ptr<PaintedMaskStore> mask)
    : mask(std::move(mask)), stored(0, 0, IntImage::Grey, IntImage::Depth16)
{
    if (!this->mask)
        return;
    std::unique_lock<std::mutex> hold = this->mask->lockForPainting();
    before.reset(new IntImage(this->mask->painted()));
}

UndoCommandPaintControl::~UndoCommandPaintControl() = default;

bool UndoCommandPaintControl::record()
{
    if (!mask || !before)
        return false;
    // Moving the copy into a local frees it on every way out. It also makes a second record answer
    // false.
    std::unique_ptr<IntImage> copy = std::move(before);
    std::unique_lock<std::mutex> hold = mask->lockForPainting();
    const IntImage& live = mask->painted();
    if (live.width != copy->width || live.height != copy->height)
        return false;
    PixelRect box;
    // When nothing differs, stored keeps its 0 x 0 size and the step still counts as recorded.
    if (differingBox(*copy, live, box)) {
        left = box.x;
        top = box.y;
        stored.reallocate(box.width, box.height, IntImage::Grey, IntImage::Depth16);
        copy->copyRegionTo(stored, box.x, box.y);
    }
    return true;
}

bool UndoCommandPaintControl::undo()
{
    if (mask)
        exchangeMaskBox(*mask, stored, left, top);
    return true;
}
