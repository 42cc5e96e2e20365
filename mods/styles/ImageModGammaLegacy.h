#pragma once
// The legacy exposure ("Gamma", shown as "Exposure") that old filter files and Multi Tool
// of version 1 still use.

#include <memory>

#include "mods/ImageMod.h"
#include "mods/styles/ExactPowf.h"
#include "mods/tone_color/StageRows.h"

class ImageModGammaLegacy : public ImageMod, public RowStage {
public:
    // "Amount" 0..2, 1 neutral; the version selects the exposure curve (2: the curve that
    // keeps black and white; others: a plain power).
    explicit ImageModGammaLegacy(float amount = 1.0f, int version = 2);

    ImageMod* createInstance() const override;
    ModParameter* amountParameter() override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};

// The curve version 2 of the legacy exposure takes every colour sample of a float image
// through at Amount a (a number other than 1), samples held to 0..255 first. Effects that
// render through it share it.
// Copies share one table of the power.
struct LegacyExposureFloatCurve {
    explicit LegacyExposureFloatCurve(double a);
    float operator()(float sample) const;
    // out[i] = (*this)(samples[i]); out may be samples.
    void row(const float* samples, float* out, std::ptrdiff_t n) const;

    double a, e;
    std::shared_ptr<const exactpow::FixedScaledPow> power;
};
