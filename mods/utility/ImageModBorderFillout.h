#pragma once
// The "Fill Border" effect: puts the photo on a canvas of a chosen size or aspect ratio
// and fills the bars beside or above and below it with one colour.

#include "mods/utility/ImageModBorder.h"

class ImageModBorderFillout : public ImageModBorder {
public:
    ModParameter* methodEntry = nullptr;  // entry 0, "Method": "Dimensions" or "Aspect Ratio"
    ModParameter* widthEntry = nullptr;   // entry 1, "Width"
    ModParameter* heightEntry = nullptr;  // entry 2, "Height"
    ModParameter* ratioEntry = nullptr;   // entry 3, "Aspect Ratio"
    ModParameter* colorEntry = nullptr;   // entry 4, "Color"

    // The factory makes white and 1.0.
    ImageModBorderFillout(const ColorRGBA& colour = ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f),
                          float aspectRatio = 1.0f);

    ImageMod* createInstance() const override;
    // Versions below 2 knew only the aspect-ratio method: it is selected.
    void setVersion(int32_t version) override;
    void parameterChanged(int32_t index) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    // The "Aspect Ratio" value with that method selected, else Width / Height.
    float frameAspect(float photoAspect) override;
    // "Dimensions": Width x Height; "Aspect Ratio": the photo grown to the ratio.
    void outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop, float angle,
                    float* width, float* height) override;
    // The bars centring the photo of the source (crop, angle) on a width x height canvas.
    PixelInsets geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop, float angle,
                             int width, int height) override;

    // Whether "Aspect Ratio" is the selected method.
    bool usesAspectRatio() const;
};
