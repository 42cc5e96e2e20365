#pragma once
// Color Balance: a signed offset added to each of red, green and blue.

#include "mods/ImageMod.h"

class ImageModColorBalance : public ImageMod {
public:
    // Entries hidden "Amount" 0..1 and "Red", "Green", "Blue" -255..255.
    ImageModColorBalance(float amount = 1.0f, float red = 0.0f, float green = 0.0f, float blue = 0.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // One row; offsets already include the Amount.
    static void balanceRow8(int y, ByteImage& image, const float* offsets, const ImageModSelector* mask,
                            const RenderGeometry* geometry);
    static void balanceRowFloat(int y, FloatImage& image, const float* offsets, const ImageModSelector* mask,
                                const RenderGeometry* geometry);
};
