#pragma once
// Exposure: a power curve that keeps black and white, taking colour out as it darkens.

#include <cstdint>
#include <memory>

#include "dunmarrow_std_core/graphics/PixelHelpers.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/ToneKernels.h"

class ImageModExposure : public ImageMod {
public:
    // "Amount" 0..2, 1 neutral.
    explicit ImageModExposure(float amount = 1.0f);

    ImageMod* createInstance() const override;
    ModParameter* amountParameter() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
};

// The curve an unmasked float render of Exposure at Amount a (not 1) takes every colour sample
// through, on an image of the given number of pixels: read from a table made once when the
// image is large, the exact power otherwise. Below 1 the render then takes colour out
// (saturateSamples with darkWeight). Effects that render through Exposure share it.
class ExposureFloatCurve {
public:
    ExposureFloatCurve(float a, int64_t pixels);

    struct Exact {
        float a, power;
        float operator()(float c) const { return gammaSampleF(c, a, power); }
    };

    float operator()(float c) const { return table ? (*table)(c, exact) : exact(c); }
    bool tabulated() const { return table != nullptr; }

    const Exact exact;
    const bool darker;
    const float darkWeight; // 1 from Amount 1 on
    std::unique_ptr<tone::SampleCurveTable> table;
};
