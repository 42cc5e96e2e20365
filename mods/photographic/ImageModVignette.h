#pragma once
// The "Vignette" effect: darkens the frame toward its edges (lightens it for a negative
// Amount) with a strength rising from 0 at a centre along a power S-curve of the distance.

#include <cstddef>
#include <cstdint>

#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModVignette : public ImageMod, public RowStage {
public:
    ModParameter* centerEntry = nullptr; // entry 3, "Center" (not owned)

    // amount -1..1, sharpness ("Falloff") 0..100, radius 0..2; the factory makes (1, 50, 1).
    ImageModVignette(float amount = 1.0f, float sharpness = 50.0f, float radius = 1.0f);

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    bool dependsOnFraming() const override { return true; }
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};

// The steps of a row without a mask, in lanes, with the bits of the pixel walk.
namespace vignette {

// ratios[i] = distanceRatio(sqrt(squares[i] + dySquared), reach) for n distances; avx2 (only
// where lanes8::avx2Chosen()) takes eight at a time.
void distanceRatios(const float* squares, float dySquared, float reach, float* ratios, size_t n, bool avx2);

// Each of the first min(channels, 3) samples of the width pixels of a row less its pixel's
// change, held to 0..255 (clampSample, then storeSample); channels 1 to 4. avx2 as above, for
// float rows.
void darkenRow(float* row, const float* change, int width, int channels, bool avx2);
void darkenRow(uint8_t* row, const float* change, int width, int channels);

} // namespace vignette
