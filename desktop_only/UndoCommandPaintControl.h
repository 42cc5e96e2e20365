// UndoCommandPaintControl: one stroke on a Painted Mask. It copies the whole mask when the
// stroke starts and, once recorded, keeps only the box of pixels the stroke changed.
#pragma once

#include <memory>

#include "desktop_only/UndoCommand.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

class PaintedMaskStore;

class UndoCommandPaintControl : public UndoCommand {
public:
    // Keeps the mask alive and copies its painted image whole.
    explicit UndoCommandPaintControl(std::shared_ptr<PaintedMaskStore> mask);
    ~UndoCommandPaintControl() override;

    // False when the mask changed size since the stroke began; otherwise keeps the box
    // of changed pixels (none for a stroke that changed nothing) and drops the copy.
    bool record() override;
    // Exchanges the kept box with the mask's pixels there and asks the mask's owner to
    // refresh what it derives from it; a step that changed nothing does nothing.
    bool undo() override;
    bool redo() override { return undo(); }

    const IntImage& storedImage() const { return stored; }
    int storedLeft() const { return left; }
    int storedTop() const { return top; }
    bool holdsWholeCopy() const { return before != nullptr; }

private:
    std::shared_ptr<PaintedMaskStore> mask;
    std::unique_ptr<IntImage> before;  // the whole mask from the start until recorded
    IntImage stored;                   // grey 16-bit; empty when the stroke changed nothing
    int left = 0;
    int top = 0;
};
