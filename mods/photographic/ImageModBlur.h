#pragma once
// The "Blur" effect: Gaussian, box or disc blur whose radius follows the frame's longer
// side and the square of Amount, mixed with the unblurred image by Mix, then masked.

#include "mods/ImageMod.h"

class ImageModBlur : public ImageMod {
public:
    // amount 0..100, mix in percent, method 0 Gaussian, 1 Box, 2 Circle.
    ImageModBlur(float amount = 0.0f, float mix = 100.0f, int method = 0);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    // The blur's half-width for a frame of that size, rounded up (the scale is not used).
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;

    // The radius handed to the image blur for a frame of frameWidth x frameHeight.
    float blurRadius(int32_t frameWidth, int32_t frameHeight) const;
    // The "Blur Method" index (0 when the entry holds no Choice).
    int32_t method() const;
};
