#pragma once
// The "Mono" look: a black and white whose channel weights Remix moves, as if shot through
// a coloured filter. Its current version converts with a pixel pass of its own; older
// versions chain Colorcross, Saturation and Luminance Contrast. Also a stage of the 1962
// and Silver looks.

#include "mods/styles/ImageModStyle.h"

class ImageModMono : public ImageModStyle, public RowStage {
public:
    // The two floats are the starting Amount and Remix.
    ImageModMono(float amount = 1.0f, float remix = 0.0f, int version = 2);
    ImageMod* createInstance() const override;
    // At version 2 the context is not read: the pass changes the whole image.
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    // The stages of the versions other than 2 (version 2 has none: it is one pixel pass).
    void runStages(StageSink& sink, const ApplyContext* context) const;

    // The version-2 pass's channel weights and normaliser for a Remix value.
    struct Weights {
        float red, green, blue;
        float normaliser; // limited to 0.01..1
    };
    static Weights weightsFor(float remix);

    // Version 2 only: its pass as prepared rows.
    bool rendersAsRows() const override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
