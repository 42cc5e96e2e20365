#pragma once
// The "Shadows/Highlights" effect: three sliders that bend the inner points of an owned
// five-point Tone Curve; rendering is that curve's render.

#include "mods/ImageMod.h"

class ImageModToneCurve;

class ImageModShadowsMidsHighs : public ImageMod {
public:
    ImageModShadowsMidsHighs(float shadows = 0.0f, float midtones = 0.0f, float highlights = 0.0f,
                             int method = 2);
    ~ImageModShadowsMidsHighs() override;

    ImageMod* createInstance() const override;
    void copyFrom(const ImageMod& other) override;
    // Rebuilds the owned curve from the sliders and hands it the method, for any index.
    void parameterChanged(int32_t index) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

    const ImageModToneCurve* toneCurve() const { return curveMod; }

private:
    ImageModToneCurve* curveMod = nullptr; // owned
};
