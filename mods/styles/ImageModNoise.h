#pragma once
// The legacy "Noise" (shown as "Grain"): a smooth value-noise grain, the film grain of most
// camera looks. The mode (from the version, or from a fourth choice entry of old files)
// picks one of three grain algorithms.

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModNoise : public ImageMod, public RowStage {
public:
    // "Amount" 0..100 (0 neutral), "Scale" 0..100 (100: one flat value), "Offset" (shifts the
    // pattern, unclamped).
    explicit ImageModNoise(float amount = 25.0f, float scale = 20.0f, float offset = 0.0f, int version = 4);

    ImageMod* createInstance() const override;
    // Also called directly by the looks, which set the version first.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    // Every pixel's grain follows from its place alone: the looks run it over row blocks.
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;

    // 1 + the chosen option of a fourth Choice entry (1 when it holds none) when the mod has
    // four entries; otherwise the version. 1 (and any other value) tonal grain, 2 additive,
    // 3 and 4 additive fractal grain.
    int noiseMode() const;
};
