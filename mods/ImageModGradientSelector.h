#pragma once
// The "Gradient Mask": a ramp between two points, bent by a falloff.

#include "mods/ImageModSelector.h"

class ImageModGradientSelector : public ImageModSelector {
public:
    ImageModGradientSelector();

    ImageMod* createInstance() const override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    // The ramp at pixel (x, y) from the cached state.
    float maskAt(int32_t x, int32_t y) const;

private:
    float minAmount = 0.0f, maxAmount = 1.0f, falloff = 0.5f;
    float scale = 1.0f, fullWidth = 0.0f, fullHeight = 0.0f;
    float p0x = 0.0f, p0y = 0.0f, p1x = 0.0f, p1y = 0.0f;
    float dirX = 0.0f, dirY = 0.0f, length = 0.0f;
};
