#pragma once
// The legacy greyscale channel mixer ("Greyscale Channel Mixer", shown as "Greyscale
// Mixer"): every colour channel becomes the weighted sum of red, green and blue.

#include "mods/ImageMod.h"

class ImageModChannelMixerGreyscale : public ImageMod {
public:
    // Entries "Red", "Green", "Blue", weights in percent -200..200.
    ImageModChannelMixerGreyscale(float red = 30.0f, float green = 59.0f, float blue = 11.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // One row; weights as fractions.
    static void mixRow8(int y, ByteImage& image, const ImageModSelector* mask, const RenderGeometry* geometry,
                        float wR, float wG, float wB);
    static void mixRowFloat(int y, FloatImage& image, const ImageModSelector* mask, const RenderGeometry* geometry,
                            float wR, float wG, float wB);

    int32_t redIndex = -1;
    int32_t greenIndex = -1;
    int32_t blueIndex = -1;
};
