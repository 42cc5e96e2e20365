/*
 * Keeps pixels of a picture from before an edit and swaps them with the live ones, so one
 * operation serves both undo and redo: each swap leaves the replaced pixels in stored for the
 * next. The constructors copy under the viewer's media lock and note its load number, and undo
 * compares both the picture's address and that number before touching a pixel. A negative corner
 * selects the whole-picture swap; otherwise just the block is exchanged.
 */
#include "desktop_only/UndoCommandChangeImage.h"

#include <algorithm>

#include "desktop_only/UndoImageViewer.h"
#include "platform/Parallel.h"

UndoCommandChangeImage::UndoCommandChangeImage(FloatImage* image, UndoImageViewer* viewer)
    : image(image), viewer(viewer)
{
    // Read under the same lock as the copy below, so that the load number and the pixels belong to
    // the same picture.
    if (viewer) {
        viewer->lockMedia();
        generation = viewer->mediaGeneration();
    }
    stored = image ? new FloatImage(*image) : new FloatImage();
    if (viewer)
        viewer->unlockMedia();
}

UndoCommandChangeImage::UndoCommandChangeImage(FloatImage* image, UndoImageViewer* viewer, int x, int y,
                                               int width, int height)
    : image(image), viewer(viewer)
{
    // Negative corners mark the whole picture, so a block reaching past the top or left
    // edge keeps only its part inside the picture.
    this->x = std::max(0, x);
    this->y = std::max(0, y);
    // The size loses what the clamp cut off: x = -3 with width 10 gives this->x = 0 and 10 - 3 = 7
    // columns. The 64-bit arithmetic keeps a far negative corner from overflowing.
    const int64_t keptWidth = int64_t(width) - (int64_t(this->x) - x);
    const int64_t keptHeight = int64_t(height) - (int64_t(this->y) - y);
    if (viewer) {
        viewer->lockMedia();
        generation = viewer->mediaGeneration();
    }
    const int channels = image ? image->fPixelWidth : 3;
    // A block wholly above or left of the picture comes out with size 0 here, not a negative one.
    stored = new FloatImage(int(std::max<int64_t>(0, keptWidth)), int(std::max<int64_t>(0, keptHeight)), channels);
    // Parts of the block outside the picture are never copied back; keep them defined.
    stored->setAllSamples(0.0f);
    if (image)
        image->copyRegionTo(*stored, this->x, this->y);
    if (viewer)
        viewer->unlockMedia();
}

UndoCommandChangeImage::~UndoCommandChangeImage()
{
    delete stored;
}

bool UndoCommandChangeImage::undo()
{
    if (!viewer)
        return true;
    viewer->lockMedia();
    FloatImage* live = viewer->shownImage();
    // Answers true although nothing was swapped, because UndoStack deletes a step that answers
    // false.
    if (!live || live != image || viewer->mediaGeneration() != generation) {
        viewer->unlockMedia();
        return true;
    }
    if (x < 0 || y < 0)
        swapWholeImage(*live);
    else
        swapRegion(*live);
    viewer->unlockMedia();
    viewer->shownImageChanged();
    return true;
}

void UndoCommandChangeImage::swapWholeImage(FloatImage& live)
{
    // The live pixels are copied before they are overwritten. The live object itself stays in
    // place, since the next undo compares its address with image.
    auto* previous = new FloatImage(live);
    live.copyFrom(*stored);
    delete stored;
    stored = previous;
}

void UndoCommandChangeImage::swapRegion(FloatImage& live)
{
    // Takes the shape of the stored block, not of the part that fits the live picture, so the
    // block keeps its size through repeated undo and redo.
    auto* previous = new FloatImage(stored->width, stored->height, stored->fPixelWidth);
    previous->setAllSamples(0.0f);
    live.copyRegionTo(*previous, x, y);

    const FloatImage& block = *stored;
    // Clips the block to the live picture: 50 rows at y = 80 in a picture 100 high copy 20. A
    // block lying wholly outside gives zero or less and is skipped.
    const int rows = std::min(block.height, live.height - y);
    const int columns = std::min(block.width, live.width - x);
    const int channels = std::min(block.fPixelWidth, live.fPixelWidth);
    if (rows > 0 && columns > 0 && block.data && live.data) {
        // Each call writes a row of its own, so the rows can run in parallel. Both pointers
        // advance by their own image's channel count, which keeps the pixels aligned when the
        // counts differ; only the channels both have are copied.
        parallelFor(0, rows, [&](int r) {
            const float* from = block.row(r);
            float* to = live.pixelAt(x, y + r);
            for (int c = 0; c < columns; ++c, from += block.fPixelWidth, to += live.fPixelWidth)
                for (int k = 0; k < channels; ++k)
                    to[k] = from[k];
        });
    }
    delete stored;
    stored = previous;
}
