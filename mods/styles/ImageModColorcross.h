#pragma once
// The "Colorcross" look: each colour channel through a tone curve of its own whose inner
// points Remix moves, for the cross-processed colour shifts of the darkroom. Also a stage of
// the 1962, 1974, Helga, Mono and Silver looks.

#include "mods/styles/ImageModStyle.h"

class ImageModColorcross : public ImageModStyle, public RowStage {
public:
    // The two floats are the starting Amount and Remix.
    ImageModColorcross(float amount = 1.0f, float remix = 0.0f, int version = 2);
    ImageMod* createInstance() const override;
    // The context is not read: the look changes the whole image.
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    void render8(ByteImage& image, const ApplyContext* context) override;

    // The curve of colour channel 0, 1 or 2 for a Remix value.
    static Curve channelCurve(int channel, float remix);
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
