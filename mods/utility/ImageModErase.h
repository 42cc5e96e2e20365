#pragma once
// Chroma Key: scales alpha down where a pixel's colour is close to the key colour, with a
// tolerance and a soft falloff; version 1 keeps the older colour distance.

#include "mods/ImageMod.h"

class ImageModErase : public ImageMod {
public:
    ModParameter* colorEntry = nullptr;     // "Color" (0), the key colour
    ModParameter* toleranceEntry = nullptr; // "Tolerance" (1)
    ModParameter* falloffEntry = nullptr;   // "Falloff" (2)

    explicit ImageModErase(const ColorRGBA& keyColor = ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f));

    ImageMod* createInstance() const override;
    ModParameter* amountParameter() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};
