#pragma once
// The "Color Mask": selects pixels close to a key colour in hue, saturation and value,
// with a tolerance and a smooth falloff.

#include <functional>

#include "mods/ImageModSelector.h"

class ImageModColorSelector : public ImageModSelector {
public:
    explicit ImageModColorSelector(const ColorRGBA& keyColor = ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f));

    ImageMod* createInstance() const override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    // The strength for one pixel's red, green and blue (0..255), from the cached state.
    float maskForRgb(float r, float g, float b) const;

    ModParameter* colorEntry = nullptr;
    ModParameter* toleranceEntry = nullptr;
    ModParameter* falloffEntry = nullptr;
    ModParameter* methodEntry = nullptr;

private:
    ColorRGBA keyColor;
    float tolerance = 0.0f;
    float falloffSquared = 0.0f;
    std::function<float(float)> mapping;
};
