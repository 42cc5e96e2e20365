/*
 * Keeps the entry's tool tip equal to the text stored in its button. Construction, copying, an
 * entry change and a read of stored text each end in showTextAsToolTip, so a new way of setting
 * the text has to call it too.
 */
#include "mods/utility/ImageModNotes.h"

ImageModNotes::ImageModNotes() : ImageMod(GrowString("Notes"), GrowString("Notes"))
{
    description = GrowString("Add notes to save with a preset.");
    ModParameter edit{GrowString("Edit"), true};
    edit.value = new ImageModVariableDataButton(0, GrowString("Notes"));
    edit.controlStyle = 12;
    editEntry = addParameter(edit);
    showTextAsToolTip();
}

ImageMod* ImageModNotes::createInstance() const { return new ImageModNotes(); }

void ImageModNotes::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    // Has to follow the base copy, so that it reads the text after copying.
    showTextAsToolTip();
}

int32_t ImageModNotes::stage() const { return StageOutput; }

void ImageModNotes::parameterChanged(int32_t) { showTextAsToolTip(); }

// A tile read from a filter file shows its notes at once, not only after a copy.
void ImageModNotes::storedTextRead(int32_t) { showTextAsToolTip(); }

void ImageModNotes::showTextAsToolTip()
{
    const ImageModVariableDataButton* button = editEntry ? editEntry->asButton() : nullptr;
    if (button)
        editEntry->tooltip = button->storedText;
}
