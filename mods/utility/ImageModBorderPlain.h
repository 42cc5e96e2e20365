#pragma once
// The "Basic Border" effects: a plain band of one colour whose width is a percentage of
// the photo's shorter side, with optionally rounded inner corners ("Custom Rounded"), or
// straight ("Custom Straight").

#include "mods/utility/ImageModBorder.h"

class ImageModBorderPlain : public ImageModBorder {
public:
    bool rounded; // fixed at construction: shows "Rounding"

    // The panel makes (false, white, 5, 0) and (true, white, 5, 0); the rounded variant
    // starts "Rounding" at 0 whatever the argument.
    ImageModBorderPlain(bool rounded = true, const ColorRGBA& colour = ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f),
                        float thickness = 5.0f, float rounding = 0.0f);

    // A full copy of this border (its variant included).
    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // The finished picture's ratio for a photo of that ratio, on a notional photo 1000 high.
    float frameAspect(float photoAspect) override;
    // The photo plus the band on every side.
    void outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop, float angle,
                    float* width, float* height) override;
    // The band that the canvas size holds, on every side.
    PixelInsets geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop, float angle,
                             int width, int height) override;

    // The band in pixels for a photo of width x height, or (fromOutput) the band that a
    // finished picture of that size holds; at least 1 for a thickness above 0.
    int bandWidth(int width, int height, bool fromOutput) const;

private:
    template <typename Image>
    void paint(Image& image, const ApplyContext* context);
};
