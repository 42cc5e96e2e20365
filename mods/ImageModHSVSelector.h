#pragma once
// The "HSV Mask": the product of three curves over hue, saturation and value.

#include "mods/ImageModSelector.h"

class ImageModHSVSelector : public ImageModSelector {
public:
    ImageModHSVSelector(const Curve& hueCurve, const Curve& saturationCurve, const Curve& valueCurve);

    ImageMod* createInstance() const override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    float maskForHsv(float hue, float saturation, float value) const;

private:
    const Curve* hueCurve = nullptr;
    const Curve* saturationCurve = nullptr;
    const Curve* valueCurve = nullptr;
};

// Linear lookup in a curve's 2048-entry table: entry 0 at x <= 0 or NaN, the last at x >= 1.
float curveTableLookup(const Curve* curve, float x);
