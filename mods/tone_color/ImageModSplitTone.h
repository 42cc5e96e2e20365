#pragma once
// Split Tone: dark pixels take the Dark Color, light ones the Light Color, blended by
// luminance and put in through a colour method.

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"

class ImageModSplitTone : public ImageMod, public RowStage {
public:
    // Entries "Amount" 0..1, "Dark Color", "Light Color", "Color Method" ("Tint").
    ImageModSplitTone(float amount = 1.0f, ColorRGBA dark = ColorRGBA(0.0f, 24.415525f, 101.20623f, 255.0f),
                      ColorRGBA light = ColorRGBA(255.0f, 220.66708f, 107.36842f, 255.0f));

    ImageMod* createInstance() const override;
    void render8(ByteImage& image, const ApplyContext* context) override;
    void renderFloat(FloatImage& image, const ApplyContext* context) override;
    std::unique_ptr<StageRows<float>> prepareRows(const FloatImage& image, const ApplyContext* context) const override;
    std::unique_ptr<StageRows<uint8_t>> prepareRows(const ByteImage& image, const ApplyContext* context) const override;

    static void toneRow8(int y, ByteImage& image, float amount, const ImageModSelector* mask,
                         const RenderGeometry* geometry, const ColorRGBA& light, const ColorRGBA& dark, int method);
    static void toneRowFloat(int y, FloatImage& image, float amount, const ImageModSelector* mask,
                             const RenderGeometry* geometry, const ColorRGBA& light, const ColorRGBA& dark,
                             int method);

    // The mod's own "Color Method" entry (owned by the entry list).
    ModParameter* colorMethodEntry = nullptr;
};
