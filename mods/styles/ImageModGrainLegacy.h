#pragma once
// The older film grain ("Grain Legacy"): soft round grains stamped on a jittered grid tied to
// the full-resolution picture, each the photo's colour at its centre lightened or darkened.
// Grain of version 1 renders through it; no filter file names it (it is not registered).

#include <cstdint>

#include "mods/ImageMod.h"

class ImageModGrainLegacy : public ImageMod {
public:
    // "Amount", "Scale" and "Uniformity", each 0..100.
    explicit ImageModGrainLegacy(float amount = 25.0f, float scale = 25.0f, float uniformity = 50.0f);

    ImageMod* createInstance() const override;
    // Also called directly by Grain for its version-1 mods.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;

    // The grain radius in pixels for a frame of width x height at that scale (a scale of 0
    // or less counts as 1), never below 0.5; unclamped (may be null) receives it before that
    // bound.
    float grainRadius(int width, int height, float scale, float* unclamped = nullptr) const;
};
