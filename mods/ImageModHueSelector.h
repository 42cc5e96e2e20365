#pragma once
// The "Hue Mask": selects any of seven overlapping hue bands, faded for weakly saturated
// or dark pixels.

#include "mods/ImageModSelector.h"

class ImageModHueSelector : public ImageModSelector {
public:
    struct HueBand {
        float start, fullStart, fullEnd, end; // degrees
    };
    static constexpr int kBandCount = 7;
    static constexpr float kWrapThreshold = 290.0f;

    ImageModHueSelector();

    ImageMod* createInstance() const override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    // The strength for a pixel of that hue (degrees), saturation and value (0..1).
    float maskForHsv(float hue, float saturation, float value) const;

    GrowArray<HueBand> bands;
    GrowArray<int32_t> selectedBands;
};
