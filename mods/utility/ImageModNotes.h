#pragma once
// Notes: a tile that changes nothing in the picture and carries free text, so that notes
// travel with a preset or filter file; the text is also the entry's tool tip.

#include "mods/ImageMod.h"

class ImageModNotes : public ImageMod {
public:
    ModParameter* editEntry = nullptr; // "Edit" (0): a Button whose stored text is the notes

    ImageModNotes();

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    int32_t stage() const override;
    void parameterChanged(int32_t index) override;
    void storedTextRead(int32_t index) override;

private:
    void showTextAsToolTip();
};
