#pragma once
// White Balance ("White Point"): shifts the colours so that a picked neutral colour becomes
// grey, weighted by each pixel's brightness so that black and white stay.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"

class ImageModWhitePoint : public ImageMod {
public:
    // "Neutral Color" and a "Reset" button that sets it back to white.
    explicit ImageModWhitePoint(const ColorRGBA& neutral = ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f));
    ~ImageModWhitePoint() override;

    ImageMod* createInstance() const override;
    void parameterChanged(int32_t index) override;
    // The mask of the context is not read: the effect always covers the whole image.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;

private:
    Curve weightCurve;                    // "0 0 1 1 1 0", never edited
    ModParameter* neutralColor = nullptr; // entry 0, owned by the entry list

    template <typename T> void renderWhite(ImageBuffer<T>& image);
};
