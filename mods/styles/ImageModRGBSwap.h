#pragma once
// The legacy "RGB Swap": a colour matrix whose columns are three picked colours, so the
// image's red becomes the "Red" colour, its green "Green" and its blue "Blue".

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModRGBSwap : public ImageMod, public RowStage {
public:
    // The three colours; pure red, green and blue leave the image alone.
    ImageModRGBSwap(const ColorRGBA& red = ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f),
                    const ColorRGBA& green = ColorRGBA(0.0f, 255.0f, 0.0f, 255.0f),
                    const ColorRGBA& blue = ColorRGBA(0.0f, 0.0f, 255.0f, 255.0f));

    ImageMod* createInstance() const override;
    // Also called directly by the Helga look.
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;
};
