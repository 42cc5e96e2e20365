// UndoCommandChangeImage: the pixels of a document's picture before an edit that changed
// them in place (baking, AI upscale or denoise: the whole picture; a healed spot: one block).
#pragma once

#include <cstdint>

#include "desktop_only/UndoCommand.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class UndoImageViewer;

class UndoCommandChangeImage : public UndoCommand {
public:
    // A copy of the whole picture.
    UndoCommandChangeImage(FloatImage* image, UndoImageViewer* viewer);
    // A copy of the width x height block at (x, y), with the picture's channel count.
    UndoCommandChangeImage(FloatImage* image, UndoImageViewer* viewer, int x, int y, int width, int height);
    ~UndoCommandChangeImage() override;

    bool record() override { return true; }
    // Exchanges the stored pixels with the live ones; when the viewer shows another
    // picture (or none) nothing changes and the step stays.
    bool undo() override;
    bool redo() override { return undo(); }

    const FloatImage* storedImage() const { return stored; }
    int regionX() const { return x; }
    int regionY() const { return y; }

private:
    void swapWholeImage(FloatImage& live);
    void swapRegion(FloatImage& live);

    FloatImage* image;        // the picture the step was made for; only compared, never read
    uint64_t generation = 0;  // the viewer's load number when the step was made
    FloatImage* stored = nullptr; // owned: the whole picture or the block
    UndoImageViewer* viewer;  // not owned
    int x = -1;               // the block's top-left corner; -1, -1 for the whole picture
    int y = -1;
};
