#pragma once
// The "Dynamics" effect: local contrast, each pixel's tone pushed away from a Gaussian-
// blurred copy of the image (overlay of the inverted local mean, or a luma curve).

#include "mods/ImageMod.h"

class ImageModBlur;

class ImageModDynamics : public ImageMod {
public:
    // amount and radius 0..100, method 0 "Overlay", 1 "Luminance".
    ImageModDynamics(float amount = 0.0f, float radius = 50.0f, int method = 0);
    ~ImageModDynamics() override;

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    void parameterChanged(int32_t index) override;
    int32_t tileMargin(int32_t width, int32_t height, float scale) const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // Sets the owned blur's "Amount" to this mod's "Radius".
    void syncBlurRadius();
    // The owned blur (never saved; rebuilt from "Radius").
    const ImageModBlur* blurMod() const { return blur; }

private:
    ImageModBlur* blur = nullptr; // owned
};
