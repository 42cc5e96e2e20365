#pragma once
// Dead Pixel: hides one stuck or dead sensor pixel under a small soft disc in the average
// colour of a ring around it. The pixel is picked in full-resolution pixels; version 2 and
// later place it on the photo through the crop, version 1 on the uncropped frame.

#include "mods/ImageMod.h"

class ImageModStuckPixel : public ImageMod {
public:
    ModParameter* pixelEntry = nullptr; // "Pixel" (3); its first point is the picked pixel

    explicit ImageModStuckPixel(int32_t version = 2);

    ImageMod* createInstance() const override;
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    void parameterChanged(int32_t index) override;
    bool hasHoverPreview() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
