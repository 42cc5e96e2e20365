#pragma once
// Filtered B+W: a greyscale image as if shot through a colour filter of the chosen hue.

#include "mods/ImageMod.h"

class ImageModFilteredBW : public ImageMod {
public:
    // Entries "Amount" 0..100 (colour kept before the filter) and "Hue" 0..360.
    ImageModFilteredBW();

    ImageMod* createInstance() const override;
    // The two-line tile text "Filtered\n B+W".
    GrowString label() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
