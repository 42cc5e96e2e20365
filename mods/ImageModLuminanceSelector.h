#pragma once
// The "Luminance Mask": a curve over luminance, with nine preset curves.

#include "mods/ImageModSelector.h"

class ImageModLuminanceSelector : public ImageModSelector {
public:
    explicit ImageModLuminanceSelector(const Curve& curve = Curve("0 0 1 1"));

    ImageMod* createInstance() const override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;
    // Choosing a preset replaces the curve; the list goes back to "Load Preset...".
    void parameterChanged(int32_t index) override;

    // The option index of each preset in "Presets" (1..9).
    int32_t presetIndices[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
};
