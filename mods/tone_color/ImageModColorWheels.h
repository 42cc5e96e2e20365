#pragma once
// Color Wheels: an overall colour and one each for shadows, midtones and highlights, every
// wheel's alpha its strength, rendered through four embedded Coloring Curves.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/ImageModColorizeCurve.h"

class ImageModColorWheels : public ImageMod {
public:
    enum Wheel { WheelAll = 0, WheelShadows = 1, WheelMidtones = 2, WheelHighlights = 3, WheelCount = 4 };

    // Entries "All", "Shadows", "Midtones", "Highlights" and "Color Method"; note the
    // argument order differs from the entry order.
    ImageModColorWheels(ColorRGBA shadows = ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f),
                        ColorRGBA midtones = ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f),
                        ColorRGBA highlights = ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f),
                        ColorRGBA all = ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f));
    ~ImageModColorWheels() override;

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    // A wheel (0..3) or the method (4) changed: brings the matching wheel curves in step.
    void parameterChanged(int32_t index) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // The entry at the index, or null out of range.
    ModParameter* entryAt(int32_t index) const { return parameterAt(index); }

    // All, Shadows, Midtones, Highlights (owned).
    ImageModColorizeCurve* wheelCurves[WheelCount] = {nullptr, nullptr, nullptr, nullptr};
};
