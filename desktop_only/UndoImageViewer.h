// UndoImageViewer: what an image step of the undo history needs of the viewer that shows
// a document's picture. The document's viewer provides it.
#pragma once

#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"

class UndoImageViewer {
public:
    virtual ~UndoImageViewer() = default;

    // The lock that guards the picture against the viewer's render thread.
    virtual void lockMedia() = 0;
    virtual void unlockMedia() = 0;
    // Under the media lock: the picture shown, null when there is none.
    virtual FloatImage* shownImage() = 0;
    // Under the media lock: a number raised by every load, so that a new photo that
    // happens to sit at the address of an old one is never taken for it.
    virtual uint64_t mediaGeneration() = 0;
    // Without the media lock: the pixels (and maybe the size) of the shown picture
    // changed in place; the viewer marks its display dirty, takes the new size, places
    // the picture again and renders it.
    virtual void shownImageChanged() = 0;
};
