#pragma once
// The legacy "Discolor": soft blotches of one colour laid over the picture by a two-octave
// value-noise field tied to the full-resolution frame, so a preview, a zoomed region and the
// saved output show the same blotches in the same places.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModDiscolor : public ImageMod, public RowStage {
public:
    // "Amount" 0..1, "Offset" (moves the pattern sideways, unclamped), "Color", and the hidden
    // "Scale" and "Stretch" 0..2 (1 as drawn; 2 nearly ten thousand times finer).
    explicit ImageModDiscolor(float amount = 1.0f, float offset = 0.0f,
                              const ColorRGBA& color = ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), float scale = 1.0f,
                              float stretch = 1.0f);

    ImageMod* createInstance() const override;
    // Also called directly by Light Leak and the Instant and Plastic looks.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    // Each pixel's blotch follows from its place alone: the looks run it over row blocks.
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;

    // What every row of one render shares.
    struct RowValues {
        float colour[3];
        float frequency;   // noise cells per pixel across
        float offsetX;     // whole pixels, the pattern's shift in the frame
        int32_t offsetY;   // the region's top in the frame
        float stretch;     // vertical frequency factor
        float amount;
        const ImageModSelector* mask; // may be null
        const RenderGeometry* geometry; // handed to the mask; may be null
    };
    // The blotch rows (blotchRow8, blotchRowFloat): one row y; writes only that row.
    static void discolorRow8(int y, ByteImage& image, const RowValues& values);
    static void discolorRowFloat(int y, FloatImage& image, const RowValues& values);
    // The blotch weight of each of width noise sums: the cubic S-curve at sum / 2 + 1 / 2,
    // sums above 1 taken as 1 and those below -1 weighing 0 (eight at a time where the
    // processor has AVX2, else four).
    static void blotchWeightRow(const float* sums, float* weights, int width);
};
