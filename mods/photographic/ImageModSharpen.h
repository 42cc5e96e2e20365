#pragma once
// The "Sharpen" effect: adds the image's high-pass response (a zero-sum n x n kernel sized
// by the render scale) back onto it, scaled by Amount and the mask.

#include <cstdint>
#include <vector>

#include "mods/ImageMod.h"

class ImageModSharpen : public ImageMod {
public:
    // amount 0..100; new tiles are version 2 (strength (A/100)^1.5, weights -1 / scale).
    ImageModSharpen(float amount = 50.0f, int32_t version = 2);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    // ceil(0.5 / scale): the kernel's half-size at that scale.
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    bool needsFullResolution() const override { return true; }

    // The strength s of the version for the Amount.
    float strength() const;
    // The kernel for a render scale (full-resolution pixels per image pixel): n x n cells
    // into kernel, row by row; returns n.
    int kernelFor(float scale, std::vector<float>& kernel) const;
};
