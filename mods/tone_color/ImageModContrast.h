#pragma once
// Contrast: spreads samples away from (or pulls them toward) a centre level.

#include <cstdint>
#include <memory>

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"
#include "mods/tone_color/ToneKernels.h"

class ImageModContrast : public ImageMod, public RowStage {
public:
    // "Amount" 0..2 (1 neutral) and "Center" 0..255 ("Contrast Origin"); from version 2 on
    // the centre is 90 whatever "Center" holds, and the entry is hidden.
    ImageModContrast(float amount = 1.0f, float center = 90.0f, int version = 2);

    ImageMod* createInstance() const override;
    void setVersion(int32_t version) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};

// The curve an unmasked float render of Contrast at Amount a (not 1) around centre c takes
// every colour sample through, on an image of the given number of pixels: read from a table
// made once when the image is large, the exact power otherwise; a sample at the centre is
// kept as it is either way. Effects that render through Contrast share it.
class ContrastFloatCurve {
public:
    ContrastFloatCurve(float a, float center, int64_t pixels);

    struct Exact {
        float center, exponent;
        float operator()(float v) const { return v == center ? v : tone::contrastMap(v, center, exponent, 255.0f); }
    };

    float operator()(float v) const { return v == exact.center || !table ? exact(v) : (*table)(v, exact); }
    bool tabulated() const { return table != nullptr; }

    const Exact exact;
    std::shared_ptr<const tone::SampleCurveTable> table;
};
